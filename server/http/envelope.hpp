// The service's answer format: a JSON object {code, message, data} with `code` equal to the
// HTTP status. Built here only; the request runner (api/endpoint.hpp) wraps every handler's
// answer and every failure in it.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "http/server.hpp"

namespace crewdesk::http {

/// The envelope {code, message, data} as a JSON response with `status`.
Response envelope_response(int status, std::string_view message, const nlohmann::json& data,
                           unsigned version = 11);

/// The same envelope around `data_json`, JSON text the handler serialised itself.
Response envelope_response_text(int status, std::string_view message, std::string_view data_json,
                                unsigned version = 11);

}  // namespace crewdesk::http
