// The map's route families outside the API: TileJSON, vector tiles and elevation tiles under
// /tiles (map/tile_routes.cpp), glyph ranges under /glyphs (map/glyph_routes.cpp). Public data:
// they need no client key and any origin may read them; a bearer token sent along must still
// be valid.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/api.hpp"
#include "map/map_services.hpp"

namespace crewdesk::map {

/// "/tiles/{source}.json", "/tiles/{source}/{z}/{x}/{y}.pbf", "/tiles/elevation/{z}/{x}/{y}.png".
void register_tile_routes(api::Routes& routes);
/// "/glyphs/{fontstack}/{start}-{end}.pbf".
void register_glyph_routes(api::Routes& routes);

/// What every public map route declares.
inline constexpr http::RouteOptions kPublicMapRoute{.access = http::Access::open,
                                                    .cors = http::Cors::any_origin};

/// The map's services of a call; 503 when this server has no map.
MapServices& map_of(const api::Call& call);

/// `text` without the ending `ext` (".pbf"), or nullopt when it does not end so.
std::optional<std::string> without_extension(std::string_view text, std::string_view ext);

}  // namespace crewdesk::map
