// "/dispatch/route/parse": a route text read against the navigation data and the airports'
// procedures, with every token that cannot be read named in the client's language.
#include <string>

#include "api/groups.hpp"
#include "api/messages.hpp"
#include "api/navdata_records.hpp"
#include "api/validate.hpp"
#include "dispatch/route_parse.hpp"
#include "dispatch/route_tokens.hpp"

namespace crewdesk::api {
namespace {

/// Bytes of a token repeated in a message; a longer one is cut at a character boundary.
constexpr std::size_t kEchoedTokenBytes = 32;

// The switch has no default, so a compiler can point out an enumerator added without a case. The
// return after it serves values outside the enumeration.
Message message_of(dispatch::RouteProblem p) {
  using P = dispatch::RouteProblem;
  switch (p) {
    case P::too_short:
      return Message::route_too_short;
    case P::departure_unknown:
      return Message::route_departure_unknown;
    case P::destination_unknown:
      return Message::route_destination_unknown;
    case P::unknown_token:
      return Message::route_token_unknown;
    case P::procedure_part:
      return Message::route_procedure_part;
    case P::airway_no_entry:
      return Message::route_airway_no_entry;
    case P::airway_not_at_fix:
      return Message::route_airway_not_at_fix;
    case P::airway_no_exit:
      return Message::route_airway_no_exit;
    case P::exit_not_on_airway:
      return Message::route_exit_not_on_airway;
    case P::airway_one_way:
      return Message::route_airway_one_way;
  }
  return Message::route_token_unknown;
}

// These codes do not change with the language, so a client can match on them. They are not always
// the enumerator's name: procedure_part gives "procedure_part_unknown". A new problem needs a case
// both here and in message_of.
std::string_view code_of(dispatch::RouteProblem p) {
  using P = dispatch::RouteProblem;
  switch (p) {
    case P::too_short:
      return "too_short";
    case P::departure_unknown:
      return "departure_unknown";
    case P::destination_unknown:
      return "destination_unknown";
    case P::unknown_token:
      return "unknown_token";
    case P::procedure_part:
      return "procedure_part_unknown";
    case P::airway_no_entry:
      return "airway_without_entry";
    case P::airway_not_at_fix:
      return "airway_not_at_fix";
    case P::airway_no_exit:
      return "airway_without_exit";
    case P::exit_not_on_airway:
      return "exit_not_on_airway";
    case P::airway_one_way:
      return "airway_one_way";
  }
  return "unknown_token";
}

// With a two-byte character at bytes 31 and 32, the cut starts at 32, finds a continuation byte
// and steps back to 31, so the result is the first 31 bytes and the ellipsis. A token of exactly
// 32 bytes is returned whole.
std::string echoed(const std::string& token) {
  if (token.size() <= kEchoedTokenBytes) return token;
  std::size_t cut = kEchoedTokenBytes;
  while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0U) == 0x80U) --cut;
  return token.substr(0, cut) + "…";
}

ApiResponse parse_route(Call& call) {
  const std::string text =
      require_text(call.request.body(), "route_string", dispatch::kMaxRouteBytes, false);
  // size() counts bytes, so text with multi-byte characters reaches this limit with fewer
  // characters.
  if (text.size() > dispatch::kMaxRouteBytes) {
    throw invalid_field("route_string",
                        "is longer than " + std::to_string(dispatch::kMaxRouteBytes) + " bytes");
  }
  // The tokens are split here only to be counted, which bounds the work before any lookup in the
  // navigation data.
  if (dispatch::route_tokens(text).size() > dispatch::kMaxRouteTokens) {
    throw invalid_field("route_string",
                        "has more than " + std::to_string(dispatch::kMaxRouteTokens) + " elements");
  }
  const Lang lang = call.request.language();
  // Checked after the field, so a bad route_string is reported even while there is no navigation
  // data.
  if (call.services.navdata == nullptr) {
    throw ApiError(503, message(lang, Message::navdata_unavailable));
  }
  const Services& services = call.services;
  // The lambda holds a reference to the services and is only used during this call. An airport
  // without a catalogue yields nullopt, and a catalogue without "runways" yields a JSON null
  // instead of an exception.
  dispatch::RouteSources sources{
      call.services.navdata->store,
      [&services](const navdata::StoredAirport& a) -> std::optional<dispatch::ProcedureCatalogue> {
        auto catalogue = airport_catalogue(services, a);
        if (!catalogue) return std::nullopt;
        return dispatch::ProcedureCatalogue{catalogue->data.value("runways", nlohmann::json()),
                                            catalogue->generated};
      }};
  // Problems in the route text do not fail the request: they come back in parsed.errors, and the
  // answer is still a success.
  auto parsed = dispatch::parse_route(text, sources);
  nlohmann::json errors = nlohmann::json::array();
  for (const auto& e : parsed.errors) {
    // The shortened token goes into both the "token" member and the message, so a long one is
    // repeated in neither.
    const std::string token = echoed(e.token);
    errors.push_back(
        {{"position", e.position},
         {"token", token},
         {"code", code_of(e.problem)},
         {"message", message(lang, message_of(e.problem), token, e.position, e.related)}});
  }
  // The member is set even when nothing went wrong, so clients can rely on an array, empty for a
  // clean route.
  parsed.data["errors"] = std::move(errors);
  return ok(std::move(parsed.data));
}

}  // namespace

void register_dispatch_route_parse_routes(ApiRoutes& routes) {
  routes.add(Verb::post, "/dispatch/route/parse", Access::user, parse_route);
}

}  // namespace crewdesk::api
