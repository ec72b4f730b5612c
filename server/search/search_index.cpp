#include "search/search_index.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

#include "store/navdata_store.hpp"

namespace crewdesk::search {
namespace {

using navdata::LatLon;

// Grid cells of one degree: a position query touches a handful of them.
constexpr double kCellDeg = 1.0;
constexpr int kLatCells = 180;
constexpr int kLonCells = 360;
// From this latitude on, a circle is searched over every longitude.
constexpr double kPolarLatitude = 89.0;
// Nautical miles per degree of latitude, rounded down so that the searched band is wide enough.
constexpr double kNmPerDegreeLat = 60.0;

struct Key {
  std::string text;
  std::uint32_t doc;
  bool operator<(const Key& o) const { return text != o.text ? text < o.text : doc < o.doc; }
};

// A sorted list of identifiers for exact and prefix matches.
class PrefixIndex {
 public:
  void add(std::string text, std::uint32_t doc) {
    if (!text.empty()) keys_.push_back({std::move(text), doc});
  }
  void finish() { std::sort(keys_.begin(), keys_.end()); }
  template <class Fn>
  void each_prefixed(std::string_view q, Fn fn) const {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), q, [](const Key& k, std::string_view v) {
      return std::string_view(k.text) < v;
    });
    for (; it != keys_.end() && std::string_view(it->text).starts_with(q); ++it) fn(it->doc);
  }

 private:
  std::vector<Key> keys_;
};

// A match packed into one sortable number: tier, sub-rank, then the record's place in the
// identifier order (which breaks ties by identifier); the low bits hold the record.
struct Ranked {
  std::uint64_t key;
  std::uint32_t doc;
  bool operator<(const Ranked& o) const { return key < o.key; }
};

Ranked make_ranked(const Rank& r, std::uint32_t order, std::uint32_t doc) {
  const auto tier = static_cast<std::uint64_t>(r.tier) & 0xF;
  const auto sub = static_cast<std::uint64_t>(std::min(r.sub, 0xFFF)) & 0xFFF;
  return {(tier << 60) | (sub << 48) | (static_cast<std::uint64_t>(order) << 16), doc};
}

// Places of records in the order of their (normalised) identifiers, then by record.
std::vector<std::uint32_t> identifier_order(const std::vector<std::string>& idents) {
  std::vector<std::uint32_t> docs(idents.size());
  for (std::uint32_t i = 0; i < docs.size(); ++i) docs[i] = i;
  std::stable_sort(docs.begin(), docs.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return idents[a] < idents[b]; });
  std::vector<std::uint32_t> order(idents.size());
  for (std::uint32_t i = 0; i < docs.size(); ++i) order[docs[i]] = i;
  return order;
}

// Sorts just enough of `ranked` for a page ending at `end`.
void sort_front(std::vector<Ranked>& ranked, std::size_t end) {
  if (end >= ranked.size()) {
    std::sort(ranked.begin(), ranked.end());
  } else {
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(end),
                      ranked.end());
  }
}

// A list of points (navaids, waypoints, routes) matched on identifier and name.
struct PointList {
  std::vector<std::string> idents;  // normalised
  std::vector<std::string> names;   // normalised
  std::vector<std::uint32_t> order;
  PrefixIndex by_ident;
  NgramIndex by_name;
  bool has_names = false;

  void add(std::string ident, std::string name) {
    const auto doc = static_cast<std::uint32_t>(idents.size());
    by_ident.add(ident, doc);
    if (!name.empty()) {
      by_name.add(doc, name);
      has_names = true;
    }
    idents.push_back(std::move(ident));
    names.push_back(std::move(name));
  }
  void finish() {
    by_ident.finish();
    by_name.finish();
    order = identifier_order(idents);
  }
  std::vector<Ranked> match(std::string_view q, std::size_t end) const {
    std::vector<std::uint32_t> docs;
    by_ident.each_prefixed(q, [&](std::uint32_t d) { docs.push_back(d); });
    if (q.size() >= 3 && has_names) {
      const auto more = by_name.candidates(q);
      docs.insert(docs.end(), more.begin(), more.end());
    }
    std::sort(docs.begin(), docs.end());
    docs.erase(std::unique(docs.begin(), docs.end()), docs.end());
    std::vector<Ranked> out;
    out.reserve(docs.size());
    for (const std::uint32_t d : docs) {
      if (auto r = rank_point(idents[d], names[d], q)) out.push_back(make_ranked(*r, order[d], d));
    }
    sort_front(out, end);
    return out;
  }
};

template <class T>
Page<T> page_of(const std::vector<Ranked>& ranked, const std::vector<T>& records,
                const std::vector<std::string>& texts, const std::vector<std::uint32_t>* map,
                std::size_t offset, std::size_t limit) {
  Page<T> p;
  p.total = ranked.size();
  for (std::size_t i = offset; i < ranked.size() && p.items.size() < limit; ++i) {
    const std::uint32_t doc = ranked[i].doc;
    const std::size_t at = map != nullptr ? (*map)[doc] : doc;
    p.items.push_back(&records[at]);
    if (!texts.empty()) p.texts.push_back(&texts[at]);
  }
  return p;
}

template <class T, class Fn>
std::vector<std::string> render_all(const std::vector<T>& records, const Fn& fn) {
  std::vector<std::string> out;
  if (!fn) return out;
  out.reserve(records.size());
  for (const T& r : records) out.push_back(fn(r));
  return out;
}

const std::string* text_at(const std::vector<std::string>& texts, std::size_t i) {
  return texts.empty() ? nullptr : &texts[i];
}

enum class Kind : std::uint8_t { airport, vor, ndb, airway, waypoint };

struct CellEntry {
  Kind kind;
  std::uint32_t index;
};

int lat_cell(double lat) {
  return std::clamp(static_cast<int>(std::floor((lat + 90.0) / kCellDeg)), 0, kLatCells - 1);
}
int lon_cell(double lon) {
  int c = static_cast<int>(std::floor((lon + 180.0) / kCellDeg));
  return ((c % kLonCells) + kLonCells) % kLonCells;
}

}  // namespace

struct SearchIndex::Impl {
  std::vector<navdata::StoredAirport> airports;
  std::vector<navdata::StoredVhf> vhf;
  std::vector<navdata::StoredNdb> ndbs;
  std::vector<navdata::StoredWaypoint> waypoints;
  std::vector<navdata::StoredAirwayPoint> airway_points;
  std::vector<std::string> airport_texts, vhf_texts, ndb_texts, waypoint_texts, airway_texts;

  std::vector<AirportKeys> airport_keys;
  std::vector<std::uint32_t> airport_order;
  PrefixIndex airport_prefix;
  NgramIndex airport_text;
  PointList vor_list, ndb_list, waypoint_list, route_list;
  std::vector<std::uint32_t> route_first;  // route doc -> index of its first point

  std::unordered_map<int, std::vector<CellEntry>> grid;

  // Airports by record id, identifier and ICAO code; the views point into `airports`, which
  // does not change once built.
  std::unordered_map<std::int64_t, std::uint32_t> airport_by_id;
  std::unordered_map<std::string_view, std::uint32_t> airport_by_ident, airport_by_icao;

  void place(double lat, double lon, Kind kind, std::size_t index) {
    grid[lat_cell(lat) * kLonCells + lon_cell(lon)].push_back(
        {kind, static_cast<std::uint32_t>(index)});
  }
};

SearchIndex::SearchIndex(store::NavdataSnapshot&& snap, const RecordRenderers* renderers)
    : dataset_id_(snap.dataset_id),
      enrichment_version_(snap.enrichment_version),
      impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.airports = std::move(snap.airports);
  m.vhf = std::move(snap.vhf);
  m.ndbs = std::move(snap.ndbs);
  m.waypoints = std::move(snap.waypoints);
  m.airway_points = std::move(snap.airway_points);
  if (renderers != nullptr) {
    m.airport_texts = render_all(m.airports, renderers->airport);
    m.vhf_texts = render_all(m.vhf, renderers->vor);
    m.ndb_texts = render_all(m.ndbs, renderers->ndb);
    m.waypoint_texts = render_all(m.waypoints, renderers->waypoint);
    m.airway_texts = render_all(m.airway_points, renderers->airway);
  }

  m.airport_keys.reserve(m.airports.size());
  for (std::size_t i = 0; i < m.airports.size(); ++i) {
    const auto& a = m.airports[i];
    AirportKeys k{normalize(a.ident),
                  normalize(a.icao_code),
                  normalize(a.iata.value_or("")),
                  normalize(a.faa_code.value_or("")),
                  normalize(a.name),
                  normalize(a.city.value_or("")),
                  keyword_keys(a.keywords)};
    const auto doc = static_cast<std::uint32_t>(i);
    m.airport_prefix.add(k.ident, doc);
    if (k.icao_code != k.ident) m.airport_prefix.add(k.icao_code, doc);
    m.airport_prefix.add(k.iata, doc);
    m.airport_prefix.add(k.code3, doc);
    std::string text = k.ident + "\n" + k.icao_code + "\n" + k.iata + "\n" + k.code3 + "\n" +
                       k.name + "\n" + k.city;
    for (const std::string& word : k.keywords) (text += '\n') += word;
    m.airport_text.add(doc, text);
    m.airport_keys.push_back(std::move(k));
    if (a.lat && a.lon) m.place(*a.lat, *a.lon, Kind::airport, i);
    m.airport_by_id.emplace(a.id, doc);
    if (!a.ident.empty()) m.airport_by_ident.emplace(a.ident, doc);
    if (!a.icao_code.empty()) {
      auto [it, added] = m.airport_by_icao.emplace(a.icao_code, doc);
      if (!added && a.id < m.airports[it->second].id) it->second = doc;
    }
  }
  m.airport_prefix.finish();
  m.airport_text.finish();
  {
    std::vector<std::string> idents;
    idents.reserve(m.airport_keys.size());
    for (const auto& k : m.airport_keys) idents.push_back(k.ident);
    m.airport_order = identifier_order(idents);
  }

  for (std::size_t i = 0; i < m.vhf.size(); ++i) {
    m.vor_list.add(normalize(m.vhf[i].ident), normalize(m.vhf[i].name));
    m.place(m.vhf[i].lat, m.vhf[i].lon, Kind::vor, i);
  }
  for (std::size_t i = 0; i < m.ndbs.size(); ++i) {
    m.ndb_list.add(normalize(m.ndbs[i].ident), normalize(m.ndbs[i].name));
    m.place(m.ndbs[i].lat, m.ndbs[i].lon, Kind::ndb, i);
  }
  for (std::size_t i = 0; i < m.waypoints.size(); ++i) {
    m.waypoint_list.add(normalize(m.waypoints[i].ident),
                        normalize(m.waypoints[i].name.value_or("")));
    m.place(m.waypoints[i].lat, m.waypoints[i].lon, Kind::waypoint, i);
  }
  for (std::size_t i = 0; i < m.airway_points.size(); ++i) {
    const auto& p = m.airway_points[i];
    // One result per chain: a designator names separate airways in different regions, and a
    // route whose segments do not join is several parts.
    if (i == 0 || m.airway_points[i - 1].route_identifier != p.route_identifier ||
        m.airway_points[i - 1].part != p.part) {
      m.route_list.add(normalize(p.route_identifier), "");
      m.route_first.push_back(static_cast<std::uint32_t>(i));
    }
    m.place(p.lat, p.lon, Kind::airway, i);
  }
  m.vor_list.finish();
  m.ndb_list.finish();
  m.waypoint_list.finish();
  m.route_list.finish();
}

SearchIndex::~SearchIndex() = default;

TextResults SearchIndex::text(std::string_view q, bool all_types, std::size_t offset,
                              std::size_t limit) const {
  const Impl& m = *impl_;
  TextResults r;
  if (q.empty()) return r;

  std::vector<std::uint32_t> docs;
  if (q.size() >= 3) {
    docs = m.airport_text.candidates(q);
  } else {
    // Too short for the trigram index: identifiers and codes that start with the query.
    m.airport_prefix.each_prefixed(q, [&](std::uint32_t d) { docs.push_back(d); });
    std::sort(docs.begin(), docs.end());
    docs.erase(std::unique(docs.begin(), docs.end()), docs.end());
  }
  const std::size_t end = offset + limit;
  std::vector<Ranked> ranked;
  ranked.reserve(docs.size());
  for (const std::uint32_t d : docs) {
    if (auto rank = rank_airport(m.airport_keys[d], q))
      ranked.push_back(make_ranked(*rank, m.airport_order[d], d));
  }
  sort_front(ranked, end);
  r.airports = page_of(ranked, m.airports, m.airport_texts, nullptr, offset, limit);

  if (!all_types) return r;
  r.vors = page_of(m.vor_list.match(q, end), m.vhf, m.vhf_texts, nullptr, offset, limit);
  r.ndbs = page_of(m.ndb_list.match(q, end), m.ndbs, m.ndb_texts, nullptr, offset, limit);
  r.airways = page_of(m.route_list.match(q, end), m.airway_points, m.airway_texts, &m.route_first,
                      offset, limit);
  r.waypoints =
      page_of(m.waypoint_list.match(q, end), m.waypoints, m.waypoint_texts, nullptr, offset, limit);
  return r;
}

NearResults SearchIndex::near(LatLon center, double range_nm, std::size_t limit) const {
  const Impl& m = *impl_;
  NearResults r;
  if (!(range_nm > 0)) return r;
  const double dlat = range_nm / kNmPerDegreeLat;
  const double lat_lo = center.lat - dlat;
  const double lat_hi = center.lat + dlat;
  // Longitude span at the widest latitude of the circle; near a pole every longitude.
  const double widest = std::max(std::abs(lat_lo), std::abs(lat_hi));
  const double span =
      widest >= kPolarLatitude ? 180.0 : dlat / std::cos(widest * std::numbers::pi / 180.0);
  const bool all_lons = span >= 180.0;
  const double dlon = all_lons ? 180.0 : span;

  std::vector<std::pair<double, CellEntry>> found;
  const int c_lat_lo = lat_cell(std::max(-90.0, lat_lo));
  const int c_lat_hi = lat_cell(std::min(90.0, lat_hi));
  int c_lon_lo =
      all_lons ? 0 : static_cast<int>(std::floor((center.lon - dlon + 180.0) / kCellDeg));
  int c_lon_hi = all_lons ? kLonCells - 1
                          : static_cast<int>(std::floor((center.lon + dlon + 180.0) / kCellDeg));
  if (c_lon_hi - c_lon_lo >= kLonCells) {
    c_lon_lo = 0;
    c_lon_hi = kLonCells - 1;
  }
  for (int la = c_lat_lo; la <= c_lat_hi; ++la) {
    for (int lo = c_lon_lo; lo <= c_lon_hi; ++lo) {
      const int wrapped = ((lo % kLonCells) + kLonCells) % kLonCells;
      const auto it = m.grid.find(la * kLonCells + wrapped);
      if (it == m.grid.end()) continue;
      for (const CellEntry& e : it->second) {
        LatLon p;
        switch (e.kind) {
          case Kind::airport:
            p = {*m.airports[e.index].lat, *m.airports[e.index].lon};
            break;
          case Kind::vor:
            p = {m.vhf[e.index].lat, m.vhf[e.index].lon};
            break;
          case Kind::ndb:
            p = {m.ndbs[e.index].lat, m.ndbs[e.index].lon};
            break;
          case Kind::airway:
            p = {m.airway_points[e.index].lat, m.airway_points[e.index].lon};
            break;
          case Kind::waypoint:
            p = {m.waypoints[e.index].lat, m.waypoints[e.index].lon};
            break;
        }
        const double d = navdata::distance_nm(center, p);
        if (d <= range_nm) found.push_back({d, e});
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second.kind != b.second.kind) return a.second.kind < b.second.kind;
    return a.second.index < b.second.index;
  });
  std::unordered_set<std::string_view> routes_seen;
  for (const auto& [d, e] : found) {
    switch (e.kind) {
      case Kind::airport:
        if (r.airports.size() < limit)
          r.airports.push_back({&m.airports[e.index], d, text_at(m.airport_texts, e.index)});
        break;
      case Kind::vor:
        if (r.vors.size() < limit)
          r.vors.push_back({&m.vhf[e.index], d, text_at(m.vhf_texts, e.index)});
        break;
      case Kind::ndb:
        if (r.ndbs.size() < limit)
          r.ndbs.push_back({&m.ndbs[e.index], d, text_at(m.ndb_texts, e.index)});
        break;
      case Kind::airway: {
        const auto& p = m.airway_points[e.index];
        if (r.airways.size() < limit && routes_seen.insert(p.route_identifier).second) {
          r.airways.push_back({&p, d, text_at(m.airway_texts, e.index)});
        }
        break;
      }
      case Kind::waypoint:
        if (r.waypoints.size() < limit) {
          r.waypoints.push_back({&m.waypoints[e.index], d, text_at(m.waypoint_texts, e.index)});
        }
        break;
    }
  }
  return r;
}

const navdata::StoredAirport* SearchIndex::airport_by_id(std::int64_t id) const {
  const auto it = impl_->airport_by_id.find(id);
  return it == impl_->airport_by_id.end() ? nullptr : &impl_->airports[it->second];
}

const navdata::StoredAirport* SearchIndex::airport_by_ident(std::string_view ident) const {
  const Impl& m = *impl_;
  auto it = m.airport_by_ident.find(ident);
  if (it == m.airport_by_ident.end()) {
    it = m.airport_by_icao.find(ident);
    if (it == m.airport_by_icao.end()) return nullptr;
  }
  return &m.airports[it->second];
}

}  // namespace crewdesk::search
