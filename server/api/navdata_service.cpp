// The navigation-data service outside the API: the version record and the ATC sector outlines
// the interface downloads (/navdata/version.json, /navdata/app.json). Public data like the
// map's: no client key, any origin.
#include "api/groups.hpp"
#include "api/messages.hpp"
#include "atc/sector_catalogue.hpp"
#include "http/cached_bytes.hpp"

namespace crewdesk::api {
namespace {

constexpr RouteOptions kServiceRoute{.access = Access::open, .cors = Cors::any_origin};
// A new import may replace the sectors at any time.
constexpr const char* kRevalidate = "no-cache";

atc::SectorCatalogue& sectors_of(const Call& call) {
  if (call.services.sectors == nullptr)
    throw ApiError(503, message(call.request.language(), Message::navdata_unavailable));
  return *call.services.sectors;
}

ApiResponse version(Call& call) {
  const auto body = sectors_of(call).version().dump();
  return document(http::json_document_response(call.request.raw(), body, kRevalidate));
}

ApiResponse sector_records(Call& call) {
  // The current set, whatever version the client says it has.
  const auto body = sectors_of(call).records().dump();
  return document(http::json_document_response(call.request.raw(), body, kRevalidate));
}

ApiResponse no_such_file(Call&) {
  throw not_found("not found");
}

}  // namespace

void register_navdata_service_routes(Routes& routes) {
  routes.add(Verb::get, "/navdata/version.json", kServiceRoute, version);
  routes.add(Verb::get, "/navdata/app.json", kServiceRoute, sector_records);
  routes.add(Verb::get, "/navdata/{*rest}", kServiceRoute, no_such_file);
}

}  // namespace crewdesk::api
