#include "map/basemap/topojson.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

namespace crewdesk::basemap {
namespace {

using nlohmann::json;

int arc_index(const json& v) {
  if (!v.is_number_integer())
    throw std::runtime_error("TopoJSON arc reference is not a whole number");
  return v.get<int>();
}

}  // namespace

Topology::Topology(const json& doc) : doc_(doc) {
  if (!doc.is_object() || doc.value("type", "") != "Topology" || !doc.contains("arcs") ||
      !doc["arcs"].is_array())
    throw std::runtime_error("not a TopoJSON topology");
  double sx = 1, sy = 1, tx = 0, ty = 0;
  const bool quantised = doc.contains("transform");
  if (quantised) {
    const auto& t = doc["transform"];
    sx = t.at("scale").at(0).get<double>(), sy = t.at("scale").at(1).get<double>();
    tx = t.at("translate").at(0).get<double>(), ty = t.at("translate").at(1).get<double>();
  }
  arcs_.reserve(doc["arcs"].size());
  for (const auto& a : doc["arcs"]) {
    std::vector<Position> pts;
    pts.reserve(a.size());
    double x = 0, y = 0;
    for (const auto& p : a) {
      if (!p.is_array() || p.size() < 2)
        throw std::runtime_error("TopoJSON arc position is malformed");
      if (quantised) {
        x += p[0].get<double>(), y += p[1].get<double>();
        pts.push_back({x * sx + tx, y * sy + ty});
      } else {
        pts.push_back({p[0].get<double>(), p[1].get<double>()});
      }
    }
    arcs_.push_back(std::move(pts));
  }
}

bool Topology::has_object(const std::string& name) const {
  return doc_.contains("objects") && doc_["objects"].contains(name);
}

std::vector<TopoGeometry> Topology::object(const std::string& name) const {
  if (!has_object(name)) throw std::runtime_error("TopoJSON object missing: " + name);
  const json& obj = doc_["objects"][name];
  std::vector<json> members;
  if (obj.value("type", "") == "GeometryCollection") {
    for (const auto& g : obj.at("geometries")) members.push_back(g);
  } else {
    members.push_back(obj);
  }
  auto line_of = [&](const json& refs, TopoGeometry& g) {
    std::vector<Position> out;
    for (const auto& r : refs) {
      int i = arc_index(r);
      const bool reversed = i < 0;
      const int index = reversed ? ~i : i;
      if (index < 0 || static_cast<std::size_t>(index) >= arcs_.size())
        throw std::runtime_error("TopoJSON arc reference out of range");
      g.arcs.push_back(index);
      const auto& a = arcs_[static_cast<std::size_t>(index)];
      // Consecutive arcs share their joining point.
      if (reversed) {
        for (std::size_t k = a.size(); k-- > 0;)
          if (out.empty() || k != a.size() - 1) out.push_back(a[k]);
      } else {
        for (std::size_t k = 0; k < a.size(); ++k)
          if (out.empty() || k != 0) out.push_back(a[k]);
      }
    }
    return out;
  };
  std::vector<TopoGeometry> out;
  for (const auto& m : members) {
    TopoGeometry g;
    if (m.contains("id")) g.id = m["id"].is_string() ? m["id"].get<std::string>() : m["id"].dump();
    if (m.contains("properties") && m["properties"].is_object() &&
        m["properties"].contains("name") && m["properties"]["name"].is_string())
      g.name = m["properties"]["name"].get<std::string>();
    const std::string type = m.value("type", "");
    if (type == "Polygon" || type == "MultiPolygon") {
      auto polygon_of = [&](const json& rings) {
        Polygon p;
        for (const auto& r : rings) p.push_back(line_of(r, g));
        return p;
      };
      if (type == "Polygon")
        g.polygons.push_back(polygon_of(m.at("arcs")));
      else
        for (const auto& p : m.at("arcs")) g.polygons.push_back(polygon_of(p));
    } else if (type == "LineString") {
      g.lines.push_back(line_of(m.at("arcs"), g));
    } else if (type == "MultiLineString") {
      for (const auto& l : m.at("arcs")) g.lines.push_back(line_of(l, g));
    }
    out.push_back(std::move(g));
  }
  return out;
}

std::vector<std::vector<Position>> shared_arcs(const Topology& topo,
                                               const std::vector<TopoGeometry>& geometries) {
  std::unordered_map<int, int> first_user;
  std::vector<bool> shared(topo.arc_count(), false);
  for (std::size_t gi = 0; gi < geometries.size(); ++gi)
    for (int a : geometries[gi].arcs) {
      auto [it, inserted] = first_user.emplace(a, static_cast<int>(gi));
      if (!inserted && it->second != static_cast<int>(gi))
        shared[static_cast<std::size_t>(a)] = true;
    }
  std::vector<std::vector<Position>> out;
  for (std::size_t i = 0; i < shared.size(); ++i)
    if (shared[i]) out.push_back(topo.arc(static_cast<int>(i)));
  return out;
}

}  // namespace crewdesk::basemap
