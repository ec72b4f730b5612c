#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "store/navdata_rows.hpp"
#include "store/navdata_store.hpp"
#include "store/sqlite/sqlite.hpp"

namespace crewdesk::store {
namespace navdata_rows {
namespace {

std::optional<bool> optional_bool(const sqlite::Statement& s, int column) {
  if (s.is_null(column)) return std::nullopt;
  return s.int64(column) != 0;
}

}  // namespace

std::string select_current(std::string_view columns, std::string_view table,
                           std::string_view where) {
  std::string sql = "SELECT ";
  sql += columns;
  sql += " FROM ";
  sql += table;
  sql += " WHERE dataset_id = (SELECT id FROM nav_datasets WHERE state = 'current') AND ";
  sql += where;
  return sql;
}

const char* const kRunwayColumns =
    "id, airport_id, seq, ident, opposite_ident, lat, lon, true_bearing, magnetic_bearing, "
    "declination, declination_date, length_ft, width_ft, surface_code, surface, surface_class, "
    "displaced_threshold_ft, overrun_ft, markings, approach_lights, touchdown_lights, reil, "
    "centreline_lights, edge_lights, water, llz_identifier, llz_category";

navdata::StoredRunway read_runway(const sqlite::Statement& s) {
  navdata::StoredRunway r;
  r.id = s.int64(0);
  r.airport_id = s.int64(1);
  r.seq = static_cast<int>(s.int64(2));
  r.ident = s.text(3);
  r.opposite_ident = s.text(4);
  r.lat = s.real(5);
  r.lon = s.real(6);
  r.true_bearing = s.optional_real(7);
  r.magnetic_bearing = s.optional_real(8);
  r.declination = s.optional_real(9);
  r.declination_date = s.text(10);
  r.length_ft = s.optional_real(11);
  r.width_ft = s.optional_real(12);
  r.surface_code = s.optional_int(13);
  r.surface = s.optional_text(14);
  r.surface_class = s.optional_text(15);
  r.displaced_threshold_ft = s.optional_real(16);
  r.overrun_ft = s.optional_real(17);
  r.markings = s.optional_int(18);
  r.approach_lights = s.optional_int(19);
  r.touchdown_lights = optional_bool(s, 20);
  r.reil = s.optional_int(21);
  r.centreline_lights = optional_bool(s, 22);
  r.edge_lights = s.optional_int(23);
  r.water = s.int64(24) != 0;
  r.llz_identifier = s.optional_text(25);
  r.llz_category = s.optional_text(26);
  return r;
}

const char* const kLayoutColumns = "airport_id, format, rows, size, data";

navdata::StoredLayout read_layout(const sqlite::Statement& s) {
  navdata::StoredLayout l;
  l.airport_id = s.int64(0);
  l.format = s.text(1);
  l.rows = static_cast<std::size_t>(s.int64(2));
  uLongf size = static_cast<uLongf>(s.int64(3));
  const std::string packed = s.text(4);
  l.text.resize(size);
  if (uncompress(reinterpret_cast<Bytef*>(l.text.data()), &size,
                 reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK) {
    throw std::runtime_error("the stored layout of airport " + std::to_string(l.airport_id) +
                             " is damaged");
  }
  l.text.resize(size);
  return l;
}

}  // namespace navdata_rows

namespace {

using namespace crewdesk::navdata;
using navdata_rows::read_runway;
using sqlite::Connection;
using sqlite::Pool;
using sqlite::Statement;
using sqlite::Transaction;

// Rows of a new data set wait in memory until this many (or kBytesPerBatch) are queued and
// then go in in one short transaction: the parsing in between holds no lock, so that the
// server's own writes (history, favorites, sign-ins) never wait long for the write lock.
constexpr std::size_t kRowsPerBatch = 2000;
constexpr std::size_t kBytesPerBatch = 1 << 20;

// Tables that hold one data set's rows, each with the key column that, together with
// dataset_id, picks its rows (rowid tables use their rowid alias, WITHOUT ROWID tables their
// primary key), in the order they are cleared.
struct DataTable {
  const char* name;
  const char* key;
};
constexpr DataTable kDataTables[] = {
    {"nav_airport_layouts", "airport_id"},
    {"nav_frequencies", "id"},
    {"nav_helipads", "id"},
    {"nav_runways", "id"},
    {"nav_airports", "id"},
    {"nav_vhf", "id"},
    {"nav_ndbs", "id"},
    {"nav_ils", "id"},
    {"nav_markers", "id"},
    {"nav_waypoints", "id"},
    {"nav_airway_points", "id"},
};

// Longest pause between two removal steps.
constexpr std::chrono::milliseconds kMaxPauseBetweenDeletes{50};

// WAL pages after which the import's connection copies them into the database.
constexpr int kImportCheckpointPages = 256;

// Rows of a statistics pass per index: enough for the planner to prefer the data set's
// indexes, and quick, since ANALYZE holds the write lock while it reads.
constexpr int kAnalysisLimit = 1000;

std::string now_iso() {
  return iso8601_utc(Clock().now_s());
}

std::optional<int> as_int(const std::optional<bool>& b) {
  if (!b) return std::nullopt;
  return *b ? 1 : 0;
}

// --- reading rows --------------------------------------------------------------------------

constexpr const char* kAirportCols =
    "id, ident, icao_code, name, kind, lat, lon, ref_source, elevation_ft, iata, faa_code, "
    "local_code, region_code, country, state, city, transition_altitude_ft, transition_level_ft, "
    "ifr_capability, longest_runway_surface, longest_runway_ft, metadata";

StoredAirport read_airport(const Statement& s) {
  StoredAirport a;
  a.id = s.int64(0);
  a.ident = s.text(1);
  a.icao_code = s.text(2);
  a.name = s.text(3);
  a.kind = s.text(4);
  a.lat = s.optional_real(5);
  a.lon = s.optional_real(6);
  a.ref_source = s.text(7);
  a.elevation_ft = s.optional_real(8);
  a.iata = s.optional_text(9);
  a.faa_code = s.optional_text(10);
  a.local_code = s.optional_text(11);
  a.region_code = s.optional_text(12);
  a.country = s.optional_text(13);
  a.state = s.optional_text(14);
  a.city = s.optional_text(15);
  a.transition_altitude_ft = s.optional_int(16);
  a.transition_level_ft = s.optional_int(17);
  a.ifr_capability = s.optional_text(18);
  a.longest_runway_surface = s.optional_text(19);
  a.longest_runway_ft = s.optional_real(20);
  a.metadata_json = s.text(21);
  return a;
}

constexpr const char* kHelipadCols =
    "id, airport_id, seq, designator, lat, lon, heading_true, length_ft, width_ft, surface_code, "
    "surface";

StoredHelipad read_helipad(const Statement& s) {
  StoredHelipad h;
  h.id = s.int64(0);
  h.airport_id = s.int64(1);
  h.seq = static_cast<int>(s.int64(2));
  h.designator = s.text(3);
  h.lat = s.real(4);
  h.lon = s.real(5);
  h.heading_true = s.optional_real(6);
  h.length_ft = s.optional_real(7);
  h.width_ft = s.optional_real(8);
  h.surface_code = s.optional_int(9);
  h.surface = s.optional_text(10);
  return h;
}

constexpr const char* kFrequencyCols = "id, airport_id, seq, type, name, mhz, row_code";

StoredFrequency read_frequency(const Statement& s) {
  StoredFrequency f;
  f.id = s.int64(0);
  f.airport_id = s.int64(1);
  f.seq = static_cast<int>(s.int64(2));
  f.type = s.text(3);
  f.name = s.text(4);
  f.mhz = s.real(5);
  f.row_code = static_cast<int>(s.int64(6));
  return f;
}

constexpr const char* kVhfCols =
    "id, ident, name, navaid_class, kind, frequency_mhz, lat, lon, elevation_ft, range_nm, "
    "magnetic_variation, dme_lat, dme_lon, dme_elevation_ft, dme_bias_nm, region, terminal";

StoredVhf read_vhf(const Statement& s) {
  StoredVhf v;
  v.id = s.int64(0);
  v.ident = s.text(1);
  v.name = s.text(2);
  v.navaid_class = s.text(3);
  v.kind = s.text(4);
  v.frequency_mhz = s.real(5);
  v.lat = s.real(6);
  v.lon = s.real(7);
  v.elevation_ft = s.optional_real(8);
  v.range_nm = s.optional_real(9);
  v.magnetic_variation = s.optional_real(10);
  v.dme_lat = s.optional_real(11);
  v.dme_lon = s.optional_real(12);
  v.dme_elevation_ft = s.optional_real(13);
  v.dme_bias_nm = s.optional_real(14);
  v.region = s.optional_text(15);
  v.terminal = s.optional_text(16);
  return v;
}

constexpr const char* kNdbCols =
    "id, ident, name, navaid_class, frequency_khz, lat, lon, elevation_ft, range_nm, region, "
    "terminal";

StoredNdb read_ndb(const Statement& s) {
  StoredNdb n;
  n.id = s.int64(0);
  n.ident = s.text(1);
  n.name = s.text(2);
  n.navaid_class = s.optional_text(3);
  n.frequency_khz = s.real(4);
  n.lat = s.real(5);
  n.lon = s.real(6);
  n.elevation_ft = s.optional_real(7);
  n.range_nm = s.optional_real(8);
  n.region = s.optional_text(9);
  n.terminal = s.optional_text(10);
  return n;
}

constexpr const char* kIlsCols =
    "id, ident, airport_ident, runway_ident, kind, category, name, frequency_mhz, lat, lon, "
    "elevation_ft, range_nm, course_true, gs_lat, gs_lon, gs_elevation_ft, gs_angle, dme_lat, "
    "dme_lon, dme_elevation_ft, dme_bias_nm, region";

StoredIls read_ils(const Statement& s) {
  StoredIls i;
  i.id = s.int64(0);
  i.ident = s.text(1);
  i.airport_ident = s.text(2);
  i.runway_ident = s.text(3);
  i.kind = s.text(4);
  i.category = s.optional_text(5);
  i.name = s.text(6);
  i.frequency_mhz = s.real(7);
  i.lat = s.real(8);
  i.lon = s.real(9);
  i.elevation_ft = s.optional_real(10);
  i.range_nm = s.optional_real(11);
  i.course_true = s.optional_real(12);
  i.gs_lat = s.optional_real(13);
  i.gs_lon = s.optional_real(14);
  i.gs_elevation_ft = s.optional_real(15);
  i.gs_angle = s.optional_real(16);
  i.dme_lat = s.optional_real(17);
  i.dme_lon = s.optional_real(18);
  i.dme_elevation_ft = s.optional_real(19);
  i.dme_bias_nm = s.optional_real(20);
  i.region = s.optional_text(21);
  return i;
}

constexpr const char* kWaypointCols = "id, ident, name, type, region, terminal, lat, lon";

StoredWaypoint read_waypoint(const Statement& s) {
  StoredWaypoint w;
  w.id = s.int64(0);
  w.ident = s.text(1);
  w.name = s.optional_text(2);
  w.type = s.optional_text(3);
  w.region = s.optional_text(4);
  w.terminal = s.optional_text(5);
  w.lat = s.real(6);
  w.lon = s.real(7);
  return w;
}

constexpr const char* kAirwayCols =
    "id, route_identifier, seqno, part, waypoint_identifier, waypoint_region, waypoint_kind, lat, "
    "lon, flightlevel, direction_restriction, minimum_altitude_ft, maximum_altitude_ft, "
    "inbound_course, outbound_course, inbound_distance_nm";

StoredAirwayPoint read_airway_point(const Statement& s) {
  StoredAirwayPoint p;
  p.id = s.int64(0);
  p.route_identifier = s.text(1);
  p.seqno = static_cast<int>(s.int64(2));
  p.part = static_cast<int>(s.int64(3));
  p.waypoint_identifier = s.text(4);
  p.waypoint_region = s.optional_text(5);
  p.waypoint_kind = s.optional_text(6);
  p.lat = s.real(7);
  p.lon = s.real(8);
  p.flightlevel = s.optional_text(9);
  p.direction_restriction = s.optional_text(10);
  p.minimum_altitude_ft = s.optional_int(11);
  p.maximum_altitude_ft = s.optional_int(12);
  p.inbound_course = s.optional_real(13);
  p.outbound_course = s.optional_real(14);
  p.inbound_distance_nm = s.optional_real(15);
  return p;
}

// A table of the served data set with the columns and reader of its records.
template <class T>
struct Table {
  const char* name;
  const char* columns;
  T (*read)(const Statement&);
};

const Table<StoredAirport> kAirports{"nav_airports", kAirportCols, read_airport};
// Named indexes: without statistics the planner would scan the data set's primary key.
const Table<StoredAirport> kAirportsByIdent{"nav_airports INDEXED BY nav_airports_ident",
                                            kAirportCols, read_airport};
const Table<StoredAirport> kAirportsByIcao{"nav_airports INDEXED BY nav_airports_icao",
                                           kAirportCols, read_airport};
const Table<StoredRunway> kRunways{"nav_runways", navdata_rows::kRunwayColumns, read_runway};
const Table<StoredHelipad> kHelipads{"nav_helipads", kHelipadCols, read_helipad};
const Table<StoredFrequency> kFrequencies{"nav_frequencies", kFrequencyCols, read_frequency};
const Table<StoredLayout> kLayouts{"nav_airport_layouts", navdata_rows::kLayoutColumns,
                                   navdata_rows::read_layout};
const Table<StoredVhf> kVhf{"nav_vhf", kVhfCols, read_vhf};
const Table<StoredNdb> kNdbs{"nav_ndbs", kNdbCols, read_ndb};
const Table<StoredIls> kIls{"nav_ils", kIlsCols, read_ils};
const Table<StoredWaypoint> kWaypoints{"nav_waypoints", kWaypointCols, read_waypoint};
const Table<StoredAirwayPoint> kAirwayPoints{"nav_airway_points", kAirwayCols, read_airway_point};

// The served data set's records of `table` that match `where` (with ?1... bound to `args`).
template <class T, class... Args>
std::vector<T> select_all(Connection& c, const Table<T>& table, std::string_view where,
                          const Args&... args) {
  auto s = c.prepare(navdata_rows::select_current(table.columns, table.name, where));
  s.bind_all(args...);
  std::vector<T> out;
  while (s.step()) out.push_back(table.read(s));
  return out;
}

// The first such record, if any.
template <class T, class... Args>
std::optional<T> select_one(Connection& c, const Table<T>& table, std::string_view where,
                            const Args&... args) {
  auto s = c.prepare(navdata_rows::select_current(table.columns, table.name, where));
  s.bind_all(args...);
  if (!s.step()) return std::nullopt;
  return table.read(s);
}

constexpr const char* kCurrentIdSql = "SELECT id FROM nav_datasets WHERE state = 'current'";

// --- the import lock ------------------------------------------------------------------------

// The lock file beside the database that lets one import run at a time.
std::string import_lock_file(const Pool& pool) {
  return pool.file().string() + "-navdata-import.lock";
}

class ImportLock {
 public:
  // Waits for nothing: throws when another import holds the lock (or, with `try_only`, leaves
  // held() false instead).
  explicit ImportLock(const std::string& file, bool try_only = false) {
    fd_ = ::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      if (try_only) return;
      throw std::runtime_error("cannot open the import lock " + file + ": " + std::strerror(errno));
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      fd_ = -1;
      if (try_only) return;
      throw std::runtime_error("another navigation data import is running on this database");
    }
  }
  ~ImportLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  ImportLock(const ImportLock&) = delete;
  ImportLock& operator=(const ImportLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// --- removing data sets -----------------------------------------------------------------------

// Calls `step` after each committed transaction, when a hook is set.
void report_step(const ImportStepHook& hook, ImportStep step) {
  if (hook) hook(step);
}

// Settings of a connection that writes or removes data sets. The rows it deletes are public
// navigation data: no need to overwrite them on disk, which would make every removal step
// longer. Checkpoints every kImportCheckpointPages pages (not SQLite's 1000) copy its pages
// into the database on its own time, after its commits, so that a user's commit rarely finds
// a large WAL to copy first.
void tune_for_import(Connection& c) {
  c.exec_script(("PRAGMA secure_delete = FAST; PRAGMA wal_autocheckpoint = " +
                 std::to_string(kImportCheckpointPages))
                    .c_str());
}

// Ids of the data sets that are neither served nor `keep`: retired sets and the rows of
// imports that died. Only meaningful while the import lock is held.
std::vector<std::int64_t> stale_datasets(Connection& c, std::int64_t keep) {
  std::vector<std::int64_t> out;
  auto s = c.prepare("SELECT id FROM nav_datasets WHERE state <> 'current' AND id <> ?1");
  s.bind(1, keep);
  while (s.step()) out.push_back(s.int64(0));
  return out;
}

// Removes the next few rows of data set `id` in one transaction: at most kNavdataRowsPerDelete
// rows of the first table that still has some, else (when none is left) its nav_datasets row,
// so that a removal cut short anywhere is finished by the next one. False once the set is gone.
bool remove_some(Connection& c, std::int64_t id) {
  for (const DataTable& table : kDataTables) {
    {
      // Read first: a table without rows of the set costs no write transaction.
      auto s =
          c.prepare(std::string("SELECT 1 FROM ") + table.name + " WHERE dataset_id = ?1 LIMIT 1");
      s.bind(1, id);
      if (!s.step()) continue;
    }
    Transaction tx(c);
    c.prepare(std::string("DELETE FROM ") + table.name + " WHERE dataset_id = ?1 AND " + table.key +
              " IN (SELECT " + table.key + " FROM " + table.name +
              " WHERE dataset_id = ?1 LIMIT ?2)")
        .bind_all(id, static_cast<std::int64_t>(kNavdataRowsPerDelete))
        .run();
    tx.commit();
    return true;
  }
  Transaction tx(c);
  c.prepare("DELETE FROM nav_datasets WHERE id = ?1 AND state <> 'current'").bind(1, id).run();
  tx.commit();
  return false;
}

// Lets other writers in after a removal step that took `held`: the lock stays free at least as
// long as it was held (at most kMaxPauseBetweenDeletes), since SQLite's busy handler polls for
// it rather than queueing.
void pause_after(std::chrono::steady_clock::duration held) {
  std::this_thread::sleep_for(
      std::min<std::chrono::steady_clock::duration>(held, kMaxPauseBetweenDeletes));
}

// Removes data set `id` (not the served one) step by step while the import lock is held.
void remove_dataset(Connection& c, std::int64_t id, const ImportStepHook& hook) {
  for (;;) {
    const auto started = std::chrono::steady_clock::now();
    const bool more = remove_some(c, id);
    report_step(hook, ImportStep::old_rows_removed);
    if (!more) return;
    pause_after(std::chrono::steady_clock::now() - started);
  }
}

// --- the writer -------------------------------------------------------------------------------

class SqliteDatasetWriter : public DatasetWriter {
 public:
  SqliteDatasetWriter(Pool& pool, ImportStepHook hook)
      : lock_(import_lock_file(pool)), conn_(pool.file(), pool.options()), hook_(std::move(hook)) {
    tune_for_import(conn_);
  }

  ~SqliteDatasetWriter() override {
    if (dataset_ != 0 && !committed_) abandon();
  }

  std::int64_t begin(const DatasetInfo& info) override {
    Connection& c = conn_;
    for (std::int64_t id : stale_datasets(c, 0)) remove_dataset(c, id, hook_);
    load_airport_ids();
    {
      Transaction tx(c);
      c.prepare("INSERT INTO nav_datasets (state, source, started_at) VALUES ('importing', ?1, ?2)")
          .bind_all(info.source, now_iso())
          .run();
      dataset_ = c.last_insert_id();
      tx.commit();
    }
    return dataset_;
  }

  std::int64_t airport_id(const std::string& ident) override {
    // Ids are allocated here and stored with the next batch: only one import runs at a time,
    // and an id that a dead import allocated stays allocated to its identifier.
    if (const auto it = airport_ids_.find(ident); it != airport_ids_.end()) return it->second;
    const std::int64_t id = next_airport_id_++;
    airport_ids_.emplace(ident, id);
    queue(
        [id, ident](Connection& c) {
          c.prepare("INSERT INTO nav_airport_ids (id, ident) VALUES (?1, ?2)")
              .bind_all(id, ident)
              .run();
        },
        1, ident.size());
    return id;
  }

  void add_airport(const StoredAirport& a, const std::vector<StoredRunway>& runways,
                   const std::vector<StoredHelipad>& helipads,
                   const std::vector<StoredFrequency>& frequencies,
                   const StoredLayout& layout) override {
    // Compressed now, outside any transaction.
    std::string packed;
    if (layout.rows > 0) {
      uLongf size = compressBound(static_cast<uLong>(layout.text.size()));
      packed.assign(size, '\0');
      // Level 1: the layout is the bulk of apt.dat, and speed matters more than the last bytes.
      if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                    reinterpret_cast<const Bytef*>(layout.text.data()),
                    static_cast<uLong>(layout.text.size()), 1) != Z_OK) {
        throw std::runtime_error("cannot compress the layout of airport " + a.ident);
      }
      packed.resize(size);
    }
    const std::size_t rows =
        1 + runways.size() + helipads.size() + frequencies.size() + (layout.rows > 0 ? 1 : 0);
    const std::size_t bytes = packed.size() + a.metadata_json.size() + rows * kRowBytesEstimate;
    queue(
        [this, a, runways, helipads, frequencies, layout_airport = layout.airport_id,
         layout_format = layout.format, layout_rows = layout.rows, layout_size = layout.text.size(),
         packed = std::move(packed)](Connection& c) {
          write_airport(c, a, runways, helipads, frequencies);
          if (layout_rows > 0) {
            c.prepare(
                 "INSERT INTO nav_airport_layouts (dataset_id, airport_id, format, rows, size, "
                 "data) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
                .bind_all(dataset_, layout_airport, layout_format,
                          static_cast<std::int64_t>(layout_rows),
                          static_cast<std::int64_t>(layout_size))
                .bind_blob(6, packed.data(), packed.size())
                .run();
          }
        },
        rows, bytes);
  }

  void add_vhf(const StoredVhf& v) override {
    queue([this, v](Connection& c) {
      c.prepare(
           "INSERT INTO nav_vhf (dataset_id, ident, name, navaid_class, kind, frequency_mhz, lat, "
           "lon, elevation_ft, range_nm, magnetic_variation, dme_lat, dme_lon, dme_elevation_ft, "
           "dme_bias_nm, region, terminal) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
           "?12, ?13, ?14, ?15, ?16, ?17)")
          .bind_all(dataset_, v.ident, v.name, v.navaid_class, v.kind, v.frequency_mhz, v.lat,
                    v.lon, v.elevation_ft, v.range_nm, v.magnetic_variation, v.dme_lat, v.dme_lon,
                    v.dme_elevation_ft, v.dme_bias_nm, v.region, v.terminal)
          .run();
    });
  }

  void add_ndb(const StoredNdb& n) override {
    queue([this, n](Connection& c) {
      c.prepare(
           "INSERT INTO nav_ndbs (dataset_id, ident, name, navaid_class, frequency_khz, lat, lon, "
           "elevation_ft, range_nm, region, terminal) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
           "?10, ?11)")
          .bind_all(dataset_, n.ident, n.name, n.navaid_class, n.frequency_khz, n.lat, n.lon,
                    n.elevation_ft, n.range_nm, n.region, n.terminal)
          .run();
    });
  }

  void add_ils(const StoredIls& i) override {
    queue([this, i](Connection& c) {
      c.prepare(
           "INSERT INTO nav_ils (dataset_id, ident, airport_ident, runway_ident, kind, category, "
           "name, frequency_mhz, lat, lon, elevation_ft, range_nm, course_true, gs_lat, gs_lon, "
           "gs_elevation_ft, gs_angle, dme_lat, dme_lon, dme_elevation_ft, dme_bias_nm, region) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
           "?18, ?19, ?20, ?21, ?22)")
          .bind_all(dataset_, i.ident, i.airport_ident, i.runway_ident, i.kind, i.category, i.name,
                    i.frequency_mhz, i.lat, i.lon, i.elevation_ft, i.range_nm, i.course_true,
                    i.gs_lat, i.gs_lon, i.gs_elevation_ft, i.gs_angle, i.dme_lat, i.dme_lon,
                    i.dme_elevation_ft, i.dme_bias_nm, i.region)
          .run();
    });
  }

  void add_marker(const StoredMarker& m) override {
    queue([this, m](Connection& c) {
      c.prepare(
           "INSERT INTO nav_markers (dataset_id, kind, ident, airport_ident, runway_ident, lat, "
           "lon, elevation_ft, course_true) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
          .bind_all(dataset_, m.kind, m.ident, m.airport_ident, m.runway_ident, m.lat, m.lon,
                    m.elevation_ft, m.course_true)
          .run();
    });
  }

  void add_waypoint(const StoredWaypoint& w) override {
    queue([this, w](Connection& c) {
      c.prepare(
           "INSERT INTO nav_waypoints (dataset_id, ident, name, type, region, terminal, lat, lon) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
          .bind_all(dataset_, w.ident, w.name, w.type, w.region, w.terminal, w.lat, w.lon)
          .run();
    });
  }

  void add_airway_point(const StoredAirwayPoint& p) override {
    queue([this, p](Connection& c) {
      c.prepare(
           "INSERT INTO nav_airway_points (dataset_id, route_identifier, seqno, part, "
           "waypoint_identifier, waypoint_region, waypoint_kind, lat, lon, flightlevel, "
           "direction_restriction, minimum_altitude_ft, maximum_altitude_ft, inbound_course, "
           "outbound_course, inbound_distance_nm) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
           "?10, ?11, ?12, ?13, ?14, ?15, ?16)")
          .bind_all(dataset_, p.route_identifier, p.seqno, p.part, p.waypoint_identifier,
                    p.waypoint_region, p.waypoint_kind, p.lat, p.lon, p.flightlevel,
                    p.direction_restriction, p.minimum_altitude_ft, p.maximum_altitude_ft,
                    p.inbound_course, p.outbound_course, p.inbound_distance_nm)
          .run();
    });
  }

  void commit(const DatasetInfo& info) override {
    Connection& c = conn_;
    flush();
    // The switch: one short transaction that makes the new set the served one.
    {
      Transaction tx(c);
      c.exec_script("UPDATE nav_datasets SET state = 'retired' WHERE state = 'current'");
      c.prepare(
           "UPDATE nav_datasets SET state = 'current', source = ?2, cycle = ?3, cycle_text = ?4, "
           "cycle_effective = ?5, cycle_expiry = ?6, build = ?7, magnetic_model = ?8, "
           "declination_date = ?9, declination_note = ?10, imported_at = ?11, files = ?12, counts "
           "= ?13 WHERE id = ?1")
          .bind_all(dataset_, info.source, info.cycle, info.cycle_text, info.cycle_effective,
                    info.cycle_expiry, info.build, info.magnetic_model, info.declination_date,
                    info.declination_note, now_iso(), info.files_json, info.counts_json)
          .run();
      tx.commit();
    }
    committed_ = true;
    report_step(hook_, ImportStep::switched);
    // The old data set is no longer served; clearing it can fail without harm (the next
    // import or start clears what is left). Fresh statistics keep the query plans on the
    // indexes: one table per transaction, each index sampled.
    try {
      for (std::int64_t id : stale_datasets(c, dataset_)) remove_dataset(c, id, hook_);
      c.exec_script(("PRAGMA analysis_limit = " + std::to_string(kAnalysisLimit)).c_str());
      for (const DataTable& table : kDataTables) {
        c.exec_script((std::string("ANALYZE ") + table.name).c_str());
        report_step(hook_, ImportStep::statistics);
      }
    } catch (const std::exception&) {
    }
  }

  void abandon() noexcept override {
    try {
      pending_.clear();
      queued_rows_ = queued_bytes_ = 0;
      if (dataset_ != 0 && !committed_) remove_dataset(conn_, dataset_, hook_);
    } catch (...) {
      // The rows of an unfinished data set are never served; the next import removes them.
    }
    dataset_ = 0;
  }

 private:
  using Write = std::function<void(Connection&)>;

  // A rough size of one row besides its texts, so that kBytesPerBatch also bounds batches of
  // small rows.
  static constexpr std::size_t kRowBytesEstimate = 64;

  void queue(Write write, std::size_t rows = 1, std::size_t bytes = kRowBytesEstimate) {
    pending_.push_back(std::move(write));
    queued_rows_ += rows;
    queued_bytes_ += bytes;
    if (queued_rows_ >= kRowsPerBatch || queued_bytes_ >= kBytesPerBatch) flush();
  }

  void flush() {
    if (pending_.empty()) return;
    Connection& c = conn_;
    {
      Transaction tx(c);
      for (const Write& w : pending_) w(c);
      tx.commit();
    }
    pending_.clear();
    queued_rows_ = queued_bytes_ = 0;
    report_step(hook_, ImportStep::batch_written);
  }

  void load_airport_ids() {
    Connection& c = conn_;
    airport_ids_.clear();
    next_airport_id_ = 1;
    auto s = c.prepare("SELECT id, ident FROM nav_airport_ids");
    while (s.step()) {
      airport_ids_.emplace(s.text(1), s.int64(0));
      next_airport_id_ = std::max(next_airport_id_, s.int64(0) + 1);
    }
    // AUTOINCREMENT: an id once given out is never given out again.
    auto q = c.prepare("SELECT seq FROM sqlite_sequence WHERE name = 'nav_airport_ids'");
    if (q.step()) next_airport_id_ = std::max(next_airport_id_, q.int64(0) + 1);
  }

  void write_airport(Connection& c, const StoredAirport& a,
                     const std::vector<StoredRunway>& runways,
                     const std::vector<StoredHelipad>& helipads,
                     const std::vector<StoredFrequency>& frequencies) {
    c.prepare(
         "INSERT INTO nav_airports (dataset_id, id, ident, icao_code, name, kind, lat, lon, "
         "ref_source, elevation_ft, iata, faa_code, local_code, region_code, country, state, city, "
         "transition_altitude_ft, transition_level_ft, ifr_capability, longest_runway_surface, "
         "longest_runway_ft, metadata) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
         "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23)")
        .bind_all(dataset_, a.id, a.ident, a.icao_code, a.name, a.kind, a.lat, a.lon, a.ref_source,
                  a.elevation_ft, a.iata, a.faa_code, a.local_code, a.region_code, a.country,
                  a.state, a.city, a.transition_altitude_ft, a.transition_level_ft,
                  a.ifr_capability, a.longest_runway_surface, a.longest_runway_ft, a.metadata_json)
        .run();
    for (const StoredRunway& r : runways) {
      c.prepare(
           "INSERT INTO nav_runways (dataset_id, airport_id, seq, ident, opposite_ident, lat, lon, "
           "true_bearing, magnetic_bearing, declination, declination_date, length_ft, width_ft, "
           "surface_code, surface, surface_class, displaced_threshold_ft, overrun_ft, markings, "
           "approach_lights, touchdown_lights, reil, centreline_lights, edge_lights, water, "
           "llz_identifier, llz_category) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
           "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27)")
          .bind_all(dataset_, r.airport_id, r.seq, r.ident, r.opposite_ident, r.lat, r.lon,
                    r.true_bearing, r.magnetic_bearing, r.declination, r.declination_date,
                    r.length_ft, r.width_ft, r.surface_code, r.surface, r.surface_class,
                    r.displaced_threshold_ft, r.overrun_ft, r.markings, r.approach_lights,
                    as_int(r.touchdown_lights), r.reil, as_int(r.centreline_lights), r.edge_lights,
                    r.water ? 1 : 0, r.llz_identifier, r.llz_category)
          .run();
    }
    for (const StoredHelipad& h : helipads) {
      c.prepare(
           "INSERT INTO nav_helipads (dataset_id, airport_id, seq, designator, lat, lon, "
           "heading_true, length_ft, width_ft, surface_code, surface) VALUES (?1, ?2, ?3, ?4, ?5, "
           "?6, ?7, ?8, ?9, ?10, ?11)")
          .bind_all(dataset_, h.airport_id, h.seq, h.designator, h.lat, h.lon, h.heading_true,
                    h.length_ft, h.width_ft, h.surface_code, h.surface)
          .run();
    }
    for (const StoredFrequency& f : frequencies) {
      c.prepare(
           "INSERT INTO nav_frequencies (dataset_id, airport_id, seq, type, name, mhz, row_code) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
          .bind_all(dataset_, f.airport_id, f.seq, f.type, f.name, f.mhz, f.row_code)
          .run();
    }
  }

  ImportLock lock_;
  Connection conn_;
  ImportStepHook hook_;
  std::vector<Write> pending_;
  std::size_t queued_rows_ = 0;
  std::size_t queued_bytes_ = 0;
  std::unordered_map<std::string, std::int64_t> airport_ids_;
  std::int64_t next_airport_id_ = 1;
  std::int64_t dataset_ = 0;
  bool committed_ = false;
};

// --- the store --------------------------------------------------------------------------------

class SqliteNavdataStore : public NavdataStore {
 public:
  SqliteNavdataStore(Pool& pool, ImportStepHook hook) : pool_(pool), hook_(std::move(hook)) {}

  std::optional<DatasetInfo> current_dataset() override {
    auto c = pool_.acquire();
    auto s = c->prepare(
        "SELECT id, source, cycle, cycle_text, cycle_effective, cycle_expiry, build, "
        "magnetic_model, declination_date, declination_note, imported_at, files, counts FROM "
        "nav_datasets WHERE state = 'current'");
    if (!s.step()) return std::nullopt;
    DatasetInfo d;
    d.id = s.int64(0);
    d.source = s.text(1);
    d.cycle = s.text(2);
    d.cycle_text = s.text(3);
    d.cycle_effective = s.text(4);
    d.cycle_expiry = s.text(5);
    d.build = s.text(6);
    d.magnetic_model = s.text(7);
    d.declination_date = s.text(8);
    d.declination_note = s.text(9);
    d.imported_at = s.text(10);
    d.files_json = s.text(11);
    d.counts_json = s.text(12);
    return d;
  }

  std::int64_t current_dataset_id() override {
    auto c = pool_.acquire();
    auto s = c->prepare(kCurrentIdSql);
    return s.step() ? s.int64(0) : 0;
  }

  std::int64_t enrichment_version() override {
    auto c = pool_.acquire();
    return airport_enrichment_version(*c);
  }

  std::optional<AirportEnrichmentInfo> airport_enrichment() override {
    return airport_enrichment_info(pool_);
  }

  std::optional<StoredAirport> airport_by_id(std::int64_t id) override {
    auto c = pool_.acquire();
    return enriched(*c, select_one(*c, kAirports, "id = ?1", id));
  }
  std::optional<StoredAirport> airport_by_ident(std::string_view ident) override {
    auto c = pool_.acquire();
    if (auto a = select_one(*c, kAirportsByIdent, "ident = ?1", ident))
      return enriched(*c, std::move(a));
    return enriched(*c,
                    select_one(*c, kAirportsByIcao, "icao_code = ?1 ORDER BY id LIMIT 1", ident));
  }
  std::vector<StoredRunway> runways(std::int64_t airport_id) override {
    return all(kRunways, "airport_id = ?1 ORDER BY seq", airport_id);
  }
  std::vector<StoredHelipad> helipads(std::int64_t airport_id) override {
    return all(kHelipads, "airport_id = ?1 ORDER BY seq", airport_id);
  }
  std::vector<StoredFrequency> frequencies(std::int64_t airport_id) override {
    return all(kFrequencies, "airport_id = ?1 ORDER BY seq", airport_id);
  }
  std::optional<StoredLayout> layout(std::int64_t airport_id) override {
    return one(kLayouts, "airport_id = ?1", airport_id);
  }

  std::optional<StoredVhf> vhf_by_id(std::int64_t id) override { return one(kVhf, "id = ?1", id); }
  std::vector<StoredVhf> vhf_by_ident(std::string_view ident) override {
    return all(kVhf, "ident = ?1 ORDER BY id", ident);
  }
  std::optional<StoredNdb> ndb_by_id(std::int64_t id) override { return one(kNdbs, "id = ?1", id); }
  std::vector<StoredNdb> ndbs_by_ident(std::string_view ident) override {
    return all(kNdbs, "ident = ?1 ORDER BY id", ident);
  }
  std::optional<StoredIls> ils_by_id(std::int64_t id) override { return one(kIls, "id = ?1", id); }
  std::vector<StoredIls> ils_by_ident(std::string_view ident) override {
    return all(kIls, "ident = ?1 ORDER BY id", ident);
  }
  std::vector<StoredIls> ils_by_airport(std::string_view airport_ident) override {
    return all(kIls, "airport_ident = ?1 ORDER BY runway_ident, id", airport_ident);
  }
  std::optional<StoredWaypoint> waypoint_by_id(std::int64_t id) override {
    return one(kWaypoints, "id = ?1", id);
  }
  std::vector<StoredWaypoint> waypoints_by_ident(std::string_view ident) override {
    return all(kWaypoints, "ident = ?1 ORDER BY id", ident);
  }
  std::optional<StoredAirwayPoint> airway_point_by_id(std::int64_t id) override {
    return one(kAirwayPoints, "id = ?1", id);
  }
  std::vector<StoredAirwayPoint> airway_by_ident(std::string_view ident) override {
    return all(kAirwayPoints, "route_identifier = ?1 ORDER BY seqno", ident);
  }

  NavdataSnapshot snapshot() override {
    auto c = pool_.acquire();
    // One read transaction: the five lists come from the same data set even if an import
    // switches over meanwhile.
    c->exec_script("BEGIN");
    NavdataSnapshot snap;
    try {
      {
        auto s = c->prepare(kCurrentIdSql);
        snap.dataset_id = s.step() ? s.int64(0) : 0;
      }
      snap.enrichment_version = airport_enrichment_version(*c);
      if (snap.dataset_id != 0) {
        snap.airports = select_all(*c, kAirports, "1 ORDER BY id");
        if (snap.enrichment_version != 0) {
          const auto facts = airport_enrichment_rows(*c);
          for (StoredAirport& a : snap.airports) {
            if (const auto it = facts.find(a.ident); it != facts.end())
              fill_airport_gaps(a, it->second);
          }
        }
        snap.vhf = select_all(*c, kVhf, "1 ORDER BY id");
        snap.ndbs = select_all(*c, kNdbs, "1 ORDER BY id");
        snap.waypoints = select_all(*c, kWaypoints, "1 ORDER BY id");
        snap.airway_points = select_all(*c, kAirwayPoints, "1 ORDER BY route_identifier, seqno");
      }
    } catch (...) {
      c->exec_script("ROLLBACK");
      throw;
    }
    c->exec_script("COMMIT");
    return snap;
  }

  std::unique_ptr<DatasetWriter> writer() override {
    return std::make_unique<SqliteDatasetWriter>(pool_, hook_);
  }

 private:
  // The airport with the facts stored for its identifier filled in.
  static std::optional<StoredAirport> enriched(Connection& c, std::optional<StoredAirport> a) {
    if (a) {
      if (const auto row = airport_enrichment_row(c, a->ident)) fill_airport_gaps(*a, *row);
    }
    return a;
  }

  template <class T, class... Args>
  std::vector<T> all(const Table<T>& table, std::string_view where, const Args&... args) {
    auto c = pool_.acquire();
    return select_all(*c, table, where, args...);
  }
  template <class T, class... Args>
  std::optional<T> one(const Table<T>& table, std::string_view where, const Args&... args) {
    auto c = pool_.acquire();
    return select_one(*c, table, where, args...);
  }

  Pool& pool_;
  ImportStepHook hook_;
};

void remove_leftovers(sqlite::Pool& pool, const std::stop_token& stop, std::size_t& steps) {
  // A connection of its own: the pool's serve requests meanwhile.
  Connection c(pool.file(), pool.options());
  tune_for_import(c);
  while (!stop.stop_requested()) {
    const auto started = std::chrono::steady_clock::now();
    {
      // The lock is taken for each step only, so that an import started meanwhile is not
      // refused; while it runs, it removes the leftovers itself. Under the lock no import is
      // running, so every set that is not served is left over.
      ImportLock lock(import_lock_file(pool), true);
      if (!lock.held()) break;
      const auto stale = stale_datasets(c, 0);
      if (stale.empty()) break;
      remove_some(c, stale.front());
      ++steps;
    }
    pause_after(std::chrono::steady_clock::now() - started);
  }
}

}  // namespace

std::unique_ptr<NavdataStore> make_sqlite_navdata_store(sqlite::Pool& pool, ImportStepHook hook) {
  return std::make_unique<SqliteNavdataStore>(pool, std::move(hook));
}

std::size_t remove_navdata_leftovers(sqlite::Pool& pool, const std::stop_token& stop) noexcept {
  std::size_t steps = 0;
  try {
    remove_leftovers(pool, stop, steps);
  } catch (const std::exception& e) {
    // Leftovers are never served; the next import removes them.
    log::warn("navdata_leftovers_not_removed", {{"what", e.what()}});
  }
  if (steps > 0) log::info("navdata_leftovers_removed", {{"steps", steps}});
  return steps;
}

}  // namespace crewdesk::store
