#include "map/map_settings.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace crewdesk::map {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& key, const std::string& problem) {
  throw std::invalid_argument("setting \"map." + key + "\" " + problem);
}

std::string read_url(const json& v, const std::string& key, bool template_needed) {
  if (!v.is_string()) fail(key, "must be a text");
  auto url = v.get<std::string>();
  if (url.empty()) return url;
  if (!url.starts_with("http://") && !url.starts_with("https://"))
    fail(key, "must be an http:// or https:// address (or empty for none)");
  if (template_needed &&
      (url.find("{z}") == std::string::npos || url.find("{x}") == std::string::npos ||
       url.find("{y}") == std::string::npos))
    fail(key, "must contain {z}, {x} and {y}");
  if (!template_needed)
    while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

void apply_map_settings(MapSettings& s, const json& doc) {
  if (!doc.is_object()) throw std::invalid_argument("setting \"map\" must be an object");
  for (const auto& [key, v] : doc.items()) {
    if (key == "public_url") {
      s.public_url = read_url(v, key, false);
    } else if (key == "tile_cache_mb") {
      if (!v.is_number_unsigned() || v.get<std::uint64_t>() > 65536)
        fail(key, "must be a whole number from 0 to 65536");
      s.tile_cache_bytes = static_cast<std::size_t>(v.get<std::uint64_t>()) << 20;
    } else if (key == "glyph_cache_mb") {
      if (!v.is_number_unsigned() || v.get<std::uint64_t>() > 65536)
        fail(key, "must be a whole number from 0 to 65536");
      s.glyph_cache_bytes = v.get<std::uint64_t>() << 20;
    } else if (key == "font_dirs") {
      if (!v.is_array()) fail(key, "must be a list of folders");
      s.font_dirs.clear();
      for (const auto& d : v) {
        if (!d.is_string() || d.get<std::string>().empty()) fail(key, "must be a list of folders");
        s.font_dirs.emplace_back(d.get<std::string>());
      }
    } else if (key == "elevation_tiles_url") {
      s.elevation_tiles_url = read_url(v, key, true);
    } else if (key == "imagery_tiles_url") {
      s.imagery_tiles_url = read_url(v, key, true);
    } else if (key == "imagery_attribution") {
      if (!v.is_string()) fail(key, "must be a text");
      s.imagery_attribution = v.get<std::string>();
    } else if (key == "auto_basemap") {
      if (!v.is_boolean()) fail(key, "must be true or false");
      s.auto_basemap_given = true;
    } else {
      throw std::invalid_argument("unknown setting \"map." + key + "\"");
    }
  }
}

}  // namespace crewdesk::map
