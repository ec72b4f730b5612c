#include "dispatch/route_plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <queue>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace crewdesk::dispatch {
namespace {

constexpr std::uint32_t kDirectLeg = std::numeric_limits<std::uint32_t>::max();
constexpr double kUnreached = std::numeric_limits<double>::infinity();
/// How much dearer a segment of an accepted route becomes when alternatives are sought by
/// penalising: enough to push the search onto other airways, not so much that it leaves the
/// sensible corridor.
constexpr double kPenaltyFactor = 3.0;
/// Rounds of the penalising search per route still missing.
constexpr int kPenaltyRoundsPerRoute = 3;
/// Points of a leg (besides its ends) checked against another route's corridor.
constexpr int kLegSamples = 4;

// One step of a path; airport legs are kDirectLeg.
struct Arc {
  std::uint32_t from = 0, to = 0, airway = kDirectLeg;
  double length = 0;
};
using Path = std::vector<Arc>;

std::uint64_t arc_key(const Arc& a) {
  return (static_cast<std::uint64_t>(a.from) << 32) | a.to;
}

double path_length(const Path& p) {
  double sum = 0;
  for (const Arc& a : p) sum += a.length;
  return sum;
}

bool uses_airway(const Path& p) {
  return std::any_of(p.begin(), p.end(), [](const Arc& a) { return a.airway != kDirectLeg; });
}

double course_gap_deg(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

// The fixes an airport is joined to: the nearest of those towards the other airport.
std::vector<std::pair<std::uint32_t, double>> end_fixes(const AirwayGraph& g, navdata::LatLon at,
                                                        navdata::LatLon other,
                                                        std::uint8_t levels) {
  const double reach = std::min(kMaxEndLegNm, kMaxEndLegShare * navdata::distance_nm(at, other));
  auto near = g.fixes_within(at, kMinEndLegNm, reach, levels);
  if (near.empty()) near = g.fixes_within(at, 0, reach, levels);
  const double towards = navdata::initial_course_deg(at, other);
  std::vector<std::uint32_t> chosen;
  for (std::uint32_t f : near) {
    if (chosen.size() == kEndFixes) break;
    if (course_gap_deg(navdata::initial_course_deg(at, g.fixes()[f].pos), towards) <= 90)
      chosen.push_back(f);
  }
  if (chosen.empty())
    chosen.assign(near.begin(),
                  near.begin() + static_cast<std::ptrdiff_t>(std::min(near.size(), kEndFixes)));
  std::vector<std::pair<std::uint32_t, double>> out;
  out.reserve(chosen.size());
  for (std::uint32_t f : chosen) out.emplace_back(f, navdata::distance_nm(at, g.fixes()[f].pos));
  return out;
}

// The graph of one plan: the airway graph at one set of levels, with the two airports added
// as nodes (source and target) joined to their end fixes.
class Network {
 public:
  Network(const AirwayGraph& g, const RouteRequest& r, std::uint8_t levels)
      : g_(g), request_(r), levels_(levels), n_(static_cast<std::uint32_t>(g.fixes().size())) {
    entries_ = end_fixes(g, r.departure.pos, r.destination.pos, levels);
    for (auto [fix, d] : end_fixes(g, r.destination.pos, r.departure.pos, levels)) exits_[fix] = d;
  }

  std::uint32_t source() const { return n_; }
  std::uint32_t target() const { return n_ + 1; }
  std::uint32_t size() const { return n_ + 2; }
  const AirwayGraph& graph() const { return g_; }

  navdata::LatLon pos(std::uint32_t node) const {
    if (node == source()) return request_.departure.pos;
    if (node == target()) return request_.destination.pos;
    return g_.fixes()[node].pos;
  }

  // Never more than the length still to fly: every way on ends at the destination.
  double remaining(std::uint32_t node) const {
    return node == target() ? 0 : navdata::distance_nm(pos(node), request_.destination.pos);
  }

  template <class Visit>
  void for_each_arc(std::uint32_t node, Visit visit) const {
    if (node == target()) return;
    if (node == source()) {
      for (auto [fix, d] : entries_) visit(Arc{node, fix, kDirectLeg, d});
      return;
    }
    for (const GraphEdge& e : g_.edges_from(node))
      if ((e.levels & levels_) != 0) visit(Arc{node, e.to, e.airway, e.length_nm});
    if (auto it = exits_.find(node); it != exits_.end())
      visit(Arc{node, target(), kDirectLeg, it->second});
  }

 private:
  const AirwayGraph& g_;
  const RouteRequest& request_;
  std::uint8_t levels_;
  std::uint32_t n_;
  std::vector<std::pair<std::uint32_t, double>> entries_;
  std::unordered_map<std::uint32_t, double> exits_;
};

// What one search may not use, and what it pays more for.
struct SearchLimits {
  const std::unordered_set<std::uint32_t>* blocked_nodes = nullptr;
  const std::unordered_set<std::uint64_t>* blocked_arcs = nullptr;
  const std::unordered_set<std::uint64_t>* penalised_arcs = nullptr;
};

// A* from a node to the destination; its arrays are kept between searches and only the
// entries a search touched are reset.
class Search {
 public:
  explicit Search(const Network& net)
      : net_(net), cost_(net.size(), kUnreached), via_(net.size()), done_(net.size(), 0) {}

  std::optional<Path> run(std::uint32_t start, const SearchLimits& limits) {
    reset();
    using Entry = std::pair<double, std::uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    touch(start);
    cost_[start] = 0;
    open.emplace(net_.remaining(start), start);
    const std::uint32_t goal = net_.target();
    while (!open.empty()) {
      const std::uint32_t u = open.top().second;
      open.pop();
      if (done_[u]) continue;
      done_[u] = 1;
      ++settled_;
      if (u == goal) break;
      net_.for_each_arc(u, [&](const Arc& a) {
        if (done_[a.to]) return;
        if (limits.blocked_nodes && limits.blocked_nodes->contains(a.to)) return;
        const std::uint64_t key = arc_key(a);
        if (limits.blocked_arcs && limits.blocked_arcs->contains(key)) return;
        double w = a.length;
        if (limits.penalised_arcs && limits.penalised_arcs->contains(key)) w *= kPenaltyFactor;
        const double c = cost_[u] + w;
        if (c >= cost_[a.to]) return;
        touch(a.to);
        cost_[a.to] = c;
        via_[a.to] = a;
        open.emplace(c + net_.remaining(a.to), a.to);
      });
    }
    if (cost_[goal] == kUnreached) return std::nullopt;
    Path path;
    for (std::uint32_t v = goal; v != start; v = via_[v].from) path.push_back(via_[v]);
    std::reverse(path.begin(), path.end());
    return path;
  }

  /// Nodes settled by every search so far: the plan's work.
  std::size_t settled() const { return settled_; }

 private:
  void touch(std::uint32_t v) {
    if (cost_[v] == kUnreached && !done_[v]) touched_.push_back(v);
  }
  void reset() {
    for (std::uint32_t v : touched_) {
      cost_[v] = kUnreached;
      done_[v] = 0;
    }
    touched_.clear();
  }

  const Network& net_;
  std::vector<double> cost_;
  std::vector<Arc> via_;
  std::vector<std::uint8_t> done_;
  std::vector<std::uint32_t> touched_;
  std::size_t settled_ = 0;
};

// Distance from `p` to the leg a-b, NM, on a plane around `p` (legs are short against the
// earth, and only nearness within a few miles matters).
double distance_to_leg_nm(navdata::LatLon p, navdata::LatLon a, navdata::LatLon b) {
  const double scale = std::cos(p.lat * std::numbers::pi / 180.0) * 60.0;
  auto east = [&](double lon) { return std::remainder(lon - p.lon, 360.0) * scale; };
  const double ax = east(a.lon), ay = (a.lat - p.lat) * 60.0;
  const double bx = east(b.lon), by = (b.lat - p.lat) * 60.0;
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(ax + t * dx, ay + t * dy);
}

// The part of `p`'s length that runs along `other`: legs whose ends and inner points all lie
// within kSharedCorridorNm of it. Comparing places rather than segments also catches a route
// that joins the same airway one fix later.
double shared_share(const Network& net, const Path& p, const Path& other) {
  std::vector<navdata::LatLon> line{net.pos(other.front().from)};
  for (const Arc& a : other) line.push_back(net.pos(a.to));
  auto near_line = [&](navdata::LatLon q) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
      if (distance_to_leg_nm(q, line[i], line[i + 1]) <= kSharedCorridorNm) return true;
    return false;
  };
  double shared = 0;
  for (const Arc& a : p) {
    const navdata::LatLon from = net.pos(a.from), to = net.pos(a.to);
    bool along = true;
    for (int k = 0; k <= kLegSamples && along; ++k) {
      const double f = static_cast<double>(k) / kLegSamples;
      along = near_line({from.lat + (to.lat - from.lat) * f,
                         from.lon + std::remainder(to.lon - from.lon, 360.0) * f});
    }
    if (along) shared += a.length;
  }
  const double total = path_length(p);
  return total > 0 ? shared / total : 1;
}

// Accepts airway routes that are not too long and differ from the accepted ones.
class Acceptor {
 public:
  Acceptor(const Network& net, double great_circle_nm, int wanted)
      : net_(net), max_length_(great_circle_nm * kMaxDetourRatio), wanted_(wanted) {}

  bool too_long(const Path& p) const { return path_length(p) > max_length_; }
  bool full() const { return static_cast<int>(accepted_.size()) >= wanted_; }
  const std::vector<Path>& accepted() const { return accepted_; }

  void offer(const Path& p) {
    if (full() || too_long(p) || !uses_airway(p)) return;
    for (const Path& a : accepted_)
      if (shared_share(net_, p, a) > kMaxSharedShare) return;
    accepted_.push_back(p);
  }

 private:
  const Network& net_;
  double max_length_;
  int wanted_;
  std::vector<Path> accepted_;
};

std::vector<std::uint32_t> signature(const Path& p) {
  std::vector<std::uint32_t> s;
  for (const Arc& a : p) {
    s.push_back(a.to);
    s.push_back(a.airway);
  }
  return s;
}

// Yen's k-shortest simple paths, each offered in increasing length, until enough are
// accepted, none is left or the search budget is spent; then, if routes are still missing,
// searches that penalise the accepted routes' segments.
std::vector<Path> candidate_paths(const Network& net, double great_circle_nm, int wanted) {
  Search search(net);
  Acceptor acceptor(net, great_circle_nm, wanted);
  auto first = search.run(net.source(), {});
  if (!first) return {};
  std::vector<Path> shortest{*first};
  acceptor.offer(*first);
  auto longer = [](const Path& a, const Path& b) { return path_length(a) > path_length(b); };
  std::vector<Path> pending;  // a heap, shortest on top
  std::set<std::vector<std::uint32_t>> seen{signature(*first)};
  int searches = 0;
  bool budget_spent = false;
  while (!acceptor.full() && !acceptor.too_long(shortest.back())) {
    const Path prev = shortest.back();
    std::unordered_set<std::uint32_t> root_nodes;
    for (std::size_t i = 0; i < prev.size(); ++i) {
      if (searches >= kMaxSpurSearches || search.settled() >= kMaxSettledFixes) {
        budget_spent = true;
        break;
      }
      std::unordered_set<std::uint64_t> blocked_arcs;
      for (const Path& p : shortest)
        if (p.size() > i && std::equal(prev.begin(), prev.begin() + static_cast<long>(i), p.begin(),
                                       [](const Arc& a, const Arc& b) {
                                         return a.to == b.to && a.airway == b.airway;
                                       }))
          blocked_arcs.insert(arc_key(p[i]));
      ++searches;
      auto spur = search.run(prev[i].from, {&root_nodes, &blocked_arcs, nullptr});
      root_nodes.insert(prev[i].from);
      if (!spur) continue;
      Path candidate(prev.begin(), prev.begin() + static_cast<long>(i));
      candidate.insert(candidate.end(), spur->begin(), spur->end());
      if (!seen.insert(signature(candidate)).second) continue;
      pending.push_back(std::move(candidate));
      std::push_heap(pending.begin(), pending.end(), longer);
    }
    if (budget_spent || pending.empty()) break;
    std::pop_heap(pending.begin(), pending.end(), longer);
    shortest.push_back(std::move(pending.back()));
    pending.pop_back();
    acceptor.offer(shortest.back());
  }
  if (budget_spent && !acceptor.full()) {
    std::unordered_set<std::uint64_t> penalised;
    for (const Path& p : acceptor.accepted())
      for (const Arc& a : p) penalised.insert(arc_key(a));
    const int rounds = kPenaltyRoundsPerRoute * wanted;
    for (int r = 0; r < rounds && !acceptor.full(); ++r) {
      auto p = search.run(net.source(), {nullptr, nullptr, &penalised});
      if (!p) break;
      for (const Arc& a : *p) penalised.insert(arc_key(a));
      acceptor.offer(*p);
    }
  }
  // The penalised searches may find a route shorter than one Yen's enumeration offered.
  std::vector<Path> out = acceptor.accepted();
  std::stable_sort(out.begin(), out.end(),
                   [](const Path& a, const Path& b) { return path_length(a) < path_length(b); });
  return out;
}

RouteCandidate to_candidate(const Network& net, const RouteRequest& r, const Path& path,
                            std::string level) {
  const AirwayGraph& g = net.graph();
  RouteCandidate c;
  c.level = std::move(level);
  c.distance_nm = path_length(path);
  c.points.push_back(RoutePoint{r.departure.ident, "", r.departure.pos});
  std::string text = r.departure.ident;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Arc& a = path[i];
    const bool last = a.to == net.target();
    const std::string& ident = last ? r.destination.ident : g.fixes()[a.to].ident;
    const std::string via = a.airway == kDirectLeg ? "DCT" : g.airway_name(a.airway);
    c.points.push_back(RoutePoint{ident, via, net.pos(a.to)});
    // An airway is written once, with the fix where the route leaves it.
    const bool stays = i + 1 < path.size() && path[i + 1].airway == a.airway;
    if (!stays) text.append(" ").append(via).append(" ").append(ident);
  }
  c.route_string = std::move(text);
  return c;
}

RouteCandidate direct_route(const RouteRequest& r) {
  RouteCandidate c;
  c.direct = true;
  c.distance_nm = navdata::distance_nm(r.departure.pos, r.destination.pos);
  c.route_string = r.departure.ident + " DCT " + r.destination.ident;
  c.points = {RoutePoint{r.departure.ident, "", r.departure.pos},
              RoutePoint{r.destination.ident, "DCT", r.destination.pos}};
  return c;
}

}  // namespace

std::vector<RouteCandidate> plan_routes(const AirwayGraph& graph, const RouteRequest& request) {
  const double great_circle = navdata::distance_nm(request.departure.pos, request.destination.pos);
  const int wanted = std::clamp(request.max_routes, 1, kMaxRoutes);
  std::vector<std::pair<std::uint8_t, std::string>> tries;
  switch (request.level) {
    case RouteLevel::high:
      tries = {{kHighAirway, "HIGH"}};
      break;
    case RouteLevel::low:
      tries = {{kLowAirway, "LOW"}};
      break;
    case RouteLevel::automatic:
      if (great_circle > kAutoHighAboveNm)
        tries = {{kHighAirway, "HIGH"}, {kHighAirway | kLowAirway, "ANY"}};
      else
        tries = {{kLowAirway, "LOW"}, {kHighAirway | kLowAirway, "ANY"}};
      break;
  }
  for (const auto& [levels, name] : tries) {
    const Network net(graph, request, levels);
    const auto paths = candidate_paths(net, great_circle, wanted);
    if (paths.empty()) continue;
    std::vector<RouteCandidate> out;
    out.reserve(paths.size());
    for (const Path& p : paths) out.push_back(to_candidate(net, request, p, name));
    return out;
  }
  return {direct_route(request)};
}

}  // namespace crewdesk::dispatch
