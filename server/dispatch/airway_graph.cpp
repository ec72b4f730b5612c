/*
 * Turns a data set's ordered airway points into a directed graph and answers which segments leave
 * a fix and which fixes lie near a position. The build gives each distinct fix an index, makes
 * edges from neighbouring points, then packs them sorted by start fix behind an offset table. The
 * finished graph is shared as const, while the source's mutex guards which graph is current.
 */
#include "dispatch/airway_graph.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "store/navdata_store.hpp"

namespace crewdesk::dispatch {
namespace {

// Positions are rounded to five decimals, about a metre of latitude, so points of one name that
// print alike become one fix.
std::string fix_key(const navdata::StoredAirwayPoint& p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "|%.5f|%.5f", p.lat, p.lon);
  return p.waypoint_identifier + buf;
}

// A missing, empty or unrecognised level counts as both, which keeps the segment usable at either.
std::uint8_t level_bits(const std::optional<std::string>& level) {
  if (!level || level->empty()) return kLowAirway | kHighAirway;
  switch ((*level)[0]) {
    case 'H':
      return kHighAirway;
    case 'L':
      return kLowAirway;
    default:
      return kLowAirway | kHighAirway;
  }
}

struct RawEdge {
  std::uint32_t from, to, airway;
  double length_nm;
  std::uint8_t levels;
};

}  // namespace

std::shared_ptr<const AirwayGraph> AirwayGraph::build(
    const std::vector<navdata::StoredAirwayPoint>& points, std::int64_t dataset_id) {
  auto graph = std::make_shared<AirwayGraph>();
  AirwayGraph& g = *graph;
  g.dataset_id_ = dataset_id;
  std::unordered_map<std::string, std::uint32_t> fix_ids;
  std::unordered_map<std::string, std::uint32_t> airway_ids;
  std::vector<std::uint32_t> point_fix(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& p = points[i];
    auto [it, added] = fix_ids.try_emplace(fix_key(p), static_cast<std::uint32_t>(g.fixes_.size()));
    if (added)
      g.fixes_.push_back(GraphFix{p.waypoint_identifier,
                                  p.waypoint_region.value_or(""),
                                  p.waypoint_kind.value_or(""),
                                  {p.lat, p.lon}});
    point_fix[i] = it->second;
  }
  std::vector<RawEdge> raw;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const auto& a = points[i];
    const auto& b = points[i + 1];
    if (a.route_identifier != b.route_identifier || a.part != b.part) continue;
    const std::uint32_t from = point_fix[i];
    const std::uint32_t to = point_fix[i + 1];
    // Two neighbours with the same key would give an edge from a fix to itself.
    if (from == to) continue;
    auto [it, added] =
        airway_ids.try_emplace(a.route_identifier, static_cast<std::uint32_t>(g.airways_.size()));
    if (added) g.airways_.push_back(a.route_identifier);
    const double length = navdata::distance_nm({a.lat, a.lon}, {b.lat, b.lon});
    const std::uint8_t levels = level_bits(a.flightlevel);
    const std::string restriction = a.direction_restriction.value_or("");
    // "F" keeps only the edge in data order and "B" only the reverse; any other value, or none,
    // adds both.
    if (restriction != "B") raw.push_back(RawEdge{from, to, it->second, length, levels});
    if (restriction != "F") raw.push_back(RawEdge{to, from, it->second, length, levels});
  }
  // The offsets below work only if the edges of one start fix lie together.
  std::sort(raw.begin(), raw.end(), [](const RawEdge& x, const RawEdge& y) {
    return std::tie(x.from, x.to, x.airway) < std::tie(y.from, y.to, y.airway);
  });
  g.first_edge_.assign(g.fixes_.size() + 1, 0);
  g.fix_levels_.assign(g.fixes_.size(), 0);
  g.edges_.reserve(raw.size());
  for (const RawEdge& e : raw) {
    ++g.first_edge_[e.from + 1];
    g.edges_.push_back(GraphEdge{e.to, e.airway, e.length_nm, e.levels});
    g.fix_levels_[e.from] |= e.levels;
    g.fix_levels_[e.to] |= e.levels;
  }
  // Running sums turn counts into offsets: three fixes with 2, 0 and 1 edges give 0,2,0,1, then
  // 0,2,2,3, so the middle fix gets an empty range.
  for (std::size_t i = 1; i < g.first_edge_.size(); ++i) g.first_edge_[i] += g.first_edge_[i - 1];
  return graph;
}

// `fix` must be a valid index, as it is not checked. The span points into this graph, so the
// caller must keep the graph alive.
std::span<const GraphEdge> AirwayGraph::edges_from(std::uint32_t fix) const {
  return {edges_.data() + first_edge_[fix], edges_.data() + first_edge_[fix + 1]};
}

std::vector<std::uint32_t> AirwayGraph::fixes_within(navdata::LatLon center, double min_nm,
                                                     double max_nm, std::uint8_t levels) const {
  std::vector<std::pair<double, std::uint32_t>> found;
  // A degree of latitude is 60 NM: a cheap box test spares most of the great-circle sums.
  const double lat_span = max_nm / 60.0;
  for (std::uint32_t i = 0; i < fixes_.size(); ++i) {
    // A fix that ended up with no segment has no level bits and is skipped here.
    if ((fix_levels_[i] & levels) == 0) continue;
    if (std::abs(fixes_[i].pos.lat - center.lat) > lat_span) continue;
    const double d = navdata::distance_nm(center, fixes_[i].pos);
    if (d >= min_nm && d <= max_nm) found.emplace_back(d, i);
  }
  // Equal distances fall back to the lower fix index, so the order is repeatable.
  std::sort(found.begin(), found.end());
  std::vector<std::uint32_t> out;
  out.reserve(found.size());
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

std::shared_ptr<const AirwayGraph> AirwayGraphSource::current() {
  const std::int64_t served = store_.current_dataset_id();
  std::lock_guard lock(mutex_);
  if (!graph_ || graph_->dataset_id() != served) {
    store::NavdataSnapshot snapshot = store_.snapshot();
    // Built under the lock, so callers arriving meanwhile wait rather than build their own. The id
    // comes from the snapshot, since the served data set may have changed after `served` was read.
    graph_ = AirwayGraph::build(snapshot.airway_points, snapshot.dataset_id);
  }
  return graph_;
}

}  // namespace crewdesk::dispatch
