// The tile family: TileJSON per source, vector tiles through the cache (ETag, gzip), and
// Terrarium elevation tiles from the imported grid.
#include "api/messages.hpp"
#include "elevation/elevation_grid.hpp"
#include "http/cached_bytes.hpp"
#include "map/map_services.hpp"
#include "map/routes.hpp"
#include "map/tiles/tile_service.hpp"

namespace crewdesk::map {
namespace {

using api::ApiError;
using api::ApiResponse;
using api::Call;
using api::Verb;

// Tiles whose URL names their data version never change; the rest revalidate.
constexpr const char* kImmutable = "public, max-age=604800";
constexpr const char* kRevalidate = "no-cache";
constexpr const char* kVectorTileType = "application/vnd.mapbox-vector-tile";

// The address "{z}/{x}/{y}<ext>" of a tile route: 400 when it is not whole numbers, 404 when
// out of range or with another extension.
tiles::TileId tile_address(const api::ApiRequest& req, std::string_view ext) {
  const auto y = without_extension(req.param("y"), ext);
  if (!y) throw api::not_found("not found");
  tiles::TileId id;
  switch (tiles::parse_tile_id(req.param("z"), req.param("x"), *y, tiles::kMaxTileZoom, id)) {
    case tiles::TileIdProblem::none:
      return id;
    case tiles::TileIdProblem::malformed:
      throw ApiError(400, "a tile address is /{z}/{x}/{y} with whole numbers");
    case tiles::TileIdProblem::out_of_range:
      break;
  }
  throw api::not_found("no such tile: z above " + std::to_string(tiles::kMaxTileZoom) +
                       " or x, y outside 0..2^z-1");
}

ApiResponse tilejson(Call& call) {
  auto& map = map_of(call);
  const auto name = without_extension(call.request.param("file"), ".json");
  if (!name || !tiles::TileService::has_source(*name)) throw api::not_found("unknown tile source");
  const auto& raw = call.request.raw();
  const auto doc = map.tiles().tilejson(*name, map.base_url(call.request.header("host")));
  return api::document(http::json_document_response(raw, doc->dump(), kRevalidate));
}

ApiResponse vector_tile(Call& call) {
  auto& map = map_of(call);
  const auto source = call.request.param("source");
  if (!tiles::TileService::has_source(source)) throw api::not_found("unknown tile source");
  const auto answer = map.tiles().tile(source, tile_address(call.request, ".pbf"));
  if (answer.status != 200) throw ApiError(answer.status, answer.message);
  // A tile under a data version never changes; one without may change with the next import.
  const char* cache = call.request.query("v") ? kImmutable : kRevalidate;
  return api::document(http::cached_bytes_response(call.request.raw(), answer.tile.bytes,
                                                   answer.tile.etag, kVectorTileType, cache,
                                                   answer.tile.gzipped));
}

ApiResponse elevation_tile(Call& call) {
  auto& map = map_of(call);
  const auto t = map.elevation().tile(tile_address(call.request, ".png"));
  if (!t) throw api::not_found("no elevation here: no grid imported, or the tile is outside it");
  return api::document(
      http::cached_bytes_response(call.request.raw(), t->bytes, t->etag, "image/png", kRevalidate));
}

ApiResponse no_such_tile_path(Call&) {
  throw api::not_found("not found");
}

}  // namespace

MapServices& map_of(const Call& call) {
  if (call.services.map == nullptr)
    throw ApiError(503, api::message(call.request.language(), api::Message::map_unavailable));
  return *call.services.map;
}

std::optional<std::string> without_extension(std::string_view text, std::string_view ext) {
  if (text.size() <= ext.size() || !text.ends_with(ext)) return std::nullopt;
  return std::string(text.substr(0, text.size() - ext.size()));
}

void register_tile_routes(api::Routes& routes) {
  routes.add(Verb::get, "/tiles/{file}", kPublicMapRoute, tilejson);
  routes.add(Verb::get, "/tiles/{source}/{z}/{x}/{y}", kPublicMapRoute, vector_tile);
  routes.add(Verb::get, "/tiles/elevation/{z}/{x}/{y}", kPublicMapRoute, elevation_tile);
  routes.add(Verb::get, "/tiles/{*rest}", kPublicMapRoute, no_such_tile_path);
}

}  // namespace crewdesk::map
