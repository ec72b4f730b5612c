// The navigation data queries: the served data set and its records, and the writer that
// imports a new data set next to it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "navdata/dataset.hpp"
#include "store/airport_enrichment_store.hpp"

namespace crewdesk::store {

/// Everything the search indexes are built from: the whole served data set.
struct NavdataSnapshot {
  std::int64_t dataset_id = 0;          ///< 0 when no data set has been imported
  std::int64_t enrichment_version = 0;  ///< of the airport facts joined in; 0 without them
  std::vector<navdata::StoredAirport> airports;
  std::vector<navdata::StoredVhf> vhf;
  std::vector<navdata::StoredNdb> ndbs;
  std::vector<navdata::StoredWaypoint> waypoints;
  std::vector<navdata::StoredAirwayPoint> airway_points;  ///< by route, then seqno
};

/// Read access to the served navigation data set. Identifiers are compared trimmed and
/// upper-cased; callers pass them normalised.
class NavdataStore {
 public:
  virtual ~NavdataStore() = default;

  /// The served data set, or nullopt before the first import.
  virtual std::optional<navdata::DatasetInfo> current_dataset() = 0;
  /// Id of the served data set, 0 before the first import (cheap; polled for changes).
  virtual std::int64_t current_dataset_id() = 0;
  /// Version of the airport facts joined into the airports, 0 before their first import
  /// (cheap; polled for changes).
  virtual std::int64_t enrichment_version() = 0;
  /// What the stored airport facts are, or nullopt before their first import.
  virtual std::optional<AirportEnrichmentInfo> airport_enrichment() = 0;

  /// Airports are read with the airport facts joined in (fill_airport_gaps).
  virtual std::optional<navdata::StoredAirport> airport_by_id(std::int64_t id) = 0;
  /// By airport identifier, else by ICAO code.
  virtual std::optional<navdata::StoredAirport> airport_by_ident(std::string_view ident) = 0;
  virtual std::vector<navdata::StoredRunway> runways(std::int64_t airport_id) = 0;
  virtual std::vector<navdata::StoredHelipad> helipads(std::int64_t airport_id) = 0;
  virtual std::vector<navdata::StoredFrequency> frequencies(std::int64_t airport_id) = 0;
  virtual std::optional<navdata::StoredLayout> layout(std::int64_t airport_id) = 0;

  virtual std::optional<navdata::StoredVhf> vhf_by_id(std::int64_t id) = 0;
  virtual std::vector<navdata::StoredVhf> vhf_by_ident(std::string_view ident) = 0;
  virtual std::optional<navdata::StoredNdb> ndb_by_id(std::int64_t id) = 0;
  virtual std::vector<navdata::StoredNdb> ndbs_by_ident(std::string_view ident) = 0;
  virtual std::optional<navdata::StoredIls> ils_by_id(std::int64_t id) = 0;
  virtual std::vector<navdata::StoredIls> ils_by_ident(std::string_view ident) = 0;
  virtual std::vector<navdata::StoredIls> ils_by_airport(std::string_view airport_ident) = 0;
  virtual std::optional<navdata::StoredWaypoint> waypoint_by_id(std::int64_t id) = 0;
  virtual std::vector<navdata::StoredWaypoint> waypoints_by_ident(std::string_view ident) = 0;
  virtual std::optional<navdata::StoredAirwayPoint> airway_point_by_id(std::int64_t id) = 0;
  /// Every point of the routes with this identifier, in order.
  virtual std::vector<navdata::StoredAirwayPoint> airway_by_ident(std::string_view ident) = 0;

  /// The whole served data set for the in-memory search indexes.
  virtual NavdataSnapshot snapshot() = 0;

  /// A writer for a new data set. Only one import runs at a time: the writer holds a lock
  /// beside the database until it is destroyed; a second writer fails with a clear message.
  virtual std::unique_ptr<navdata::DatasetWriter> writer() = 0;
};

}  // namespace crewdesk::store

namespace crewdesk::sqlite {
class Pool;
}

namespace crewdesk::store {

/// Rows of a data set that one transaction removes at most: small enough that other writers
/// wait milliseconds, not seconds, while an old set goes.
inline constexpr std::size_t kNavdataRowsPerDelete = 2000;

/// A committed transaction of an import: after each one, the write lock is free.
enum class ImportStep {
  batch_written,     ///< a batch of the new set's rows
  switched,          ///< the new set became the served one
  old_rows_removed,  ///< a step of removing an old or unfinished set
  statistics,        ///< the statistics of one table
};

/// Called after each committed step of an import (tests watch the write lock with it).
using ImportStepHook = std::function<void(ImportStep)>;

/// The SQLite navigation data store over the pool of the main store (whose migrations include
/// the navigation data's). The import lock is a file beside the database; imports call `hook`
/// after each step.
std::unique_ptr<NavdataStore> make_sqlite_navdata_store(sqlite::Pool& pool,
                                                        ImportStepHook hook = {});

/// Removes what imports that died left behind (unfinished and retired data sets), in the same
/// small steps as an import, until none is left, an import runs (it removes them itself) or
/// `stop` is requested; answers the steps taken. For a thread at the server's start: a failure
/// is logged, never thrown.
std::size_t remove_navdata_leftovers(sqlite::Pool& pool, const std::stop_token& stop) noexcept;

}  // namespace crewdesk::store
