// The map's part of the server: the tile, glyph and elevation services, the navigation-data
// service (version and ATC sectors), the style document, and the answers to the map's own
// paths ("/tiles/...", "/glyphs/...", "/navdata/...").
#pragma once

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.hpp"
#include "http/server.hpp"
#include "http/url.hpp"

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

namespace crewdesk::mapstyle {

/// Owns the map's services; built once at start.
class MapComponent {
 public:
  MapComponent(const Settings& settings, sqlite::Pool& pool, store::NavdataStore& navdata);
  ~MapComponent();

  /// Answers a map path (the first segment "tiles", "glyphs" or "navdata"); nullopt for any
  /// other path.
  std::optional<http::Response> handle(const http::Request& req,
                                       const std::vector<std::string>& segments,
                                       const http::QueryParams& query);
  /// The style document with URLs under `base_url`.
  nlohmann::json style(const std::string& base_url);
  /// The address to put into URLs for a request that named `host` in its Host header.
  std::string base_url(std::string_view host) const;

  /// The navigation-data service's version record.
  nlohmann::json navdata_version();
  /// The sector records.
  nlohmann::json navdata_sectors();

  tiles::TileService& tiles() { return *tiles_; }
  glyphs::GlyphService& glyphs() { return *glyphs_; }
  elevation::ElevationTiles& elevation() { return *elevation_; }
  store::MapStore& store() { return *store_; }

 private:
  std::optional<http::Response> answer(const http::Request& req,
                                       const std::vector<std::string>& segments,
                                       const http::QueryParams& query);
  const Settings& settings_;
  std::unique_ptr<store::MapStore> store_;
  std::unique_ptr<tiles::TileService> tiles_;
  std::unique_ptr<glyphs::GlyphService> glyphs_;
  std::unique_ptr<elevation::ElevationTiles> elevation_;
  std::atomic<bool> stopping_{false};
  std::thread background_;
};

/// Where the elevation grid lives in a data directory.
std::filesystem::path elevation_dir(const std::filesystem::path& data_dir);

/// Converts Natural Earth from `node_modules` into the store of `pool`; `progress` gets one
/// line per step. Throws when the packages are missing or unreadable.
std::size_t import_basemap(sqlite::Pool& pool, const std::filesystem::path& node_modules,
                           const std::function<void(const std::string&)>& progress);

}  // namespace crewdesk::mapstyle
