/*
 * Owns the map store and the tile, glyph and elevation services, and turns them and the settings
 * into a style document. The constructor creates them, then starts a thread that asks for the tile
 * sources' versions ahead of the first request; the destructor stops and joins it. A style is made
 * by gathering the sources' data, the fonts that are really installed and the elevation source,
 * and handing them to build_style. base_url picks the address that clients are given.
 */
#include "map/map_services.hpp"

#include <algorithm>

#include "core/log.hpp"
#include "elevation/elevation_grid.hpp"
#include "map/glyphs/glyph_service.hpp"
#include "map/style_builder.hpp"
#include "map/tiles/tile_service.hpp"
#include "store/map_store.hpp"
#include "store/navdata_store.hpp"

namespace crewdesk::map {
namespace {

using nlohmann::json;

constexpr std::size_t kElevationCacheBytes = std::size_t{32} << 20;
// Glyph ranges in memory: the labels of a few languages in two weights, with room to spare.
constexpr std::size_t kGlyphMemoryBytes = std::size_t{32} << 20;

// Keeps the order of wanted, so the first preferred font that is present leads the list. Names
// must match exactly.
std::vector<std::string> installed(const std::vector<std::string>& wanted,
                                   const std::vector<std::string>& have) {
  std::vector<std::string> out;
  for (const auto& w : wanted)
    if (std::find(have.begin(), have.end(), w) != have.end()) out.push_back(w);
  return out;
}

}  // namespace

MapServices::MapServices(const Settings& settings, sqlite::Pool& pool, store::NavdataStore& navdata)
    : settings_(settings),
      store_(std::make_unique<store::MapStore>(pool)),
      tiles_(std::make_unique<tiles::TileService>(
          navdata, *store_, tiles::TileServiceOptions{settings.map.tile_cache_bytes})),
      glyphs_(std::make_unique<glyphs::GlyphService>(
          settings.map.font_dirs,
          glyphs::GlyphCacheLimits{settings.data_dir / "cache" / "glyphs",
                                   settings.map.glyph_cache_bytes, kGlyphMemoryBytes})),
      elevation_(std::make_unique<elevation::ElevationTiles>(elevation::grid_dir(settings.data_dir),
                                                             kElevationCacheBytes)) {
  // Started in the body, when tiles_ is already built. An exception leaving the thread would end
  // the process, hence the catch inside it.
  warm_up_ = std::thread([this] {
    try {
      for (const auto& name : tiles::TileService::source_names()) {
        if (stopping_) return;
        tiles_->version(name);
      }
    } catch (const std::exception& e) {
      // The first request for the source builds it again and answers the failure.
      log::error("map_warm_up", {{"error", e.what()}});
    }
  });
}

MapServices::~MapServices() {
  // The flag is read between sources, so the join waits for the one in progress at most. Joining
  // here keeps tiles_ alive while the thread uses it, and destroying a joinable thread would end
  // the process.
  stopping_ = true;
  if (warm_up_.joinable()) warm_up_.join();
}

std::string MapServices::base_url(std::string_view host) const {
  if (!settings_.map.public_url.empty()) return settings_.map.public_url;
  const std::string scheme = settings_.tls_enabled() ? "https://" : "http://";
  const auto& l = settings_.listen;
  // Only the server's own names are echoed back: a Host header is the client's to choose.
  const auto colon = host.rfind(':');
  if (colon != std::string_view::npos && colon + 1 < host.size()) {
    const std::string_view name = host.substr(0, colon), port = host.substr(colon + 1);
    const bool own_name = name == "127.0.0.1" || name == "localhost" || name == "[::1]" ||
                          name == l.host || "[" + l.host + "]" == name;
    // With a configured port of 0 there is nothing to compare, so the check for up to five digits
    // is what limits the port echoed back. With 8080 configured, "localhost:8080" is returned and
    // "localhost:9000" is not.
    const bool own_port = l.port == 0 || port == std::to_string(l.port);
    bool digits = !port.empty() && port.size() <= 5;
    for (char c : port) digits = digits && c >= '0' && c <= '9';
    if (own_name && own_port && digits) return scheme + std::string(host);
  }
  // A wildcard address is for listening, not connecting, so the loopback address of the same
  // family takes its place.
  const std::string h = l.host == "0.0.0.0" ? "127.0.0.1" : (l.host == "::" ? "::1" : l.host);
  return scheme + ListenAddress{h, l.port}.to_string();
}

json MapServices::style(const std::string& base) {
  StyleInputs in;
  in.base_url = base;
  for (const auto& name : tiles::TileService::source_names()) {
    in.layer_counts[name] = tiles_->layer_counts(name);
    in.versions[name] = tiles_->version(name);
    in.attributions[name] = tiles_->attribution(name);
  }
  const auto fonts = glyphs_->font_names();
  in.regular_fonts = installed(preferred_regular_fonts(), fonts);
  in.bold_fonts = installed(preferred_bold_fonts(), fonts);
  // Font names come sorted from the catalog, so with no preferred font present the first name in
  // that order is used. Bold falls back to regular, so both lists are empty only when no font is
  // installed.
  if (in.regular_fonts.empty() && !fonts.empty()) in.regular_fonts = {fonts.front()};
  if (in.bold_fonts.empty()) in.bold_fonts = in.regular_fonts;
  json elevation = nullptr;
  // An imported grid wins over a configured tile service; with neither, the elevation metadata
  // stays null.
  if (const auto grid = elevation_->info()) {
    // The bounds run west, south, east, north, with the latitudes cut to the Mercator limit.
    in.dem = DemSource{
        base + "/tiles/elevation/{z}/{x}/{y}.png", grid->max_zoom(),
        std::vector<double>{grid->west, std::max(grid->south(), -tiles::kMaxMercatorLatitude),
                            grid->east(), std::min(grid->north, tiles::kMaxMercatorLatitude)},
        "Elevation: imported grid " + grid->source};
    elevation = {
        {"source", "imported grid"}, {"file", grid->source}, {"imported_at", grid->imported_at}};
  } else if (!settings_.map.elevation_tiles_url.empty()) {
    in.dem = DemSource{settings_.map.elevation_tiles_url, 15, std::nullopt,
                       "Elevation: configured tile service"};
    elevation = {{"source", "configured tile service"}};
  }
  in.imagery_tiles_url = settings_.map.imagery_tiles_url;
  in.imagery_attribution = settings_.map.imagery_attribution;
  json attribution = json::array();
  for (const auto& [name, text] : in.attributions)
    if (!text.empty()) attribution.push_back(text);
  in.metadata = {{"crewdesk:attribution", attribution},
                 {"crewdesk:elevation", elevation},
                 {"crewdesk:fonts", {{"regular", in.regular_fonts}, {"bold", in.bold_fonts}}},
                 {"crewdesk:theme", "light"}};
  return build_style(in);
}

}  // namespace crewdesk::map
