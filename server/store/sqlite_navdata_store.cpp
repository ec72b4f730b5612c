#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "core/clock.h"
#include "store/navdata_store.h"
#include "store/sqlite/sqlite.h"

namespace crewdesk::store {
namespace {

using namespace crewdesk::navdata;
using sqlite::Connection;
using sqlite::Pool;
using sqlite::Statement;
using sqlite::Transaction;

// Rows written between two commits of an import: large enough to be fast, small enough that
// the server's own writes (history, sign-in) never wait long for the write lock.
constexpr int kRowsPerCommit = 20000;

constexpr const char* kCurrent = "(SELECT id FROM nav_datasets WHERE state = 'current')";

// Tables that hold one data set's rows, in the order they are cleared.
constexpr const char* kDataTables[] = {
    "nav_airport_layouts", "nav_frequencies", "nav_helipads",      "nav_runways",
    "nav_airports",        "nav_vhf",         "nav_ndbs",          "nav_ils",
    "nav_markers",         "nav_waypoints",   "nav_airway_points",
};

std::string now_iso() {
  return iso8601_utc(Clock().now_s());
}

std::optional<double> opt_real(const Statement& s, int col) {
  if (s.is_null(col)) return std::nullopt;
  return s.real(col);
}

std::optional<int> opt_int(const Statement& s, int col) {
  if (s.is_null(col)) return std::nullopt;
  return static_cast<int>(s.int64(col));
}

std::optional<bool> opt_bool(const Statement& s, int col) {
  if (s.is_null(col)) return std::nullopt;
  return s.int64(col) != 0;
}

std::optional<int> as_int(const std::optional<bool>& b) {
  if (!b) return std::nullopt;
  return *b ? 1 : 0;
}

// --- reading rows --------------------------------------------------------------------------

constexpr const char* kAirportCols =
    "id, ident, icao_code, name, kind, lat, lon, ref_source, elevation_ft, iata, faa_code, "
    "local_code, "
    "region_code, country, state, city, transition_altitude_ft, transition_level_ft, "
    "ifr_capability, "
    "longest_runway_surface, longest_runway_ft, metadata";

StoredAirport read_airport(const Statement& s) {
  StoredAirport a;
  a.id = s.int64(0);
  a.ident = s.text(1);
  a.icao_code = s.text(2);
  a.name = s.text(3);
  a.kind = s.text(4);
  a.lat = opt_real(s, 5);
  a.lon = opt_real(s, 6);
  a.ref_source = s.text(7);
  a.elevation_ft = opt_real(s, 8);
  a.iata = s.optional_text(9);
  a.faa_code = s.optional_text(10);
  a.local_code = s.optional_text(11);
  a.region_code = s.optional_text(12);
  a.country = s.optional_text(13);
  a.state = s.optional_text(14);
  a.city = s.optional_text(15);
  a.transition_altitude_ft = opt_int(s, 16);
  a.transition_level_ft = opt_int(s, 17);
  a.ifr_capability = s.optional_text(18);
  a.longest_runway_surface = s.optional_text(19);
  a.longest_runway_ft = opt_real(s, 20);
  a.metadata_json = s.text(21);
  return a;
}

constexpr const char* kRunwayCols =
    "id, airport_id, seq, ident, opposite_ident, lat, lon, true_bearing, magnetic_bearing, "
    "declination, "
    "declination_date, length_ft, width_ft, surface_code, surface, surface_class, "
    "displaced_threshold_ft, "
    "overrun_ft, markings, approach_lights, touchdown_lights, reil, centreline_lights, "
    "edge_lights, water, "
    "llz_identifier, llz_category";

StoredRunway read_runway(const Statement& s) {
  StoredRunway r;
  r.id = s.int64(0);
  r.airport_id = s.int64(1);
  r.seq = static_cast<int>(s.int64(2));
  r.ident = s.text(3);
  r.opposite_ident = s.text(4);
  r.lat = s.real(5);
  r.lon = s.real(6);
  r.true_bearing = opt_real(s, 7);
  r.magnetic_bearing = opt_real(s, 8);
  r.declination = opt_real(s, 9);
  r.declination_date = s.text(10);
  r.length_ft = opt_real(s, 11);
  r.width_ft = opt_real(s, 12);
  r.surface_code = opt_int(s, 13);
  r.surface = s.optional_text(14);
  r.surface_class = s.optional_text(15);
  r.displaced_threshold_ft = opt_real(s, 16);
  r.overrun_ft = opt_real(s, 17);
  r.markings = opt_int(s, 18);
  r.approach_lights = opt_int(s, 19);
  r.touchdown_lights = opt_bool(s, 20);
  r.reil = opt_int(s, 21);
  r.centreline_lights = opt_bool(s, 22);
  r.edge_lights = opt_int(s, 23);
  r.water = s.int64(24) != 0;
  r.llz_identifier = s.optional_text(25);
  r.llz_category = s.optional_text(26);
  return r;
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
  h.heading_true = opt_real(s, 6);
  h.length_ft = opt_real(s, 7);
  h.width_ft = opt_real(s, 8);
  h.surface_code = opt_int(s, 9);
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
  v.elevation_ft = opt_real(s, 8);
  v.range_nm = opt_real(s, 9);
  v.magnetic_variation = opt_real(s, 10);
  v.dme_lat = opt_real(s, 11);
  v.dme_lon = opt_real(s, 12);
  v.dme_elevation_ft = opt_real(s, 13);
  v.dme_bias_nm = opt_real(s, 14);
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
  n.elevation_ft = opt_real(s, 7);
  n.range_nm = opt_real(s, 8);
  n.region = s.optional_text(9);
  n.terminal = s.optional_text(10);
  return n;
}

constexpr const char* kIlsCols =
    "id, ident, airport_ident, runway_ident, kind, category, name, frequency_mhz, lat, lon, "
    "elevation_ft, "
    "range_nm, course_true, gs_lat, gs_lon, gs_elevation_ft, gs_angle, dme_lat, dme_lon, "
    "dme_elevation_ft, "
    "dme_bias_nm, region";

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
  i.elevation_ft = opt_real(s, 10);
  i.range_nm = opt_real(s, 11);
  i.course_true = opt_real(s, 12);
  i.gs_lat = opt_real(s, 13);
  i.gs_lon = opt_real(s, 14);
  i.gs_elevation_ft = opt_real(s, 15);
  i.gs_angle = opt_real(s, 16);
  i.dme_lat = opt_real(s, 17);
  i.dme_lon = opt_real(s, 18);
  i.dme_elevation_ft = opt_real(s, 19);
  i.dme_bias_nm = opt_real(s, 20);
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
    "lon, "
    "flightlevel, direction_restriction, minimum_altitude_ft, maximum_altitude_ft, inbound_course, "
    "outbound_course, inbound_distance_nm";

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
  p.minimum_altitude_ft = opt_int(s, 11);
  p.maximum_altitude_ft = opt_int(s, 12);
  p.inbound_course = opt_real(s, 13);
  p.outbound_course = opt_real(s, 14);
  p.inbound_distance_nm = opt_real(s, 15);
  return p;
}

std::string select_sql(const char* cols, const char* table, const std::string& where) {
  return std::string("SELECT ") + cols + " FROM " + table + " WHERE dataset_id = " + kCurrent +
         " AND " + where;
}

template <class T, class Read, class... Args>
std::vector<T> query_all(Connection& c, const std::string& sql, Read read, Args&&... args) {
  auto s = c.prepare(sql);
  int i = 1;
  (s.bind(i++, std::forward<Args>(args)), ...);
  std::vector<T> out;
  while (s.step()) out.push_back(read(s));
  return out;
}

template <class T, class Read, class... Args>
std::optional<T> query_one(Connection& c, const std::string& sql, Read read, Args&&... args) {
  auto s = c.prepare(sql);
  int i = 1;
  (s.bind(i++, std::forward<Args>(args)), ...);
  if (!s.step()) return std::nullopt;
  return read(s);
}

// --- the import lock ------------------------------------------------------------------------

class ImportLock {
 public:
  explicit ImportLock(const std::filesystem::path& file) {
    fd_ = ::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0)
      throw std::runtime_error("cannot open the import lock " + file.string() + ": " +
                               std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      fd_ = -1;
      throw std::runtime_error("another navigation data import is running on this database");
    }
  }
  ~ImportLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  ImportLock(const ImportLock&) = delete;
  ImportLock& operator=(const ImportLock&) = delete;

 private:
  int fd_ = -1;
};

// --- the writer -------------------------------------------------------------------------------

class SqliteDatasetWriter : public DatasetWriter {
 public:
  explicit SqliteDatasetWriter(Pool& pool)
      : lock_(pool.file().string() + "-navdata-import.lock"), lease_(pool.acquire()) {}

  ~SqliteDatasetWriter() override {
    if (dataset_ != 0 && !committed_) abandon();
  }

  std::int64_t begin(const DatasetInfo& info) override {
    Connection& c = *lease_;
    remove_stale();
    {
      Transaction tx(c);
      c.prepare("INSERT INTO nav_datasets (state, source, started_at) VALUES ('importing', ?1, ?2)")
          .bind(1, info.source)
          .bind(2, now_iso())
          .run();
      dataset_ = c.last_insert_id();
      tx.commit();
    }
    tx_ = std::make_unique<Transaction>(c);
    return dataset_;
  }

  std::int64_t airport_id(const std::string& ident) override {
    Connection& c = *lease_;
    c.prepare("INSERT OR IGNORE INTO nav_airport_ids (ident) VALUES (?1)").bind(1, ident).run();
    auto s = c.prepare("SELECT id FROM nav_airport_ids WHERE ident = ?1");
    s.bind(1, ident);
    if (!s.step()) throw std::runtime_error("airport id allocation failed for " + ident);
    return s.int64(0);
  }

  void add_airport(const StoredAirport& a, const std::vector<StoredRunway>& runways,
                   const std::vector<StoredHelipad>& helipads,
                   const std::vector<StoredFrequency>& frequencies,
                   const StoredLayout& layout) override {
    Connection& c = *lease_;
    c.prepare(
         "INSERT INTO nav_airports (dataset_id, id, ident, icao_code, name, kind, lat, lon, "
         "ref_source, "
         "elevation_ft, iata, faa_code, local_code, region_code, country, state, city, "
         "transition_altitude_ft, "
         "transition_level_ft, ifr_capability, longest_runway_surface, longest_runway_ft, "
         "metadata) VALUES "
         "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
         "?20, ?21, ?22, ?23)")
        .bind(1, dataset_)
        .bind(2, a.id)
        .bind(3, a.ident)
        .bind(4, a.icao_code)
        .bind(5, a.name)
        .bind(6, a.kind)
        .bind(7, a.lat)
        .bind(8, a.lon)
        .bind(9, a.ref_source)
        .bind(10, a.elevation_ft)
        .bind(11, a.iata)
        .bind(12, a.faa_code)
        .bind(13, a.local_code)
        .bind(14, a.region_code)
        .bind(15, a.country)
        .bind(16, a.state)
        .bind(17, a.city)
        .bind(18, a.transition_altitude_ft)
        .bind(19, a.transition_level_ft)
        .bind(20, a.ifr_capability)
        .bind(21, a.longest_runway_surface)
        .bind(22, a.longest_runway_ft)
        .bind(23, a.metadata_json)
        .run();
    for (const StoredRunway& r : runways) {
      c.prepare(
           "INSERT INTO nav_runways (dataset_id, airport_id, seq, ident, opposite_ident, lat, lon, "
           "true_bearing, "
           "magnetic_bearing, declination, declination_date, length_ft, width_ft, surface_code, "
           "surface, "
           "surface_class, displaced_threshold_ft, overrun_ft, markings, approach_lights, "
           "touchdown_lights, reil, "
           "centreline_lights, edge_lights, water, llz_identifier, llz_category) VALUES (?1, ?2, "
           "?3, ?4, ?5, ?6, "
           "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, "
           "?25, ?26, ?27)")
          .bind(1, dataset_)
          .bind(2, r.airport_id)
          .bind(3, r.seq)
          .bind(4, r.ident)
          .bind(5, r.opposite_ident)
          .bind(6, r.lat)
          .bind(7, r.lon)
          .bind(8, r.true_bearing)
          .bind(9, r.magnetic_bearing)
          .bind(10, r.declination)
          .bind(11, r.declination_date)
          .bind(12, r.length_ft)
          .bind(13, r.width_ft)
          .bind(14, r.surface_code)
          .bind(15, r.surface)
          .bind(16, r.surface_class)
          .bind(17, r.displaced_threshold_ft)
          .bind(18, r.overrun_ft)
          .bind(19, r.markings)
          .bind(20, r.approach_lights)
          .bind(21, as_int(r.touchdown_lights))
          .bind(22, r.reil)
          .bind(23, as_int(r.centreline_lights))
          .bind(24, r.edge_lights)
          .bind(25, r.water ? 1 : 0)
          .bind(26, r.llz_identifier)
          .bind(27, r.llz_category)
          .run();
    }
    for (const StoredHelipad& h : helipads) {
      c.prepare(
           "INSERT INTO nav_helipads (dataset_id, airport_id, seq, designator, lat, lon, "
           "heading_true, length_ft, "
           "width_ft, surface_code, surface) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
          .bind(1, dataset_)
          .bind(2, h.airport_id)
          .bind(3, h.seq)
          .bind(4, h.designator)
          .bind(5, h.lat)
          .bind(6, h.lon)
          .bind(7, h.heading_true)
          .bind(8, h.length_ft)
          .bind(9, h.width_ft)
          .bind(10, h.surface_code)
          .bind(11, h.surface)
          .run();
    }
    for (const StoredFrequency& f : frequencies) {
      c.prepare(
           "INSERT INTO nav_frequencies (dataset_id, airport_id, seq, type, name, mhz, row_code) "
           "VALUES "
           "(?1, ?2, ?3, ?4, ?5, ?6, ?7)")
          .bind(1, dataset_)
          .bind(2, f.airport_id)
          .bind(3, f.seq)
          .bind(4, f.type)
          .bind(5, f.name)
          .bind(6, f.mhz)
          .bind(7, f.row_code)
          .run();
    }
    if (layout.rows > 0) {
      uLongf size = compressBound(static_cast<uLong>(layout.text.size()));
      std::string packed(size, '\0');
      // Level 1: the layout is the bulk of apt.dat, and speed matters more than the last bytes.
      if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                    reinterpret_cast<const Bytef*>(layout.text.data()),
                    static_cast<uLong>(layout.text.size()), 1) != Z_OK) {
        throw std::runtime_error("cannot compress the layout of airport " + a.ident);
      }
      c.prepare(
           "INSERT INTO nav_airport_layouts (dataset_id, airport_id, format, rows, size, data) "
           "VALUES "
           "(?1, ?2, ?3, ?4, ?5, ?6)")
          .bind(1, dataset_)
          .bind(2, layout.airport_id)
          .bind(3, layout.format)
          .bind(4, static_cast<std::int64_t>(layout.rows))
          .bind(5, static_cast<std::int64_t>(layout.text.size()))
          .bind_blob(6, packed.data(), size)
          .run();
    }
    counted(1 + static_cast<int>(runways.size() + helipads.size() + frequencies.size()));
  }

  void add_vhf(const StoredVhf& v) override {
    lease_
        ->prepare(
            "INSERT INTO nav_vhf (dataset_id, ident, name, navaid_class, kind, frequency_mhz, lat, "
            "lon, "
            "elevation_ft, range_nm, magnetic_variation, dme_lat, dme_lon, dme_elevation_ft, "
            "dme_bias_nm, region, "
            "terminal) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
            "?16, ?17)")
        .bind(1, dataset_)
        .bind(2, v.ident)
        .bind(3, v.name)
        .bind(4, v.navaid_class)
        .bind(5, v.kind)
        .bind(6, v.frequency_mhz)
        .bind(7, v.lat)
        .bind(8, v.lon)
        .bind(9, v.elevation_ft)
        .bind(10, v.range_nm)
        .bind(11, v.magnetic_variation)
        .bind(12, v.dme_lat)
        .bind(13, v.dme_lon)
        .bind(14, v.dme_elevation_ft)
        .bind(15, v.dme_bias_nm)
        .bind(16, v.region)
        .bind(17, v.terminal)
        .run();
    counted(1);
  }

  void add_ndb(const StoredNdb& n) override {
    lease_
        ->prepare(
            "INSERT INTO nav_ndbs (dataset_id, ident, name, navaid_class, frequency_khz, lat, lon, "
            "elevation_ft, "
            "range_nm, region, terminal) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
        .bind(1, dataset_)
        .bind(2, n.ident)
        .bind(3, n.name)
        .bind(4, n.navaid_class)
        .bind(5, n.frequency_khz)
        .bind(6, n.lat)
        .bind(7, n.lon)
        .bind(8, n.elevation_ft)
        .bind(9, n.range_nm)
        .bind(10, n.region)
        .bind(11, n.terminal)
        .run();
    counted(1);
  }

  void add_ils(const StoredIls& i) override {
    lease_
        ->prepare(
            "INSERT INTO nav_ils (dataset_id, ident, airport_ident, runway_ident, kind, category, "
            "name, "
            "frequency_mhz, lat, lon, elevation_ft, range_nm, course_true, gs_lat, gs_lon, "
            "gs_elevation_ft, "
            "gs_angle, dme_lat, dme_lon, dme_elevation_ft, dme_bias_nm, region) VALUES (?1, ?2, "
            "?3, ?4, ?5, ?6, "
            "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)")
        .bind(1, dataset_)
        .bind(2, i.ident)
        .bind(3, i.airport_ident)
        .bind(4, i.runway_ident)
        .bind(5, i.kind)
        .bind(6, i.category)
        .bind(7, i.name)
        .bind(8, i.frequency_mhz)
        .bind(9, i.lat)
        .bind(10, i.lon)
        .bind(11, i.elevation_ft)
        .bind(12, i.range_nm)
        .bind(13, i.course_true)
        .bind(14, i.gs_lat)
        .bind(15, i.gs_lon)
        .bind(16, i.gs_elevation_ft)
        .bind(17, i.gs_angle)
        .bind(18, i.dme_lat)
        .bind(19, i.dme_lon)
        .bind(20, i.dme_elevation_ft)
        .bind(21, i.dme_bias_nm)
        .bind(22, i.region)
        .run();
    counted(1);
  }

  void add_marker(const StoredMarker& m) override {
    lease_
        ->prepare(
            "INSERT INTO nav_markers (dataset_id, kind, ident, airport_ident, runway_ident, lat, "
            "lon, "
            "elevation_ft, course_true) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
        .bind(1, dataset_)
        .bind(2, m.kind)
        .bind(3, m.ident)
        .bind(4, m.airport_ident)
        .bind(5, m.runway_ident)
        .bind(6, m.lat)
        .bind(7, m.lon)
        .bind(8, m.elevation_ft)
        .bind(9, m.course_true)
        .run();
    counted(1);
  }

  void add_waypoint(const StoredWaypoint& w) override {
    lease_
        ->prepare(
            "INSERT INTO nav_waypoints (dataset_id, ident, name, type, region, terminal, lat, lon) "
            "VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .bind(1, dataset_)
        .bind(2, w.ident)
        .bind(3, w.name)
        .bind(4, w.type)
        .bind(5, w.region)
        .bind(6, w.terminal)
        .bind(7, w.lat)
        .bind(8, w.lon)
        .run();
    counted(1);
  }

  void add_airway_point(const StoredAirwayPoint& p) override {
    lease_
        ->prepare(
            "INSERT INTO nav_airway_points (dataset_id, route_identifier, seqno, part, "
            "waypoint_identifier, "
            "waypoint_region, waypoint_kind, lat, lon, flightlevel, direction_restriction, "
            "minimum_altitude_ft, "
            "maximum_altitude_ft, inbound_course, outbound_course, inbound_distance_nm) VALUES "
            "(?1, ?2, ?3, ?4, "
            "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)")
        .bind(1, dataset_)
        .bind(2, p.route_identifier)
        .bind(3, p.seqno)
        .bind(4, p.part)
        .bind(5, p.waypoint_identifier)
        .bind(6, p.waypoint_region)
        .bind(7, p.waypoint_kind)
        .bind(8, p.lat)
        .bind(9, p.lon)
        .bind(10, p.flightlevel)
        .bind(11, p.direction_restriction)
        .bind(12, p.minimum_altitude_ft)
        .bind(13, p.maximum_altitude_ft)
        .bind(14, p.inbound_course)
        .bind(15, p.outbound_course)
        .bind(16, p.inbound_distance_nm)
        .run();
    counted(1);
  }

  void commit(const DatasetInfo& info) override {
    Connection& c = *lease_;
    tx_->commit();
    tx_.reset();
    {
      Transaction tx(c);
      c.exec_script("UPDATE nav_datasets SET state = 'retired' WHERE state = 'current'");
      c.prepare(
           "UPDATE nav_datasets SET state = 'current', source = ?2, cycle = ?3, cycle_text = ?4, "
           "cycle_effective = ?5, cycle_expiry = ?6, build = ?7, magnetic_model = ?8, "
           "declination_date = ?9, "
           "declination_note = ?10, imported_at = ?11, files = ?12, counts = ?13 WHERE id = ?1")
          .bind(1, dataset_)
          .bind(2, info.source)
          .bind(3, info.cycle)
          .bind(4, info.cycle_text)
          .bind(5, info.cycle_effective)
          .bind(6, info.cycle_expiry)
          .bind(7, info.build)
          .bind(8, info.magnetic_model)
          .bind(9, info.declination_date)
          .bind(10, info.declination_note)
          .bind(11, now_iso())
          .bind(12, info.files_json)
          .bind(13, info.counts_json)
          .run();
      tx.commit();
    }
    committed_ = true;
    // The old data set is no longer served; clearing it can fail without harm (the next
    // import clears what is left). Fresh statistics keep the query plans on the indexes.
    try {
      remove_stale();
      c.exec_script("ANALYZE");
    } catch (const std::exception&) {
    }
  }

  void abandon() noexcept override {
    try {
      tx_.reset();  // rolls back the open batch
      if (dataset_ != 0 && !committed_) remove_dataset(dataset_);
    } catch (...) {
      // The rows of an unfinished data set are never served; the next import removes them.
    }
    dataset_ = 0;
  }

 private:
  void counted(int rows) {
    rows_ += rows;
    if (rows_ >= kRowsPerCommit) {
      tx_->commit();
      tx_ = std::make_unique<Transaction>(*lease_);
      rows_ = 0;
    }
  }

  // Everything that is not the served data set: interrupted imports and retired sets.
  void remove_stale() {
    std::vector<std::int64_t> stale;
    {
      auto s = lease_->prepare("SELECT id FROM nav_datasets WHERE state <> 'current' AND id <> ?1");
      s.bind(1, dataset_);
      while (s.step()) stale.push_back(s.int64(0));
    }
    for (std::int64_t id : stale) remove_dataset(id);
  }

  void remove_dataset(std::int64_t id) {
    Connection& c = *lease_;
    // One table per transaction, so that the server's writers wait a moment at most.
    for (const char* table : kDataTables) {
      Transaction tx(c);
      c.prepare(std::string("DELETE FROM ") + table + " WHERE dataset_id = ?1").bind(1, id).run();
      tx.commit();
    }
    Transaction tx(c);
    c.prepare("DELETE FROM nav_datasets WHERE id = ?1 AND state <> 'current'").bind(1, id).run();
    tx.commit();
  }

  ImportLock lock_;
  Pool::Lease lease_;
  std::unique_ptr<Transaction> tx_;
  std::int64_t dataset_ = 0;
  bool committed_ = false;
  int rows_ = 0;
};

// --- the store --------------------------------------------------------------------------------

class SqliteNavdataStore : public NavdataStore {
 public:
  explicit SqliteNavdataStore(Pool& pool) : pool_(pool) {}

  std::optional<DatasetInfo> current_dataset() override {
    auto c = pool_.acquire();
    auto s = c->prepare(
        "SELECT id, source, cycle, cycle_text, cycle_effective, cycle_expiry, build, "
        "magnetic_model, "
        "declination_date, declination_note, imported_at, files, counts FROM nav_datasets WHERE "
        "state = 'current'");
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
    auto s = c->prepare("SELECT id FROM nav_datasets WHERE state = 'current'");
    return s.step() ? s.int64(0) : 0;
  }

  std::optional<StoredAirport> airport_by_id(std::int64_t id) override {
    auto c = pool_.acquire();
    return query_one<StoredAirport>(*c, select_sql(kAirportCols, "nav_airports", "id = ?1"),
                                    read_airport, id);
  }

  std::optional<StoredAirport> airport_by_ident(std::string_view ident) override {
    auto c = pool_.acquire();
    // Named indexes: without statistics the planner would scan the data set's primary key.
    if (auto a = query_one<StoredAirport>(
            *c,
            select_sql(kAirportCols, "nav_airports INDEXED BY nav_airports_ident", "ident = ?1"),
            read_airport, ident)) {
      return a;
    }
    return query_one<StoredAirport>(
        *c,
        select_sql(kAirportCols, "nav_airports INDEXED BY nav_airports_icao",
                   "icao_code = ?1 ORDER BY id LIMIT 1"),
        read_airport, ident);
  }

  std::vector<StoredRunway> runways(std::int64_t airport_id) override {
    auto c = pool_.acquire();
    return query_all<StoredRunway>(
        *c, select_sql(kRunwayCols, "nav_runways", "airport_id = ?1 ORDER BY seq"), read_runway,
        airport_id);
  }

  std::vector<StoredHelipad> helipads(std::int64_t airport_id) override {
    auto c = pool_.acquire();
    return query_all<StoredHelipad>(
        *c, select_sql(kHelipadCols, "nav_helipads", "airport_id = ?1 ORDER BY seq"), read_helipad,
        airport_id);
  }

  std::vector<StoredFrequency> frequencies(std::int64_t airport_id) override {
    auto c = pool_.acquire();
    return query_all<StoredFrequency>(
        *c, select_sql(kFrequencyCols, "nav_frequencies", "airport_id = ?1 ORDER BY seq"),
        read_frequency, airport_id);
  }

  std::optional<StoredLayout> layout(std::int64_t airport_id) override {
    auto c = pool_.acquire();
    auto s = c->prepare(select_sql("airport_id, format, rows, size, data", "nav_airport_layouts",
                                   "airport_id = ?1"));
    s.bind(1, airport_id);
    if (!s.step()) return std::nullopt;
    StoredLayout l;
    l.airport_id = s.int64(0);
    l.format = s.text(1);
    l.rows = static_cast<std::size_t>(s.int64(2));
    uLongf size = static_cast<uLongf>(s.int64(3));
    const std::string packed = s.text(4);
    l.text.resize(size);
    if (uncompress(reinterpret_cast<Bytef*>(l.text.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK) {
      throw std::runtime_error("the stored layout of airport " + std::to_string(airport_id) +
                               " is damaged");
    }
    l.text.resize(size);
    return l;
  }

  std::optional<StoredVhf> vhf_by_id(std::int64_t id) override {
    auto c = pool_.acquire();
    return query_one<StoredVhf>(*c, select_sql(kVhfCols, "nav_vhf", "id = ?1"), read_vhf, id);
  }
  std::vector<StoredVhf> vhf_by_ident(std::string_view ident) override {
    auto c = pool_.acquire();
    return query_all<StoredVhf>(*c, select_sql(kVhfCols, "nav_vhf", "ident = ?1 ORDER BY id"),
                                read_vhf, ident);
  }
  std::optional<StoredNdb> ndb_by_id(std::int64_t id) override {
    auto c = pool_.acquire();
    return query_one<StoredNdb>(*c, select_sql(kNdbCols, "nav_ndbs", "id = ?1"), read_ndb, id);
  }
  std::vector<StoredNdb> ndbs_by_ident(std::string_view ident) override {
    auto c = pool_.acquire();
    return query_all<StoredNdb>(*c, select_sql(kNdbCols, "nav_ndbs", "ident = ?1 ORDER BY id"),
                                read_ndb, ident);
  }
  std::optional<StoredIls> ils_by_id(std::int64_t id) override {
    auto c = pool_.acquire();
    return query_one<StoredIls>(*c, select_sql(kIlsCols, "nav_ils", "id = ?1"), read_ils, id);
  }
  std::vector<StoredIls> ils_by_ident(std::string_view ident) override {
    auto c = pool_.acquire();
    return query_all<StoredIls>(*c, select_sql(kIlsCols, "nav_ils", "ident = ?1 ORDER BY id"),
                                read_ils, ident);
  }
  std::vector<StoredIls> ils_by_airport(std::string_view airport_ident) override {
    auto c = pool_.acquire();
    return query_all<StoredIls>(
        *c, select_sql(kIlsCols, "nav_ils", "airport_ident = ?1 ORDER BY runway_ident, id"),
        read_ils, airport_ident);
  }
  std::optional<StoredWaypoint> waypoint_by_id(std::int64_t id) override {
    auto c = pool_.acquire();
    return query_one<StoredWaypoint>(*c, select_sql(kWaypointCols, "nav_waypoints", "id = ?1"),
                                     read_waypoint, id);
  }
  std::vector<StoredWaypoint> waypoints_by_ident(std::string_view ident) override {
    auto c = pool_.acquire();
    return query_all<StoredWaypoint>(
        *c, select_sql(kWaypointCols, "nav_waypoints", "ident = ?1 ORDER BY id"), read_waypoint,
        ident);
  }
  std::optional<StoredAirwayPoint> airway_point_by_id(std::int64_t id) override {
    auto c = pool_.acquire();
    return query_one<StoredAirwayPoint>(*c, select_sql(kAirwayCols, "nav_airway_points", "id = ?1"),
                                        read_airway_point, id);
  }
  std::vector<StoredAirwayPoint> airway_by_ident(std::string_view ident) override {
    auto c = pool_.acquire();
    return query_all<StoredAirwayPoint>(
        *c, select_sql(kAirwayCols, "nav_airway_points", "route_identifier = ?1 ORDER BY seqno"),
        read_airway_point, ident);
  }

  NavdataSnapshot snapshot() override {
    auto c = pool_.acquire();
    // One read transaction: the five lists come from the same data set even if an import
    // switches over meanwhile.
    c->exec_script("BEGIN");
    NavdataSnapshot snap;
    try {
      {
        auto s = c->prepare("SELECT id FROM nav_datasets WHERE state = 'current'");
        snap.dataset_id = s.step() ? s.int64(0) : 0;
      }
      if (snap.dataset_id != 0) {
        snap.airports = query_all<StoredAirport>(
            *c, select_sql(kAirportCols, "nav_airports", "1 ORDER BY id"), read_airport);
        snap.vhf =
            query_all<StoredVhf>(*c, select_sql(kVhfCols, "nav_vhf", "1 ORDER BY id"), read_vhf);
        snap.ndbs =
            query_all<StoredNdb>(*c, select_sql(kNdbCols, "nav_ndbs", "1 ORDER BY id"), read_ndb);
        snap.waypoints = query_all<StoredWaypoint>(
            *c, select_sql(kWaypointCols, "nav_waypoints", "1 ORDER BY id"), read_waypoint);
        snap.airway_points = query_all<StoredAirwayPoint>(
            *c, select_sql(kAirwayCols, "nav_airway_points", "1 ORDER BY route_identifier, seqno"),
            read_airway_point);
      }
    } catch (...) {
      c->exec_script("ROLLBACK");
      throw;
    }
    c->exec_script("COMMIT");
    return snap;
  }

  std::unique_ptr<DatasetWriter> writer() override {
    return std::make_unique<SqliteDatasetWriter>(pool_);
  }

 private:
  Pool& pool_;
};

}  // namespace

std::unique_ptr<NavdataStore> make_sqlite_navdata_store(sqlite::Pool& pool) {
  return std::make_unique<SqliteNavdataStore>(pool);
}

}  // namespace crewdesk::store
