#include "map/style_builder.hpp"

#include <algorithm>
#include <set>
#include <tuple>

namespace crewdesk::map {
namespace {

using nlohmann::json;

constexpr int kAmmZoom = 12;

json exp_width(double base, std::initializer_list<std::pair<double, double>> stops) {
  json e = json::array({"interpolate", json::array({"exponential", base}), json::array({"zoom"})});
  for (const auto& [z, w] : stops) e.push_back(z), e.push_back(w);
  return e;
}

struct Builder {
  const StyleInputs& in;
  json layers = json::array();

  bool has(const std::string& source, const std::string& layer) const {
    auto s = in.layer_counts.find(source);
    if (s == in.layer_counts.end()) return false;
    auto l = s->second.find(layer);
    return l != s->second.end() && l->second > 0;
  }

  json& add(json layer) {
    layers.push_back(std::move(layer));
    return layers.back();
  }

  json vector_layer(const std::string& id, const std::string& type, const std::string& source,
                    const std::string& source_layer, int min_zoom = -1) {
    json l = {{"id", id}, {"type", type}, {"source", source}, {"source-layer", source_layer}};
    if (min_zoom >= 0) l["minzoom"] = min_zoom;
    return l;
  }

  json text_layout(const json& field, double size, bool bold = false) {
    return {{"text-field", field},
            {"text-font", bold ? in.bold_fonts : in.regular_fonts},
            {"text-size", size}};
  }

  void point_symbol(const std::string& id, const std::string& source_layer, json filter,
                    double icon_size, double text_size, int min_zoom) {
    json l = vector_layer(id, "symbol", "navdata", source_layer, min_zoom);
    if (!filter.is_null()) l["filter"] = std::move(filter);
    json layout = text_layout(json::array({"get", "ident"}), text_size);
    layout["icon-image"] = json::array({"get", "icon-type"});
    layout["icon-size"] = icon_size;
    layout["text-offset"] = json::array({0, 0.9});
    layout["text-anchor"] = "top";
    layout["text-optional"] = true;
    l["layout"] = std::move(layout);
    add(std::move(l));
  }

  void base() {
    add({{"id", "background"}, {"type", "background"}});
    if (!in.imagery_tiles_url.empty())
      add({{"id", "satellite-imagery"},
           {"type", "raster"},
           {"source", "satellite-imagery"},
           {"layout", {{"visibility", "none"}}}});
    if (in.dem) {
      add({{"id", "dem-color-relief"}, {"type", "color-relief"}, {"source", "dem"}});
      add({{"id", "dem-hillshade"}, {"type", "hillshade"}, {"source", "dem"}});
    }
    if (has("basemap", "waterway")) {
      json l = vector_layer("waterway_river", "line", "basemap", "waterway");
      l["filter"] = json::array({"==", json::array({"get", "class"}), "river"});
      l["layout"] = {{"line-cap", "round"}};
      add(std::move(l));
    }
    if (has("basemap", "water")) {
      add(vector_layer("water", "fill", "basemap", "water"));
    }
    if (has("basemap", "boundary")) {
      json b3 = vector_layer("boundary_3", "line", "basemap", "boundary", 3);
      b3["filter"] = json::array({"==", json::array({"get", "admin_level"}), 4});
      b3["layout"] = {{"line-join", "round"}};
      add(std::move(b3));
      json b2 = vector_layer("boundary_2", "line", "basemap", "boundary");
      b2["filter"] = json::array({"==", json::array({"get", "admin_level"}), 2});
      b2["layout"] = {{"line-join", "round"}, {"line-cap", "round"}};
      add(std::move(b2));
    }
  }

  // Towns: a dot with the name beside it, cities larger by population rank.
  void places() {
    if (!has("basemap", "place")) return;
    for (const auto& [id, kind, bold] :
         {std::tuple{"place_town", "town", false}, std::tuple{"place_city", "city", true}}) {
      json l = vector_layer(id, "symbol", "basemap", "place");
      l["filter"] = json::array({"==", json::array({"get", "class"}), kind});
      json size = json::array({"interpolate", json::array({"linear"}), json::array({"get", "rank"}),
                               1, 16, 5, 12, 8, 10});
      json layout = text_layout(json::array({"format", "\u25CF ", json{{"font-scale", 0.6}},
                                             json::array({"get", "name"}), json::object()}),
                                0, bold);
      layout["text-size"] = std::move(size);
      layout["text-anchor"] = "left";
      layout["text-offset"] = json::array({-0.3, 0});
      layout["text-max-width"] = 10;
      layout["symbol-sort-key"] = json::array({"get", "rank"});
      l["layout"] = std::move(layout);
      add(std::move(l));
    }
  }

  void aeroways() {
    if (has("airport", "pavement")) {
      add(vector_layer("aeroway_fill", "fill", "airport", "pavement", 11));
    }
    if (has("airport", "runways")) {
      add(vector_layer("aeroway_runway", "line", "airport", "runways", 8));
    }
    if (has("airport", "taxiways")) {
      add(vector_layer("aeroway_taxiway", "line", "airport", "taxiways", 12));
    }
  }

  void amm() {
    if (has("airport", "boundary")) {
      add(vector_layer("amm-airport", "fill", "airport", "boundary", kAmmZoom));
      add(vector_layer("amm-airport-outline", "line", "airport", "boundary", kAmmZoom));
    }
    if (has("airport", "pavement")) {
      json a = vector_layer("amm-apron", "fill", "airport", "pavement", kAmmZoom);
      a["filter"] = json::array({"==", json::array({"get", "class"}), "apron"});
      add(std::move(a));
      json t = vector_layer("amm-taxiway", "fill", "airport", "pavement", kAmmZoom);
      t["filter"] = json::array({"==", json::array({"get", "class"}), "taxiway"});
      add(std::move(t));
    }
    if (has("airport", "stand_areas")) {
      add(vector_layer("amm-parking-position", "fill", "airport", "stand_areas", 14));
    }
    if (has("airport", "runway_areas")) {
      add(vector_layer("amm-runway", "fill", "airport", "runway_areas", 11));
    }
    if (has("airport", "runways")) {
      add(vector_layer("amm-runway-centerline", "line", "airport", "runways", 13));
    }
    if (has("airport", "taxiways")) {
      add(vector_layer("amm-taxiway-line", "line", "airport", "taxiways", 13));
    }
    if (has("airport", "markings")) {
      add(vector_layer("amm-park-line", "line", "airport", "markings", 14));
    }
    if (has("airport", "taxiway_names")) {
      json l = vector_layer("amm-taxiway-label", "symbol", "airport", "taxiway_names", 14);
      json layout = text_layout(json::array({"get", "name"}), 11, true);
      layout["symbol-placement"] = "line";
      layout["symbol-spacing"] = 300;
      layout["text-padding"] = 4;
      l["layout"] = std::move(layout);
      add(std::move(l));
    }
    if (has("airport", "taxiway_signs")) {
      json l = vector_layer("amm-taxiway-sign", "symbol", "airport", "taxiway_signs", 15);
      l["layout"] = text_layout(json::array({"get", "text"}), 9, true);
      add(std::move(l));
    }
    if (has("airport", "runway_labels")) {
      json l = vector_layer("amm-runway-label", "symbol", "airport", "runway_labels", 13);
      json layout = text_layout(json::array({"get", "ref"}), 13, true);
      layout["text-rotate"] = json::array({"get", "rotation"});
      layout["text-rotation-alignment"] = "map";
      layout["text-pitch-alignment"] = "map";
      layout["text-anchor"] = json::array({"get", "anchor"});
      layout["text-allow-overlap"] = true;
      layout["text-ignore-placement"] = true;
      l["layout"] = std::move(layout);
      add(std::move(l));
    }
    if (has("airport", "stands")) {
      for (const auto& [id, gate] :
           {std::pair<const char*, bool>{"amm-park-label", false}, {"amm-gate", true}}) {
        json l = vector_layer(id, "symbol", "airport", "stands", 15);
        l["filter"] = json::array({"==", json::array({"get", "gate"}), gate});
        l["layout"] = text_layout(json::array({"get", "name"}), 10);
        add(std::move(l));
      }
    }
  }

  void aero() {
    if (has("navdata", "airways")) {
      add(vector_layer("efb-airways", "line", "navdata", "airways"));
      json label = vector_layer("efb-airways-label", "symbol", "navdata", "airways", 7);
      json layout = text_layout(json::array({"get", "ident"}), 10, true);
      layout["symbol-placement"] = "line-center";
      layout["icon-image"] = "airway.background";
      layout["icon-text-fit"] = "both";
      layout["icon-text-fit-padding"] = json::array({1, 3, 1, 3});
      layout["icon-rotation-alignment"] = "viewport";
      layout["text-rotation-alignment"] = "viewport";
      label["layout"] = std::move(layout);
      add(std::move(label));
      // The interface replaces the airway layers' filters with its band filter, so the arrow
      // layer cannot rely on one to skip two-way segments: their image is none.
      json arrow = vector_layer("efb-airways-label-arraw", "symbol", "navdata", "airways", 8);
      arrow["filter"] = json::array({"has", "direction"});
      arrow["layout"] = {{"symbol-placement", "line-center"},
                         {"icon-image", json::array({"match", json::array({"get", "direction"}),
                                                     "backward", "airway.arrow.backward", "forward",
                                                     "airway.arrow.forward", ""})},
                         {"icon-rotation-alignment", "map"},
                         {"icon-rotate", 90},
                         {"icon-size", 0.5},
                         {"icon-offset", json::array({0, -24})}};
      add(std::move(arrow));
    }
    if (has("navdata", "vors")) {
      json rose = vector_layer("efb-vors-compass-rose", "symbol", "navdata", "vors", 8);
      rose["layout"] = {{"icon-image", "vor.compassrose"},
                        {"icon-size", exp_width(2, {{8, 0.35}, {12, 1}})},
                        {"icon-rotate", json::array({"get", "magnetic_variation"})},
                        {"icon-rotation-alignment", "map"},
                        {"icon-allow-overlap", true},
                        {"icon-ignore-placement", true}};
      add(std::move(rose));
    }
    if (has("navdata", "ndbs")) {
      point_symbol("efb-terminal-ndbs", "ndbs",
                   json::array({"==", json::array({"get", "terminal"}), true}), 0.35, 10, 8);
      point_symbol("efb-enroute-ndbs", "ndbs",
                   json::array({"==", json::array({"get", "terminal"}), false}), 0.35, 10, -1);
    }
    if (has("navdata", "waypoints")) {
      point_symbol("efb-enroute-waypoints", "waypoints",
                   json::array({"all", json::array({"==", json::array({"get", "terminal"}), false}),
                                json::array({"==", json::array({"get", "coordlike"}), false})}),
                   0.2, 9, -1);
      point_symbol("efb-enroute-waypoints-coordlike", "waypoints",
                   json::array({"all", json::array({"==", json::array({"get", "terminal"}), false}),
                                json::array({"==", json::array({"get", "coordlike"}), true})}),
                   0.2, 9, -1);
      point_symbol("efb-terminal-waypoints", "waypoints",
                   json::array({"==", json::array({"get", "terminal"}), true}), 0.2, 9, 9);
    }
    if (has("navdata", "vors")) point_symbol("efb-vors", "vors", nullptr, 0.3, 11, -1);
    if (has("navdata", "airports")) {
      point_symbol("efb-airports", "airports", nullptr, 0.3, 11, -1);
      auto& l = layers.back();
      l["layout"]["symbol-sort-key"] = json::array({"get", "min_zoom"});
      l["layout"]["text-font"] = in.bold_fonts;
    }
  }
};

std::vector<std::string> road_layer_ids() {
  std::vector<std::string> ids;
  for (const char* prefix : {"tunnel_", "road_", "bridge_"})
    for (const char* member :
         {"motorway_link_casing", "service_track_casing", "link_casing",
          "secondary_tertiary_casing", "trunk_primary_casing", "motorway_casing", "motorway_link",
          "service_track", "link", "secondary_tertiary", "trunk_primary", "motorway", "major_rail",
          "major_rail_hatching", "transit_rail", "transit_rail_hatching"})
      ids.push_back(std::string(prefix) + member);
  for (const char* id :
       {"tunnel_street_casing", "tunnel_path_pedestrian", "tunnel_minor", "road_area_pattern",
        "road_minor_casing", "road_path_pedestrian", "road_minor", "bridge_street_casing",
        "bridge_path_pedestrian_casing", "bridge_path_pedestrian", "bridge_street"})
    ids.emplace_back(id);
  return ids;
}

}  // namespace

const std::vector<LayerGroup>& layer_groups() {
  static const std::vector<LayerGroup> groups = {
      {"base_background", {"background"}},
      {"base_hydro_ifr",
       {"park", "landuse_residential", "landcover_wood", "landcover_grass", "landcover_ice",
        "landcover_wetland", "landuse_pitch", "landuse_track", "landuse_cemetery",
        "landuse_hospital", "landuse_school", "landcover_sand", "waterway_tunnel", "waterway_river",
        "waterway_other", "water"}},
      {"base_hydro_extended", {"dem-color-relief", "dem-hillshade", "natural_earth"}},
      {"base_built", {"building", "building-3d"}},
      {"base_boundaries", {"boundary_3", "boundary_2", "boundary_disputed"}},
      {"base_aeroways", {"aeroway_fill", "aeroway_runway", "aeroway_taxiway"}},
      {"base_roads", road_layer_ids()},
      {"base_labels_roads",
       {"road_one_way_arrow", "road_one_way_arrow_opposite", "highway-name-path",
        "highway-name-minor", "highway-name-major", "highway-shield-non-us",
        "highway-shield-us-interstate", "road_shield_us"}},
      // The town layers are the server's own additions to the place labels.
      {"base_labels_places",
       {"waterway_line_label", "water_name_point_label", "water_name_line_label", "airport",
        "place_city", "place_town"}},
      {"satellite_imagery", {"satellite-imagery"}},
      {"airways", {"efb-airways", "efb-airways-label", "efb-airways-label-arraw"}},
      {"nav_vor", {"efb-vors", "efb-vors-compass-rose"}},
      {"nav_ndb_terminal", {"efb-terminal-ndbs"}},
      {"nav_ndb_enroute", {"efb-enroute-ndbs"}},
      {"waypoints_enroute", {"efb-enroute-waypoints", "efb-enroute-waypoints-coordlike"}},
      {"waypoints_terminal", {"efb-terminal-waypoints"}},
      {"airports", {"efb-airports"}},
      {"amm",
       {"amm-airport", "amm-airport-outline", "amm-apron", "amm-parking-position", "amm-hangars",
        "amm-fuel-station", "amm-taxiway", "amm-runway", "amm-runway-centerline",
        "amm-taxiway-line", "amm-park-line", "amm-terminal-base", "amm-hangars-label",
        "amm-fuel-station-label", "amm-taxiway-label", "amm-park-label", "amm-gate",
        "amm-runway-label", "amm-taxiway-sign"}},
      {"airspace_controlled", {"efb-controlled-airspace-line", "efb-controlled-airspace-label"}},
      {"airspace_restrictive",
       {"efb-restrictive-airspace-line", "efb-restrictive-airspace-fill",
        "efb-restrictive-airspace-label"}},
      {"airspace_fir_uir", {"efb-fir-uir-line", "efb-fir-uir-label"}},
      {"grid_mora", {"efb-grid-mora-outline"}},
  };
  return groups;
}

json unavailable_groups(const json& layers, bool imagery_configured) {
  std::set<std::string> present;
  for (const auto& l : layers) present.insert(l.value("id", std::string()));
  json out = json::object();
  for (const auto& g : layer_groups()) {
    if (g.key == "base_background") continue;
    const bool any = std::any_of(g.layer_ids.begin(), g.layer_ids.end(),
                                 [&](const std::string& id) { return present.count(id) > 0; });
    if (any) continue;
    out[g.key] = g.key == "satellite_imagery" && !imagery_configured ? "not-configured" : "no-data";
  }
  return out;
}

const std::vector<std::string>& preferred_regular_fonts() {
  static const std::vector<std::string> f = {"DejaVu Sans Book", "Noto Sans CJK SC Regular"};
  return f;
}

const std::vector<std::string>& preferred_bold_fonts() {
  static const std::vector<std::string> f = {"DejaVu Sans Bold", "Noto Sans CJK SC Bold"};
  return f;
}

json build_style(const StyleInputs& in) {
  Builder b{in};
  b.base();
  b.places();
  b.aeroways();
  b.amm();
  b.aero();
  json sources = json::object();
  for (const std::string name : {"basemap", "navdata", "airport"}) {
    if (!in.layer_counts.count(name)) continue;
    json s = {{"type", "vector"}, {"url", in.base_url + "/tiles/" + name + ".json"}};
    if (auto v = in.versions.find(name); v != in.versions.end())
      s["url"] = s["url"].get<std::string>() + "?v=" + v->second;
    if (auto a = in.attributions.find(name); a != in.attributions.end())
      s["attribution"] = a->second;
    sources[name] = std::move(s);
  }
  if (in.dem) {
    json dem = {{"type", "raster-dem"},
                {"tiles", {in.dem->tiles_url}},
                {"tileSize", 256},
                {"encoding", "terrarium"},
                {"maxzoom", in.dem->max_zoom}};
    if (in.dem->bounds) dem["bounds"] = *in.dem->bounds;
    if (!in.dem->attribution.empty()) dem["attribution"] = in.dem->attribution;
    sources["dem"] = std::move(dem);
  }
  if (!in.imagery_tiles_url.empty()) {
    json img = {{"type", "raster"}, {"tiles", {in.imagery_tiles_url}}, {"tileSize", 256}};
    if (!in.imagery_attribution.empty()) img["attribution"] = in.imagery_attribution;
    sources["satellite-imagery"] = std::move(img);
  }
  json metadata = in.metadata;
  metadata["crewdesk:unavailable"] = unavailable_groups(b.layers, !in.imagery_tiles_url.empty());
  return {{"version", 8},
          {"name", "CrewDesk enroute"},
          {"metadata", std::move(metadata)},
          {"center", {116.4074, 39.9042}},
          {"zoom", 8},
          {"glyphs", in.base_url + "/glyphs/{fontstack}/{range}.pbf"},
          {"sources", std::move(sources)},
          {"layers", std::move(b.layers)}};
}

}  // namespace crewdesk::map
