// The map settings: the "map" object of the server's settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace crewdesk::map {

/// The map settings (the "map" object of the server's settings file); every member is
/// documented in server/README.md.
struct MapSettings {
  /// The address clients reach this server at, for the URLs inside the style and TileJSON;
  /// empty = the address the request came to when it is one of the server's own names.
  std::string public_url;
  /// Bytes of encoded tiles kept in memory.
  std::size_t tile_cache_bytes = 128u << 20;
  /// Bytes of rendered glyph ranges kept on disk (the least recently used go first).
  std::uint64_t glyph_cache_bytes = 128u << 20;
  /// Folders searched for fonts.
  std::vector<std::filesystem::path> font_dirs = {"/usr/share/fonts"};
  /// A Terrarium elevation tile service ({z}/{x}/{y} template) the style uses when no
  /// elevation grid was imported; empty = none.
  std::string elevation_tiles_url;
  /// An imagery tile service ({z}/{x}/{y} template) for the satellite preset; empty = none.
  std::string imagery_tiles_url;
  std::string imagery_attribution;
  /// True when the file still names "map.auto_basemap". The key is accepted so that older
  /// settings files keep working, but it does nothing: the base map comes only from
  /// `import basemap`, and the server logs a warning saying so.
  bool auto_basemap_given = false;
};

/// Applies a "map" settings object; throws std::invalid_argument naming the setting.
void apply_map_settings(MapSettings& settings, const nlohmann::json& doc);

}  // namespace crewdesk::map
