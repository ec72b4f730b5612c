#include "map/style_builder.hpp"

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
    if (has("airport", "taxiways")) {
      json l = vector_layer("amm-taxiway-label", "symbol", "airport", "taxiways", 14);
      l["filter"] = json::array({"!=", json::array({"get", "name"}), ""});
      json layout = text_layout(json::array({"get", "name"}), 11, true);
      layout["symbol-placement"] = "line";
      layout["symbol-spacing"] = 200;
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

}  // namespace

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
  return {{"version", 8},
          {"name", "CrewDesk enroute"},
          {"metadata", in.metadata},
          {"center", {116.4074, 39.9042}},
          {"zoom", 8},
          {"glyphs", in.base_url + "/glyphs/{fontstack}/{range}.pbf"},
          {"sources", std::move(sources)},
          {"layers", std::move(b.layers)}};
}

}  // namespace crewdesk::map
