// The airway network of one navigation data set as a graph: fixes joined by airway segments,
// each segment with the levels it serves and the direction it may be flown. Built once per
// data set and shared read-only between the planning threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "navdata/dataset.hpp"
#include "navdata/geo.hpp"

namespace crewdesk::store {
class NavdataStore;
}

namespace crewdesk::dispatch {

/// The airway levels a segment serves, as bits.
enum AirwayLevelBits : std::uint8_t {
  kLowAirway = 1,
  kHighAirway = 2,
};

/// One fix of the network: a waypoint or navaid that some airway passes.
struct GraphFix {
  std::string ident;
  std::string region;  ///< empty when the data names none
  std::string kind;    ///< "fix", "ndb", "vhf", or empty
  navdata::LatLon pos;
};

/// One flyable direction of an airway segment.
struct GraphEdge {
  std::uint32_t to = 0;      ///< the fix it leads to
  std::uint32_t airway = 0;  ///< index into AirwayGraph::airway_name
  double length_nm = 0;      ///< great-circle length
  std::uint8_t levels = 0;   ///< AirwayLevelBits
};

/// The graph of one data set. Fixes are told apart by identifier and position, since one
/// identifier names different fixes around the world.
class AirwayGraph {
 public:
  /// Builds the graph from airway points in route and sequence order (as the store gives
  /// them): consecutive points of one route part are a segment; a point's level and one-way
  /// restriction describe the segment that leaves it.
  static std::shared_ptr<const AirwayGraph> build(
      const std::vector<navdata::StoredAirwayPoint>& points, std::int64_t dataset_id);

  /// The data set the graph was built from (0: none).
  std::int64_t dataset_id() const { return dataset_id_; }
  /// Every fix; a fix's index is its id in the graph.
  const std::vector<GraphFix>& fixes() const { return fixes_; }
  /// The segments that may be flown away from `fix`.
  std::span<const GraphEdge> edges_from(std::uint32_t fix) const;
  /// The name of an airway ("A470").
  const std::string& airway_name(std::uint32_t airway) const { return airways_[airway]; }
  /// Flyable directed segments in all.
  std::size_t edge_count() const { return edges_.size(); }
  /// Fixes within `max_nm` (and not nearer than `min_nm`) of `center` that have a segment
  /// of one of `levels`, nearest first.
  std::vector<std::uint32_t> fixes_within(navdata::LatLon center, double min_nm, double max_nm,
                                          std::uint8_t levels) const;

 private:
  std::int64_t dataset_id_ = 0;
  std::vector<GraphFix> fixes_;
  std::vector<std::string> airways_;
  std::vector<std::uint32_t> first_edge_;  ///< per fix, into edges_; one more at the end
  std::vector<GraphEdge> edges_;
  std::vector<std::uint8_t> fix_levels_;  ///< per fix: levels of every segment touching it
};

/// The graph of the served data set, rebuilt on first use after the data set changed; the
/// previous graph stays valid for whoever still holds it.
class AirwayGraphSource {
 public:
  explicit AirwayGraphSource(store::NavdataStore& store) : store_(store) {}

  /// The graph of the data set served now (reads the store only when it changed).
  std::shared_ptr<const AirwayGraph> current();

 private:
  store::NavdataStore& store_;
  std::mutex mutex_;
  std::shared_ptr<const AirwayGraph> graph_;
};

}  // namespace crewdesk::dispatch
