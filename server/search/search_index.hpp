// The in-memory search over one data set: ranked text search and nearest-first position search.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "navdata/dataset.hpp"
#include "navdata/geo.hpp"
#include "search/ngram_index.hpp"
#include "search/text_rank.hpp"

namespace crewdesk::store {
struct NavdataSnapshot;
}

namespace crewdesk::search {

/// Turns records into the JSON text that answers carry. An index built with renderers keeps
/// every record's text, so that answers are assembled without serialising records again.
struct RecordRenderers {
  std::function<std::string(const navdata::StoredAirport&)> airport;
  std::function<std::string(const navdata::StoredVhf&)> vor;
  std::function<std::string(const navdata::StoredNdb&)> ndb;
  std::function<std::string(const navdata::StoredAirwayPoint&)> airway;
  std::function<std::string(const navdata::StoredWaypoint&)> waypoint;
};

/// A page of one result list.
template <class T>
struct Page {
  std::vector<const T*> items;
  std::vector<const std::string*> texts;  ///< the items' JSON texts, when the index has renderers
  std::size_t total = 0;                  ///< matches before paging
};

/// The five lists of a text search.
struct TextResults {
  Page<navdata::StoredAirport> airports;
  Page<navdata::StoredVhf> vors;
  Page<navdata::StoredNdb> ndbs;
  Page<navdata::StoredAirwayPoint> airways;  ///< the first point of each matching route
  Page<navdata::StoredWaypoint> waypoints;
};

/// One record found around a position, with its distance.
template <class T>
struct Near {
  const T* item = nullptr;
  double distance_nm = 0;
  const std::string* text = nullptr;  ///< the item's JSON text, when the index has renderers
};

/// The five lists of a position search, nearest first.
struct NearResults {
  std::vector<Near<navdata::StoredAirport>> airports;
  std::vector<Near<navdata::StoredVhf>> vors;
  std::vector<Near<navdata::StoredNdb>> ndbs;
  std::vector<Near<navdata::StoredAirwayPoint>> airways;  ///< the nearest point of each route
  std::vector<Near<navdata::StoredWaypoint>> waypoints;
};

/// Search indexes over one data set; immutable once built, shared between threads.
class SearchIndex {
 public:
  /// Builds the indexes (takes the records over); with `renderers`, also every record's text.
  explicit SearchIndex(store::NavdataSnapshot&& snapshot,
                       const RecordRenderers* renderers = nullptr);
  ~SearchIndex();
  SearchIndex(const SearchIndex&) = delete;
  SearchIndex& operator=(const SearchIndex&) = delete;

  /// The data set these indexes were built from (0: none).
  std::int64_t dataset_id() const { return dataset_id_; }
  /// The version of the airport facts joined in (0: none).
  std::int64_t enrichment_version() const { return enrichment_version_; }

  /// Ranked text search. `q` is normalised; lists other than airports only when `all_types`.
  /// Each list is paged on its own: `offset` matches skipped, at most `limit` returned.
  TextResults text(std::string_view q, bool all_types, std::size_t offset, std::size_t limit) const;

  /// Everything within `range_nm` of `center`, nearest first, at most `limit` per list.
  NearResults near(navdata::LatLon center, double range_nm, std::size_t limit) const;

  /// The airport with this record id; null when there is none.
  const navdata::StoredAirport* airport_by_id(std::int64_t id) const;
  /// The airport with this identifier, else the one with the lowest id that has this ICAO
  /// code (as the store answers); null when there is none.
  const navdata::StoredAirport* airport_by_ident(std::string_view ident) const;

 private:
  struct Impl;
  std::int64_t dataset_id_ = 0;
  std::int64_t enrichment_version_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace crewdesk::search
