/*
 * Treats each airway as a graph whose nodes are fixes and whose edges are segments, and walks it
 * until no edge is left. Segments are first grouped by airway name, then each walk yields one
 * part, and the fixes and legs of that walk become stored points. The working data points into the
 * caller's segments, while the returned points hold their own values.
 */
#include "navdata/airway_chain.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "navdata/geo.hpp"

namespace crewdesk::navdata {
namespace {

// Nodes are told apart by identifier and position: one identifier names different fixes
// around the world.
std::string node_key(const AirwayFix& f) {
  // The position must be set before this is called. Five decimals are about a metre of latitude,
  // so smaller differences between two listings of a fix still give one node.
  char buf[64];
  std::snprintf(buf, sizeof buf, "|%.5f|%.5f", f.pos->lat, f.pos->lon);
  return f.ident + buf;
}

// Each airway gets its own Edge for a shared segment, so using it up in one airway leaves it free
// in the others.
struct Edge {
  const AirwaySegment* seg;
  std::string a, b;  // node keys of seg->from and seg->to
  bool used = false;
};

std::string kind_name(int kind) {
  switch (kind) {
    case kAirwayFixWaypoint:
      return "fix";
    case kAirwayFixNdb:
      return "ndb";
    case kAirwayFixVhf:
      return "vhf";
    default:
      return {};
  }
}

}  // namespace

std::vector<StoredAirwayPoint> chain_airways(const std::vector<AirwaySegment>& segments) {
  // Route name -> its edges, in file order, duplicates dropped.
  std::map<std::string, std::vector<Edge>> routes;
  std::map<std::string, std::set<std::pair<std::string, std::string>>> seen;
  for (const AirwaySegment& s : segments) {
    if (!s.from.pos || !s.to.pos) continue;
    const std::string a = node_key(s.from);
    const std::string b = node_key(s.to);
    // A segment from a node to itself would enter that node's adjacency list twice and add a leg
    // of no length.
    if (a == b) continue;
    for (const std::string& name : s.names) {
      auto& pairs = seen[name];
      // minmax puts the two keys in a fixed order, so A-B and B-A count as the same pair. The
      // first listing wins, along with its limits and direction.
      if (!pairs.insert(std::minmax(a, b)).second) continue;
      routes[name].push_back(Edge{&s, a, b});
    }
  }

  std::vector<StoredAirwayPoint> out;
  for (auto& [name, edges] : routes) {
    std::map<std::string, std::vector<size_t>> adjacency;  // ordered: deterministic starts
    for (size_t i = 0; i < edges.size(); ++i) {
      adjacency[edges[i].a].push_back(i);
      adjacency[edges[i].b].push_back(i);
    }
    auto unused_degree = [&adjacency, &edges = edges](const std::string& node) {
      size_t n = 0;
      for (size_t e : adjacency[node]) n += !edges[e].used;
      return n;
    };
    int seqno = 0;
    int part = 0;
    size_t remaining = edges.size();
    // While edges remain, some node has an unused one, so each pass uses at least one edge and the
    // loop ends.
    while (remaining > 0) {
      // Start at a loose end when there is one, so that a simple route is one walk end to end.
      std::string start;
      for (const auto& [node, list] : adjacency) {
        const size_t d = unused_degree(node);
        if (d == 1) {
          start = node;
          break;
        }
        // This fallback serves closed rings, which have no loose end: the first node in key order
        // that still has an unused edge.
        if (d > 0 && start.empty()) start = node;
      }
      // Walk: each step takes the first unused edge at the current node.
      std::vector<const AirwayFix*> fixes;
      std::vector<const Edge*> legs;
      std::vector<bool> forward;
      std::string cur = start;
      // The walk stops at a node with no unused edge, and branches wait for a later pass. With
      // A-B, B-C and B-D listed in that order and keys sorted alike, the parts are A, B, C (seqno
      // 10 to 30) and B, D (40 and 50).
      for (;;) {
        const Edge* next = nullptr;
        for (size_t e : adjacency[cur]) {
          if (!edges[e].used) {
            next = &edges[e];
            edges[e].used = true;
            --remaining;
            break;
          }
        }
        if (next == nullptr) break;
        // Tells whether the leg is walked the way the segment was listed; the next fix and the
        // direction restriction both depend on it.
        const bool fwd = next->a == cur;
        if (fixes.empty()) fixes.push_back(fwd ? &next->seg->from : &next->seg->to);
        fixes.push_back(fwd ? &next->seg->to : &next->seg->from);
        legs.push_back(next);
        forward.push_back(fwd);
        cur = fwd ? next->b : next->a;
      }
      for (size_t i = 0; i < fixes.size(); ++i) {
        StoredAirwayPoint p;
        p.route_identifier = name;
        p.seqno = (seqno += 10);
        p.part = part;
        p.waypoint_identifier = fixes[i]->ident;
        if (!fixes[i]->region.empty()) p.waypoint_region = fixes[i]->region;
        if (const std::string k = kind_name(fixes[i]->kind); !k.empty()) p.waypoint_kind = k;
        p.lat = fixes[i]->pos->lat;
        p.lon = fixes[i]->pos->lon;
        const LatLon here{p.lat, p.lon};
        if (i > 0) {
          const LatLon prev{fixes[i - 1]->pos->lat, fixes[i - 1]->pos->lon};
          // A great circle's course changes along the way, so the arrival course is taken at this
          // point, looking back, and then turned round.
          p.inbound_course = normalize_deg(initial_course_deg(here, prev) + 180.0);
          p.inbound_distance_nm = distance_nm(prev, here);
        }
        // The point carries the leg that leaves it; the last point, the leg that reached it.
        const size_t leg = i < legs.size() ? i : legs.size() - 1;
        const AirwaySegment& s = *legs[leg]->seg;
        p.flightlevel = s.level == 2 ? "H" : "L";
        if (i < legs.size()) {
          const LatLon next{fixes[i + 1]->pos->lat, fixes[i + 1]->pos->lon};
          p.outbound_course = initial_course_deg(here, next);
          p.minimum_altitude_ft = s.base_fl * 100;
          p.maximum_altitude_ft = s.top_fl * 100;
          // The restriction is stored relative to the order of the points, so an 'F' segment
          // walked backwards becomes "B". Other direction values leave the field unset.
          if (s.direction == 'F') p.direction_restriction = forward[leg] ? "F" : "B";
          if (s.direction == 'B') p.direction_restriction = forward[leg] ? "B" : "F";
        }
        out.push_back(std::move(p));
      }
      ++part;
    }
  }
  return out;
}

}  // namespace crewdesk::navdata
