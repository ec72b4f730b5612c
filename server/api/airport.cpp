// "/airport/{airport_icao}/runways" and "/airport/{airport_icao}/frequencies".
#include "api/groups.hpp"
#include "api/messages.hpp"
#include "api/navdata_records.hpp"

namespace crewdesk::api {
namespace {

using nlohmann::json;

navdata::StoredAirport find_airport(Call& call) {
  const auto icao = require_identifier(call.request.param("airport_icao"), "airport_icao");
  auto a = navdata_of(call).store.airport_by_ident(icao);
  if (!a) throw not_found(message(call.request.language(), Message::airport_not_found, icao));
  return *std::move(a);
}

// The list as JSON text, records written straight into it.
template <class Rows, class ToText>
ApiResponse list_answer(const Rows& rows, ToText to_text, const std::string& airport_ident) {
  std::string text = "[";
  for (const auto& row : rows) {
    if (text.size() > 1) text += ',';
    text += to_text(row, airport_ident);
  }
  text += ']';
  return ok_text(std::move(text));
}

ApiResponse runways(Call& call) {
  const auto a = find_airport(call);
  return list_answer(navdata_of(call).store.runways(a.id), runway_text, a.ident);
}

ApiResponse frequencies(Call& call) {
  const auto a = find_airport(call);
  return list_answer(navdata_of(call).store.frequencies(a.id), frequency_text, a.ident);
}

}  // namespace

void register_airport_routes(ApiRoutes& routes) {
  routes.add(Verb::get, "/airport/{airport_icao}/runways", Access::client, runways);
  routes.add(Verb::get, "/airport/{airport_icao}/frequencies", Access::client, frequencies);
}

}  // namespace crewdesk::api
