/*
 * Wraps a status, a message and data in one JSON body, either through a json value or as text
 * around data already serialised, with the same headers both ways.
 */
#include "http/envelope.hpp"

namespace crewdesk::http {

namespace {

using nlohmann::json;

Response json_answer(int status, unsigned version) {
  Response res{static_cast<bhttp::status>(status), version};
  res.set(bhttp::field::content_type, "application/json; charset=utf-8");
  res.set(bhttp::field::cache_control, "no-store");
  return res;
}

}  // namespace

Response envelope_response(int status, std::string_view message, const json& data,
                           unsigned version) {
  auto res = json_answer(status, version);
  const json envelope = {{"code", status}, {"message", message}, {"data", data}};
  // With the replace handler, invalid UTF-8 in a string becomes U+FFFD; the default handler would
  // throw.
  res.body() = envelope.dump(-1, ' ', false, json::error_handler_t::replace);
  return res;
}

Response envelope_response_text(int status, std::string_view message, std::string_view data_json,
                                unsigned version) {
  auto res = json_answer(status, version);
  std::string body = "{\"code\":" + std::to_string(status) + ",\"message\":" +
                     json(message).dump(-1, ' ', false, json::error_handler_t::replace) +
                     ",\"data\":";
  // Appended unparsed, so it must be exactly one JSON value: empty text would leave "data":
  // without a value and break the body.
  body.append(data_json);
  body.push_back('}');
  res.body() = std::move(body);
  return res;
}

}  // namespace crewdesk::http
