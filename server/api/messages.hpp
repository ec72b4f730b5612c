// The API's messages that the interface shows to people as they stand, in the three
// languages. Most validation messages (400) stay English: they describe the request and reach a
// person only where the interface chooses to pass them on; those the interface shows as they
// stand (an unknown procedure type) are here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/languages.hpp"

namespace crewdesk::api {

enum class Message {
  sign_in_rate_limited,
  favorite_limit,  // {{value}}: the limit
  pin_limit,       // {{value}}
  note_limit,      // {{value}}
  service_busy,
  internal_error,
  navdata_unavailable,
  map_unavailable,
  weather_unavailable,
  client_key_missing,
  client_key_invalid,
  unknown_operation,  // {{value}}: the path
  guest_disabled,
  oidc_disabled,
  airport_not_found,     // {{value}}: the identifier asked for
  airport_id_not_found,  // {{value}}: the record id asked for
  disk_full,
  read_only,
  sign_in_at_once,     // attempts still being checked; not a failure limit
  sign_in_queue_full,  // the password hashing queue is full
  misdirected_host,
  procedure_type_invalid,  // {{value}}: the type asked for
  chart_not_found,         // {{value}}: the chart id asked for
  chart_address_invalid,   // a chart file address that is forged, altered or expired
  chart_unavailable,       // a chart whose file cannot be drawn or read now
  operator_required,
  charts_unavailable,
  chart_airport_unknown,  // {{value}}: the ICAO code
  fetch_queue_full,
  fetch_task_not_found,      // {{value}}: the task id
  provider_token_not_found,  // {{value}}: the token's pk_id
  provider_token_none_effective,
  provider_tokens_unreadable,
  // The route text's problems: {{value}} is the token, {{position}} its place in the route,
  // {{related}} the airway or fix it concerns.
  route_too_short,
  route_departure_unknown,
  route_destination_unknown,
  route_token_unknown,
  route_procedure_part,
  route_airway_no_entry,
  route_airway_not_at_fix,
  route_airway_no_exit,
  route_exit_not_on_airway,
  route_airway_one_way,
  route_airport_without_position,  // {{value}}: the airport's identifier
  route_same_airports,             // {{value}}: the identifier given for both ends
};

/// The text of `m` in `lang`, with "{{value}}" replaced by `value`.
std::string message(Lang lang, Message m, std::string_view value = {});
/// The text of `m` in `lang` with "{{value}}", "{{position}}" and "{{related}}" replaced.
std::string message(Lang lang, Message m, std::string_view value, std::size_t position,
                    std::string_view related);
/// The same with a number for "{{value}}".
std::string message(Lang lang, Message m, long long value);

/// The language of an API answer for an Accept-Language value: English when the client names
/// none of the three, as the API spoke before it had languages.
Lang answer_language(std::string_view accept_language);

}  // namespace crewdesk::api
