// The map's services, built once at start: the tile, glyph and elevation services over the
// main store, the style document and the address its URLs point at. The handlers of its
// routes are in map/tile_routes.cpp and map/glyph_routes.cpp.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "core/settings.hpp"

namespace crewdesk::sqlite {
class Pool;
}
namespace crewdesk::store {
class NavdataStore;
class MapStore;
}  // namespace crewdesk::store
namespace crewdesk::tiles {
class TileService;
}
namespace crewdesk::glyphs {
class GlyphService;
}
namespace crewdesk::elevation {
class ElevationTiles;
}

namespace crewdesk::map {

/// Owns the map's services.
class MapServices {
 public:
  /// Builds the services and starts building the tile sources' data in the background, so
  /// that the first map does not wait for it.
  MapServices(const Settings& settings, sqlite::Pool& pool, store::NavdataStore& navdata);
  ~MapServices();
  MapServices(const MapServices&) = delete;
  MapServices& operator=(const MapServices&) = delete;

  /// The style document with URLs under `base_url`.
  nlohmann::json style(const std::string& base_url);
  /// The address to put into URLs for a request that named `host` in its Host header.
  std::string base_url(std::string_view host) const;

  tiles::TileService& tiles() { return *tiles_; }
  glyphs::GlyphService& glyphs() { return *glyphs_; }
  elevation::ElevationTiles& elevation() { return *elevation_; }
  store::MapStore& store() { return *store_; }

 private:
  const Settings& settings_;
  std::unique_ptr<store::MapStore> store_;
  std::unique_ptr<tiles::TileService> tiles_;
  std::unique_ptr<glyphs::GlyphService> glyphs_;
  std::unique_ptr<elevation::ElevationTiles> elevation_;
  std::atomic<bool> stopping_{false};
  std::thread warm_up_;
};

}  // namespace crewdesk::map
