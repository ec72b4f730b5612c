#include "map/style_builder.hpp"

namespace crewdesk::map {
namespace {

using nlohmann::json;

// Zoom where the aeronautical labels appear (text opacity steps from 0 to 1).
constexpr int kLabelZoom = 5;
constexpr int kAmmZoom = 12;

json step_opacity() {
  return json::array({"step", json::array({"zoom"}), 0, kLabelZoom, 1});
}

json exp_width(double base, std::initializer_list<std::pair<double, double>> stops) {
  json e = json::array({"interpolate", json::array({"exponential", base}), json::array({"zoom"})});
  for (const auto& [z, w] : stops) e.push_back(z), e.push_back(w);
  return e;
}

// Airway colours: RNAV and oceanic blue, low grey, high black (light theme).
json airway_colour() {
  return json::array({"case",
                      json::array({"match", json::array({"get", "line-type"}),
                                   json::array({"airway.oceanic", "airway.rnav"}), true, false}),
                      "#3879F6",
                      json::array({"==", json::array({"get", "flight_level"}), "airway.low"}),
                      "#696969", "#000000"});
}

json airway_arrow_colour() {
  return json::array({"match", json::array({"get", "line-type"}), "airway.oceanic", "#3879F6",
                      "airway.low", "#696969", "#000000"});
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
                    double icon_size, double text_size, const std::string& text,
                    const std::string& halo, double halo_width, int min_zoom) {
    json l = vector_layer(id, "symbol", "navdata", source_layer, min_zoom);
    if (!filter.is_null()) l["filter"] = std::move(filter);
    json layout = text_layout(json::array({"get", "ident"}), text_size);
    layout["icon-image"] = json::array({"get", "icon-type"});
    layout["icon-size"] = icon_size;
    layout["text-offset"] = json::array({0, 0.9});
    layout["text-anchor"] = "top";
    layout["text-optional"] = true;
    l["layout"] = std::move(layout);
    l["paint"] = {{"text-color", text},
                  {"text-halo-color", halo},
                  {"text-halo-width", halo_width},
                  {"text-opacity", step_opacity()}};
    add(std::move(l));
  }

  void base() {
    add({{"id", "background"},
         {"type", "background"},
         {"paint", {{"background-color", "#f8f4f0"}}}});
    if (!in.imagery_tiles_url.empty())
      add({{"id", "satellite-imagery"},
           {"type", "raster"},
           {"source", "satellite-imagery"},
           {"layout", {{"visibility", "none"}}},
           {"paint", {{"raster-opacity", 1}}}});
    if (in.dem) {
      json relief = json::array({"step", json::array({"elevation"}), "#87ad86"});
      const std::pair<double, const char*> bands[] = {
          {0, "#80b280"},    {300, "#b4cd98"},  {600, "#e0d7b6"},  {1000, "#e0c884"},
          {1500, "#caad73"}, {2200, "#b98d5e"}, {3000, "#a66a44"}, {4000, "#985d47"},
          {5200, "#c3a29e"}, {6200, "#f0ece1"}, {7600, "#ffffff"}};
      for (const auto& [limit, colour] : bands)
        relief.push_back(limit + 0.1), relief.push_back(colour);
      add({{"id", "dem-color-relief"},
           {"type", "color-relief"},
           {"source", "dem"},
           {"paint", {{"color-relief-color", relief}, {"color-relief-opacity", 0.72}}}});
      add({{"id", "dem-hillshade"},
           {"type", "hillshade"},
           {"source", "dem"},
           {"paint",
            {{"hillshade-exaggeration", 0.65},
             {"hillshade-illumination-anchor", "map"},
             {"hillshade-shadow-color", "rgba(95, 80, 62, 0.48)"},
             {"hillshade-highlight-color", "rgba(255, 246, 228, 0.45)"},
             {"hillshade-accent-color", "rgba(175, 148, 120, 0.4)"}}}});
    }
    if (has("basemap", "waterway")) {
      json l = vector_layer("waterway_river", "line", "basemap", "waterway");
      l["filter"] = json::array({"==", json::array({"get", "class"}), "river"});
      l["layout"] = {{"line-cap", "round"}};
      l["paint"] = {{"line-color", "#a0c8f0"},
                    {"line-width", exp_width(1.2, {{4, 0.4}, {10, 1.2}, {20, 6}})}};
      add(std::move(l));
    }
    if (has("basemap", "water")) {
      json l = vector_layer("water", "fill", "basemap", "water");
      // The anti-aliasing outline takes the land colour so that the edges where two land
      // pieces meet inside a tile do not show as water-coloured seams.
      l["paint"] = {{"fill-color", "rgb(158,189,255)"}, {"fill-outline-color", "#f8f4f0"}};
      add(std::move(l));
    }
    if (has("basemap", "boundary")) {
      json b3 = vector_layer("boundary_3", "line", "basemap", "boundary", 3);
      b3["filter"] = json::array({"==", json::array({"get", "admin_level"}), 4});
      b3["layout"] = {{"line-join", "round"}};
      b3["paint"] = {{"line-color", "#9e9cab"},
                     {"line-dasharray", json::array({5, 1})},
                     {"line-width", exp_width(1.4, {{3, 0.4}, {6, 0.8}, {12, 2}})}};
      add(std::move(b3));
      json b2 = vector_layer("boundary_2", "line", "basemap", "boundary");
      b2["filter"] = json::array({"==", json::array({"get", "admin_level"}), 2});
      b2["layout"] = {{"line-join", "round"}, {"line-cap", "round"}};
      b2["paint"] = {{"line-color", "hsl(248, 7%, 66%)"},
                     {"line-width", exp_width(1.2, {{0, 0.6}, {4, 1.4}, {5, 2}, {12, 8}})}};
      add(std::move(b2));
    }
  }

  void aeroways() {
    if (has("airport", "pavement")) {
      json l = vector_layer("aeroway_fill", "fill", "airport", "pavement", 11);
      l["paint"] = {{"fill-color", "rgba(229, 228, 224, 1)"}, {"fill-opacity", 0.7}};
      add(std::move(l));
    }
    if (has("airport", "runways")) {
      json l = vector_layer("aeroway_runway", "line", "airport", "runways", 8);
      l["paint"] = {{"line-color", "#f0ede9"},
                    {"line-width", exp_width(1.2, {{8, 1}, {11, 3}, {20, 16}})}};
      add(std::move(l));
    }
    if (has("airport", "taxiways")) {
      json l = vector_layer("aeroway_taxiway", "line", "airport", "taxiways", 12);
      l["paint"] = {{"line-color", "#f0ede9"},
                    {"line-width", exp_width(1.2, {{12, 0.5}, {20, 6}})}};
      add(std::move(l));
    }
  }

  void amm() {
    if (has("airport", "boundary")) {
      json f = vector_layer("amm-airport", "fill", "airport", "boundary", kAmmZoom);
      f["paint"] = {{"fill-color", "#F2FAFF"}};
      add(std::move(f));
      json o = vector_layer("amm-airport-outline", "line", "airport", "boundary", kAmmZoom);
      o["paint"] = {{"line-color", "#9BB9CE"}, {"line-width", 1}};
      add(std::move(o));
    }
    if (has("airport", "pavement")) {
      json a = vector_layer("amm-apron", "fill", "airport", "pavement", kAmmZoom);
      a["filter"] = json::array({"==", json::array({"get", "class"}), "apron"});
      a["paint"] = {{"fill-color", "#CEE3EF"}};
      add(std::move(a));
      json t = vector_layer("amm-taxiway", "fill", "airport", "pavement", kAmmZoom);
      t["filter"] = json::array({"==", json::array({"get", "class"}), "taxiway"});
      t["paint"] = {{"fill-color", "#B7CCDA"}};
      add(std::move(t));
    }
    if (has("airport", "stand_areas")) {
      json l = vector_layer("amm-parking-position", "fill", "airport", "stand_areas", 14);
      l["paint"] = {{"fill-color", "#CEE3EF"}, {"fill-outline-color", "#9BB9CE"}};
      add(std::move(l));
    }
    if (has("airport", "runway_areas")) {
      json l = vector_layer("amm-runway", "fill", "airport", "runway_areas", 11);
      l["paint"] = {{"fill-color", "#5B6770"}};
      add(std::move(l));
    }
    if (has("airport", "runways")) {
      json l = vector_layer("amm-runway-centerline", "line", "airport", "runways", 13);
      l["paint"] = {
          {"line-color", "#FFFFFF"}, {"line-width", 1}, {"line-dasharray", json::array({6, 4})}};
      add(std::move(l));
    }
    if (has("airport", "taxiways")) {
      json l = vector_layer("amm-taxiway-line", "line", "airport", "taxiways", 13);
      l["paint"] = {{"line-color", "#E0A800"},
                    {"line-width", exp_width(1.5, {{13, 0.6}, {18, 2}})}};
      add(std::move(l));
    }
    if (has("airport", "markings")) {
      json l = vector_layer("amm-park-line", "line", "airport", "markings", 14);
      // Yellow paint (apt.dat types 1-14 and their black-bordered 51-64), the rest white.
      l["paint"] = {
          {"line-color",
           json::array(
               {"case",
                json::array({"any", json::array({"<", json::array({"get", "line_type"}), 20}),
                             json::array({">=", json::array({"get", "line_type"}), 51})}),
                "#E0A800", "#FFFFFF"})},
          {"line-width", exp_width(1.5, {{14, 0.5}, {18, 1.5}})}};
      add(std::move(l));
    }
    if (has("airport", "taxiways")) {
      json l = vector_layer("amm-taxiway-label", "symbol", "airport", "taxiways", 14);
      l["filter"] = json::array({"!=", json::array({"get", "name"}), ""});
      json layout = text_layout(json::array({"get", "name"}), 11, true);
      layout["symbol-placement"] = "line";
      layout["symbol-spacing"] = 200;
      l["layout"] = std::move(layout);
      l["paint"] = {
          {"text-color", "#000"}, {"text-halo-color", "#E0A800"}, {"text-halo-width", 1.5}};
      add(std::move(l));
    }
    if (has("airport", "stands")) {
      for (const auto& [id, gate] :
           {std::pair<const char*, bool>{"amm-park-label", false}, {"amm-gate", true}}) {
        json l = vector_layer(id, "symbol", "airport", "stands", 15);
        l["filter"] = json::array({"==", json::array({"get", "gate"}), gate});
        l["layout"] = text_layout(json::array({"get", "name"}), 10);
        l["paint"] = {{"text-color", "#000"}, {"text-halo-color", "#fff"}, {"text-halo-width", 1}};
        add(std::move(l));
      }
    }
  }

  void aero() {
    if (has("navdata", "airways")) {
      json l = vector_layer("efb-airways", "line", "navdata", "airways");
      l["paint"] = {
          {"line-color", airway_colour()},
          {"line-width",
           {{"base", 1}, {"stops", json::array({json::array({6, 1}), json::array({10, 2.6})})}}},
          {"line-opacity", 0.85}};
      add(std::move(l));
      json label = vector_layer("efb-airways-label", "symbol", "navdata", "airways", 7);
      json layout = text_layout(json::array({"get", "ident"}), 10, true);
      layout["symbol-placement"] = "line-center";
      layout["icon-image"] = "airway.background";
      layout["icon-text-fit"] = "both";
      layout["icon-text-fit-padding"] = json::array({1, 3, 1, 3});
      layout["icon-rotation-alignment"] = "viewport";
      layout["text-rotation-alignment"] = "viewport";
      label["layout"] = std::move(layout);
      label["paint"] = {{"text-color", "#f7f3e8"}, {"icon-color", airway_colour()}};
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
      arrow["paint"] = {{"icon-color", airway_arrow_colour()}};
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
      rose["paint"] = {{"icon-opacity", 0.6}};
      add(std::move(rose));
    }
    if (has("navdata", "ndbs")) {
      point_symbol("efb-terminal-ndbs", "ndbs",
                   json::array({"==", json::array({"get", "terminal"}), true}), 0.35, 10, "#2f5a3e",
                   "#f7f3e8", 0.4, 8);
      point_symbol("efb-enroute-ndbs", "ndbs",
                   json::array({"==", json::array({"get", "terminal"}), false}), 0.35, 10,
                   "#2f5a3e", "#f7f3e8", 0.4, -1);
    }
    if (has("navdata", "waypoints")) {
      point_symbol("efb-enroute-waypoints", "waypoints",
                   json::array({"all", json::array({"==", json::array({"get", "terminal"}), false}),
                                json::array({"==", json::array({"get", "coordlike"}), false})}),
                   0.2, 9, "#000000", "#f7f3e8", 1.1, -1);
      point_symbol("efb-enroute-waypoints-coordlike", "waypoints",
                   json::array({"all", json::array({"==", json::array({"get", "terminal"}), false}),
                                json::array({"==", json::array({"get", "coordlike"}), true})}),
                   0.2, 9, "#000000", "#f7f3e8", 1.1, -1);
      point_symbol("efb-terminal-waypoints", "waypoints",
                   json::array({"==", json::array({"get", "terminal"}), true}), 0.2, 9, "#000000",
                   "#f7f3e8", 1.1, 9);
    }
    if (has("navdata", "vors"))
      point_symbol("efb-vors", "vors", nullptr, 0.3, 11, "#1f3b5b", "#f7f3e8", 1.4, -1);
    if (has("navdata", "airports")) {
      point_symbol("efb-airports", "airports", nullptr, 0.3, 11, "#2f6b4f", "#f7f3e8", 2, -1);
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
