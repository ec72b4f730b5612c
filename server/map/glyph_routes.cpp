// The glyph family: signed distance field ranges of the installed fonts, for the map's labels.
#include "http/cached_bytes.hpp"
#include "map/glyphs/glyph_service.hpp"
#include "map/map_services.hpp"
#include "map/routes.hpp"
#include "map/tiles/tile_cache.hpp"

namespace crewdesk::map {
namespace {

using api::ApiError;
using api::ApiResponse;
using api::Call;
using api::Verb;

// A range of a font stack never changes while the fonts stay installed.
constexpr const char* kGlyphCache = "public, max-age=604800";

ApiResponse glyph_range(Call& call) {
  auto& map = map_of(call);
  const auto range = without_extension(call.request.param("range"), ".pbf");
  if (!range) throw api::not_found("not found");
  const auto answer = map.glyphs().range(call.request.param("fontstack"), *range);
  switch (answer.problem) {
    case glyphs::RangeProblem::none:
      return api::document(http::cached_bytes_response(call.request.raw(), answer.pbf,
                                                       tiles::content_etag(*answer.pbf),
                                                       "application/x-protobuf", kGlyphCache));
    case glyphs::RangeProblem::unknown_font:
      throw api::not_found(answer.message);
    case glyphs::RangeProblem::bad_range:
    case glyphs::RangeProblem::bad_stack:
      break;
  }
  throw ApiError(400, answer.message);
}

ApiResponse no_such_glyph_path(Call&) {
  throw api::not_found("not found");
}

}  // namespace

void register_glyph_routes(api::Routes& routes) {
  routes.add(Verb::get, "/glyphs/{fontstack}/{range}", kPublicMapRoute, glyph_range);
  routes.add(Verb::get, "/glyphs/{*rest}", kPublicMapRoute, no_such_glyph_path);
}

}  // namespace crewdesk::map
