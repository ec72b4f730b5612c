/*
 * Takes one API request through route lookup, the client key check, the token check and the
 * handler, and turns the outcome, result or exception, into an HTTP response.
 * ApiDispatcher::handle is the way in. It calls run, which throws on every refusal and calls
 * authenticate only for user routes, and the catch blocks in handle map the exceptions to
 * statuses. The services are held by reference, so they must outlive the dispatcher.
 */
#include "api/dispatch.hpp"

#include "api/messages.hpp"
#include "auth/jwt.hpp"
#include "auth/session_tokens.hpp"
#include "core/log.hpp"
#include "store/sqlite/sqlite.hpp"

namespace crewdesk::api {
namespace bhttp = boost::beast::http;

namespace {

constexpr std::string_view kClientKeyHeader = "x-beta-api-key";

// Each segment gets a leading slash: {"dispatch", "route"} gives "/dispatch/route", and an empty
// list gives "/". The segments are already decoded, so a slash inside one looks like a separator
// here; matching works on the segments, not on this text.
std::string joined_path(const std::vector<std::string>& segments) {
  std::string p;
  for (const auto& s : segments) p += "/" + s;
  return p.empty() ? "/" : p;
}

std::string method_list(const std::vector<Verb>& verbs) {
  std::string out;
  for (auto v : verbs) {
    if (!out.empty()) out += ", ";
    out += std::string(bhttp::to_string(v));
  }
  return out;
}

// The language of the failure messages written here, before a handler has the request.
Lang lang_of(const http::Request& req) {
  // Beast gives an empty view for an absent field, so answer_language must cope with empty text.
  const auto v = req[bhttp::field::accept_language];
  return answer_language(std::string_view(v.data(), v.size()));
}

}  // namespace

http::Response envelope_response(int status, std::string_view message, const json& data,
                                 unsigned version) {
  http::Response res{static_cast<bhttp::status>(status), version};
  json envelope = {{"code", status}, {"message", message}, {"data", data}};
  res.set(bhttp::field::content_type, "application/json; charset=utf-8");
  res.set(bhttp::field::cache_control, "no-store");
  // The replace handler turns invalid UTF-8 into U+FFFD where dump would otherwise throw. That
  // matters because handle builds the response after its catch blocks, where an exception would
  // escape.
  res.body() = envelope.dump(-1, ' ', false, json::error_handler_t::replace);
  return res;
}

// The text is spliced in unparsed, so it must be exactly one complete JSON value: status 200,
// message "ok" and text [1] give {"code":200,"message":"ok","data":[1]}. Empty text would leave
// the envelope malformed, which is why handle takes the other builder for it.
http::Response envelope_response_text(int status, std::string_view message,
                                      std::string_view data_json, unsigned version) {
  http::Response res{static_cast<bhttp::status>(status), version};
  res.set(bhttp::field::content_type, "application/json; charset=utf-8");
  res.set(bhttp::field::cache_control, "no-store");
  std::string body = "{\"code\":" + std::to_string(status) + ",\"message\":" +
                     json(message).dump(-1, ' ', false, json::error_handler_t::replace) +
                     ",\"data\":";
  body.append(data_json);
  body.push_back('}');
  res.body() = std::move(body);
  return res;
}

ApiDispatcher::ApiDispatcher(Services& services, RouteTable routes)
    : services_(services), routes_(std::move(routes)) {}

// A verified token is not enough: its session family must still be live in the store and belong to
// the same user, so a family that is no longer live stops its tokens before they expire.
Caller ApiDispatcher::authenticate(const http::Request& req) const {
  auto header = req[bhttp::field::authorization];
  auto token = bearer_token(std::string_view(header.data(), header.size()));
  if (!token) throw unauthorized("missing access token");
  auto claims = services_.tokens.verify(*token, services_.clock.now_s());
  if (!claims) throw unauthorized("access token expired or invalid");
  auto owner = services_.store.sessions().live_family(claims->family_id);
  if (!owner || owner->user_id != claims->user_id) throw unauthorized("access token revoked");
  // The name comes from the store's record of the session, not from the token.
  return Caller{owner->user_id, owner->username, claims->family_id};
}

ApiResponse ApiDispatcher::run(const http::Request& req, const std::vector<std::string>& segments,
                               http::QueryParams query, const http::Peer& peer,
                               const std::string& request_id) {
  auto match = routes_.router().match(req.method(), segments);
  if (!match.value) {
    // A path that exists under other methods answers 405 with those methods in Allow; only a path
    // with no method at all is a 404.
    if (!match.allowed.empty()) {
      ApiError e(405, "method " + std::string(req.method_string()) + " is not allowed here");
      e.headers.emplace_back("Allow", method_list(match.allowed));
      throw e;
    }
    throw not_found(message(lang_of(req), Message::unknown_operation, joined_path(segments)));
  }
  const Route& route = *match.value;
  // Every access level but open needs the client key, so a user route needs both the key and a
  // token.
  if (route.access != Access::open) {
    auto key = req[kClientKeyHeader];
    if (key.empty()) throw ApiError(403, message(lang_of(req), Message::client_key_missing));
    // The comparison time must not depend on where the first differing byte is.
    if (!auth::constant_time_equal(std::string_view(key.data(), key.size()),
                                   services_.client_access_key))
      throw ApiError(403, message(lang_of(req), Message::client_key_invalid));
  }
  std::optional<Caller> caller;
  if (route.access == Access::user) caller = authenticate(req);
  ApiRequest request(req, joined_path(segments), std::move(match.params), std::move(query),
                     peer.address, request_id);
  // The handler gets a pointer to a local of this function, or null on routes that do not require
  // a user, so it must neither keep it nor use it unchecked there.
  Call call{request, services_, caller ? &*caller : nullptr};
  return route.handler(call);
}

http::Response ApiDispatcher::handle(const http::Request& req,
                                     const std::vector<std::string>& segments,
                                     http::QueryParams query, const http::Peer& peer,
                                     const std::string& request_id) {
  auto lang = [&] { return lang_of(req); };
  ApiResponse out;
  try {
    out = run(req, segments, std::move(query), peer, request_id);
  } catch (const ApiError& e) {
    out = ApiResponse{e.status(), e.what(), e.data(), e.headers};
  } catch (const json::exception& e) {
    // A handler read a member with the wrong type: the body was not what it must be.
    out = ApiResponse{400, "request body has a member of the wrong type", nullptr, {}};
  } catch (const sqlite::Error& e) {
    // The low byte of an extended SQLite code is its primary code: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY. Without the mask such variants would be answered with 500
    // instead of a 503 that invites a retry.
    bool busy = (e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED;
    log::error("store_failed", {{"rid", request_id}, {"what", e.what()}});
    out = busy ? ApiResponse{503, message(lang(), Message::service_busy), nullptr,
                             {{"Retry-After", "1"}}}
               : ApiResponse{500, message(lang(), Message::internal_error), nullptr, {}};
  } catch (const std::exception& e) {
    log::error("handler_failed", {{"rid", request_id}, {"what", e.what()}});
    out = ApiResponse{500, message(lang(), Message::internal_error), nullptr, {}};
  }
  auto res = out.data_json.empty()
                 ? envelope_response(out.status, out.message, out.data, req.version())
                 : envelope_response_text(out.status, out.message, out.data_json, req.version());
  // set replaces a field of the same name, so a handler can override Content-Type or
  // Cache-Control, and of two entries with one name the last stays.
  for (const auto& [name, value] : out.headers) res.set(name, value);
  return res;
}

}  // namespace crewdesk::api
