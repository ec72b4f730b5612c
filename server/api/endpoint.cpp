/*
 * Decides where each HTTP request runs, then answers it and logs it. accept judges the host,
 * parses the target and finds the route, and returns a Work: a place to run and a closure. The
 * closure calls run, which calls respond; respond returns an answer or throws a refusal, and run
 * maps that to a status. An Exchange shared with the closure carries what accept found, so nothing
 * is looked up twice. refuse_host and refuse answer without run, so they set the request id and
 * log for themselves.
 */
#include "api/endpoint.hpp"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "api/messages.hpp"
#include "auth/jwt.hpp"
#include "auth/password_queue.hpp"
#include "auth/session_tokens.hpp"
#include "core/log.hpp"
#include "http/envelope.hpp"
#include "store/failures.hpp"
#include "store/sqlite/sqlite.hpp"

namespace crewdesk::api {
namespace bhttp = boost::beast::http;

namespace {

constexpr std::string_view kClientKeyHeader = "x-beta-api-key";
// A longer path is cut in the log, which bounds the size of a log line whatever the client sends.
constexpr std::size_t kLoggedPathChars = 200;
constexpr std::string_view kRetryAfterBusyS = "1";
// A full hashing queue drains within a few hashes.
constexpr std::string_view kRetryAfterHashingS = "2";

// The random prefix is drawn once per process and the atomic counter keeps ids distinct across
// threads: with prefix 1a2b3c4d the first id is "1a2b3c4d-000001". Six digits are a minimum, and
// even a full 64-bit counter needs only 25 characters and the terminator, which fits the buffer.
std::string new_request_id() {
  static const std::uint32_t prefix = std::random_device{}();
  static std::atomic<std::uint64_t> counter{0};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08x-%06llx", prefix, static_cast<unsigned long long>(++counter));
  return buf;
}

// The result borrows the bytes of v, so it is valid only as long as the request it came from.
std::string_view sv(boost::beast::string_view v) {
  return std::string_view(v.data(), v.size());
}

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
  return answer_language(sv(req[bhttp::field::accept_language]));
}

std::optional<std::string_view> bearer_of(const http::Request& req) {
  return bearer_token(sv(req[bhttp::field::authorization]));
}

// The one mapping of a store failure, for every route family.
ApiResponse store_failure_response(const sqlite::Error& e, Services& services, Lang lang,
                                   const std::string& rid) {
  // The code, errno and text go only to the log; the client gets a general message and can quote
  // the request id.
  log::error("store_failed",
             {{"rid", rid}, {"code", e.code()}, {"errno", e.system_errno()}, {"what", e.what()}});
  const store::FailureKind kind = store::failure_kind(e);
  // Health reports failing writes from here on, without waiting for its own probe.
  services.store.note_failure(kind, e.what(), services.clock.now_ms());
  // Only a busy store is worth an immediate retry, so only that case sends Retry-After; a
  // read-only store is also 503 but without it. The kind other falls out of the switch to the 500
  // below.
  switch (kind) {
    case store::FailureKind::busy:
      return ApiResponse{503,
                         message(lang, Message::service_busy),
                         nullptr,
                         {{"Retry-After", std::string(kRetryAfterBusyS)}}};
    case store::FailureKind::disk_full:
      return ApiResponse{507, message(lang, Message::disk_full), nullptr, {}};
    case store::FailureKind::read_only:
      return ApiResponse{503, message(lang, Message::read_only), nullptr, {}};
    case store::FailureKind::other:
      break;
  }
  return ApiResponse{500, message(lang, Message::internal_error), nullptr, {}};
}

}  // namespace

/// One request on its way through the runner.
struct Endpoint::Exchange {
  http::Request request;
  http::Peer peer;
  std::string id = new_request_id();
  // Taken when the request is accepted, so the logged time includes any wait for a thread.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Empty when the request target could not be parsed.
  std::optional<http::Target> target;
  // Keeps its default, with no route, for malformed targets, preflights and refused hosts, because
  // accept does not look up a route for them.
  Routes::Match match;
  bool preflight = false;
  /// The password hashing queue had no room: answered at once with 503.
  bool hashing_full = false;
};

Endpoint::Endpoint(Services& services, Routes routes, const http::CorsPolicy& cors,
                   bool log_requests)
    : services_(services),
      routes_(std::move(routes)),
      cors_(cors),
      hosts_(services.settings.public_hosts, services.settings.map.public_url),
      log_requests_(log_requests) {}

// Only sorts the request; the answer is computed when the returned closure runs. The closures
// capture this, so the Endpoint must outlive every Work it hands out.
http::Work Endpoint::accept(http::Request&& request, const http::Peer& peer) {
  // The request moves into the Exchange first and is read from there afterwards, since the
  // parameter no longer holds it.
  auto ex = std::make_shared<Exchange>(Exchange{std::move(request), peer});
  ex->target = http::parse_target(sv(ex->request.target()));
  // A name the server does not answer to is refused before anything else looks at the
  // request: no handler runs and no origin is allowed to read the answer.
  if (const auto host = hosts_.judge(ex->request, peer.port); host != http::HostVerdict::accepted)
    return http::Work{RunOn::io_thread, [this, ex, host] { return refuse_host(*ex, host); }};
  ex->preflight = http::CorsPolicy::is_preflight(ex->request);
  // Malformed targets, preflights and paths without a route are answered from memory.
  RunOn where = RunOn::io_thread;
  if (ex->target && !ex->preflight) {
    ex->match = routes_.find(ex->request.method(), ex->target->segments);
    if (const auto* route = ex->match.value) {
      where = route->options.run_on;
      // Checking a token reads the store, which may block.
      if (where == RunOn::io_thread && route->options.bearer == Bearer::access_token &&
          bearer_of(ex->request))
        where = RunOn::workers;
    }
  }
  if (where == RunOn::password_hashing) {
    // The place is taken before the work is queued, so requests beyond the limit are turned away
    // here instead of piling up behind slow hashes.
    auto place = services_.password_queue.enter();
    if (!place) {
      ex->hashing_full = true;
      // Goes through run like any other answer, so the 503 gets its CORS headers, request id and
      // log line; respond sees the flag and throws.
      return http::Work{RunOn::io_thread, [this, ex] { return run(*ex); }};
    }
    // The place is given back once the answer is computed.
    return http::Work{where, [this, ex, place = std::move(place)] { return run(*ex); }};
  }
  return http::Work{where, [this, ex] { return run(*ex); }};
}

// Handles only a token that is present; respond decides whether a missing one matters. The session
// family is checked in the store on every call, so a token whose family is no longer live fails
// before it expires.
Caller Endpoint::authenticate(std::string_view token) const {
  auto claims = services_.tokens.verify(token, services_.clock.now_s());
  if (!claims) throw unauthorized("access token expired or invalid");
  auto owner = services_.store.sessions().live_family(claims->family_id);
  if (!owner || owner->user_id != claims->user_id) throw unauthorized("access token revoked");
  return Caller{owner->user_id, owner->username, claims->family_id};
}

// The order of the checks matters: target and match are dereferenced further down without a test,
// so the malformed, preflight and no-route cases must leave first.
ApiResponse Endpoint::respond(Exchange& ex) {
  const auto& req = ex.request;
  if (!ex.target) throw ApiError(400, "malformed request target");
  if (ex.preflight) {
    const auto origin = req[bhttp::field::origin];
    // No client key is asked for here, because browsers send a preflight without the custom
    // headers of the real request. A missing origin is refused like a forbidden one.
    if (origin.empty() || !cors_.allows(sv(origin))) throw ApiError(403, "origin not allowed");
    http::Response res{bhttp::status::no_content, req.version()};
    cors_.decorate_preflight(req, res);
    return document(std::move(res));
  }
  if (!ex.match.value) {
    if (ex.match.allowed.empty()) throw not_found("not found");
    ApiError e(405, "method " + std::string(req.method_string()) + " is not allowed here");
    e.headers.emplace_back("Allow", method_list(ex.match.allowed));
    throw e;
  }
  // Tested before the key and the token, so a request that cannot be served costs no store read.
  if (ex.hashing_full) {
    ApiError e(503, message(lang_of(req), Message::sign_in_queue_full));
    e.headers.emplace_back("Retry-After", std::string(kRetryAfterHashingS));
    throw e;
  }
  const auto& route = *ex.match.value;
  const auto& options = route.options;
  if (options.access != Access::open) {
    const auto key = sv(req[kClientKeyHeader]);
    if (key.empty()) throw ApiError(403, message(lang_of(req), Message::client_key_missing));
    if (!auth::constant_time_equal(key, services_.client_access_key))
      throw ApiError(403, message(lang_of(req), Message::client_key_invalid));
  }
  std::optional<Caller> caller;
  if (options.bearer == Bearer::access_token) {
    // A missing token is not yet an error: a route open to both kinds of callers then runs without
    // one. A token that is sent must be good, though, and a bad one is refused even on an open
    // route.
    if (const auto token = bearer_of(req)) caller = authenticate(*token);
  }
  // A route for users or operators must also set bearer to access_token; otherwise caller stays
  // empty and every request ends in this 401.
  const bool needs_user = options.access == Access::user || options.access == Access::operator_;
  if (needs_user && !caller) throw unauthorized("missing access token");
  if (options.access == Access::operator_ &&
      !services_.store.accounts().has_role(caller->user_id, store::kOperatorRole))
    throw ApiError(403, message(lang_of(req), Message::operator_required));
  // The parameters, the rest and the query are moved out of the exchange, so respond can run only
  // once for each. raw_path and match.value stay in place, because run and log_request read them
  // later.
  ApiRequest request(req, ex.peer, joined_path(ex.target->segments), std::move(ex.match.params),
                     std::move(ex.match.rest), std::move(ex.target->query), ex.id);
  // The handler gets null when no token was accepted, and the pointer is good only during the
  // call.
  Call call{request, services_, caller ? &*caller : nullptr};
  return route.handler(call);
}

// The specific catch blocks stand before std::exception, because the first that matches wins.
// Failures then take the same way out as results, so they too get CORS headers, a request id and a
// log line.
http::Response Endpoint::run(Exchange& ex) {
  const auto& req = ex.request;
  ApiResponse out;
  try {
    out = respond(ex);
  } catch (const ApiError& e) {
    out = ApiResponse{e.status(), e.what(), e.data(), e.headers};
  } catch (const nlohmann::json::exception&) {
    // A handler read a member with the wrong type: the body was not what it must be.
    out = ApiResponse{400, "request body has a member of the wrong type", nullptr, {}};
  } catch (const sqlite::Error& e) {
    out = store_failure_response(e, services_, lang_of(req), ex.id);
  } catch (const std::exception& e) {
    log::error("handler_failed", {{"rid", ex.id}, {"what", e.what()}});
    out = ApiResponse{500, message(lang_of(req), Message::internal_error), nullptr, {}};
  }
  http::Response res;
  // A finished document, such as the preflight answer, wins over the envelope, and its own status
  // counts instead of out.status. Empty data_json means that the handler left its data as a JSON
  // value.
  if (out.document)
    res = std::move(*out.document);
  else if (out.data_json.empty())
    res = http::envelope_response(out.status, out.message, out.data, req.version());
  else
    res = http::envelope_response_text(out.status, out.message, out.data_json, req.version());
  // Runs for documents as well as envelopes, and a header set here replaces one of the same name.
  for (const auto& [name, value] : out.headers) res.set(name, value);

  // Applied to errors too, since otherwise a page on an allowed origin could not read why its
  // request failed.
  cors_.decorate(req, res);
  // Null when no route was found, so a 404 or 405 never gets the wildcard origin.
  const auto* route = ex.match.value;
  // Public data without credentials: any page may draw it (allowed origins keep their own).
  if (route && route->options.cors == Cors::any_origin &&
      res.find(bhttp::field::access_control_allow_origin) == res.end())
    res.set(bhttp::field::access_control_allow_origin, "*");
  res.set("x-request-id", ex.id);
  // Reads the status from the finished response, which is right for documents too.
  log_request(ex, res.result_int());
  return res;
}

void Endpoint::log_request(const Exchange& ex, unsigned status) const {
  if (!log_requests_) return;
  const auto ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ex.started)
          .count();
  // A target that could not be parsed is logged as "-".
  std::string path = ex.target ? ex.target->raw_path : std::string("-");
  if (path.size() > kLoggedPathChars) path.resize(kLoggedPathChars);
  // The time is kept to two decimals: 12.3456 ms becomes 1234.56, rounds to 1235 and is logged as
  // 12.35.
  log::info("request", {{"rid", ex.id},
                        {"method", std::string(ex.request.method_string())},
                        {"path", path},
                        {"status", status},
                        {"ms", std::round(ms * 100) / 100},
                        {"peer", ex.peer.address}});
}

// A well-formed name that is not served here answers 421, and a missing or malformed header 400.
// No CORS headers are added, so a page on another origin cannot read the answer.
http::Response Endpoint::refuse_host(const Exchange& ex, http::HostVerdict verdict) const {
  const bool misdirected = verdict == http::HostVerdict::misdirected;
  const int status = misdirected ? 421 : 400;
  auto res =
      http::envelope_response(status,
                              misdirected ? message(lang_of(ex.request), Message::misdirected_host)
                              : verdict == http::HostVerdict::missing ? "missing Host header"
                                                                      : "malformed Host header",
                              nullptr, ex.request.version());
  // A request without a usable Host is malformed: nothing more is read from its connection.
  if (!misdirected) res.keep_alive(false);
  res.set("x-request-id", ex.id);
  log_request(ex, static_cast<unsigned>(status));
  return res;
}

// Answers without an Exchange, so it draws its own request id and logs 0 ms for want of a start
// time. req may be null; method and path are then logged as "-", no CORS headers are added and the
// response keeps the default HTTP version.
http::Response Endpoint::refuse(bhttp::status status, std::string_view message,
                                const http::Request* req, const http::Peer& peer) {
  const auto rid = new_request_id();
  auto res = http::envelope_response(static_cast<int>(status), message, nullptr);
  res.set("x-request-id", rid);
  std::string path = "-", method = "-";
  if (req) {
    // A browser can read the refusal only with the CORS headers of its origin.
    cors_.decorate(*req, res);
    method = std::string(req->method_string());
    // A target that does not parse leaves the path as "-"; the refusal is still sent and logged.
    if (auto target = http::parse_target(sv(req->target())))
      path = target->raw_path.substr(0, kLoggedPathChars);
  }
  // A refusal is always logged: it tells the operator about limits being hit.
  log::info("request", {{"rid", rid},
                        {"method", method},
                        {"path", path},
                        {"status", static_cast<int>(status)},
                        {"ms", 0},
                        {"peer", peer.address}});
  return res;
}

}  // namespace crewdesk::api
