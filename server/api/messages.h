// The API's messages that the interface shows to people as they stand, in the three
// languages. Validation messages (400) stay English: they describe the request and reach a
// person only where the interface chooses to pass them on.
#pragma once

#include <string>

#include "core/languages.h"

namespace crewdesk::api {

enum class Message {
  sign_in_rate_limited,
  favorite_limit,  // {{n}}: the limit
  pin_limit,       // {{n}}
  note_limit,      // {{n}}
  service_busy,
  internal_error,
  navdata_unavailable,
  map_unavailable,
  weather_unavailable,
};

/// The text of `m` in `lang`, with "{{n}}" replaced by `n`.
std::string message(Lang lang, Message m, long long n = 0);

/// The language of an API answer for an Accept-Language value: English when the client names
/// none of the three, as the API spoke before it had languages.
Lang answer_language(std::string_view accept_language);

}  // namespace crewdesk::api
