// What every operation handler sees: the parsed request, the application's services, the
// signed-in caller, and the way to answer (a value) or fail (ApiError).
#pragma once

#include <boost/beast/http/verb.hpp>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/services.hpp"
#include "core/languages.hpp"
#include "http/router.hpp"
#include "http/server.hpp"
#include "http/url.hpp"

namespace crewdesk::api {

using nlohmann::json;
using Verb = boost::beast::http::verb;

/// An expected failure that ends one request with a status and an envelope message.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string message, json data = nullptr)
      : std::runtime_error(std::move(message)), status_(status), data_(std::move(data)) {}
  int status() const { return status_; }
  const json& data() const { return data_; }
  /// Extra response headers (Retry-After, WWW-Authenticate).
  std::vector<std::pair<std::string, std::string>> headers;

 private:
  int status_;
  json data_;
};

/// 400 for a body or query field; the message names the field and `data.field` holds it.
ApiError invalid_field(std::string_view field, std::string_view problem);
/// 404 with a message.
ApiError not_found(std::string message);
/// 401 with `WWW-Authenticate: Bearer`, so that the client knows to sign in again.
ApiError unauthorized(std::string message);

/// The token of an Authorization header value "Bearer <token>" (the scheme in any letter case),
/// or nullopt when the value is not one.
std::optional<std::string_view> bearer_token(std::string_view authorization);

/// One request below the base path, as a handler sees it.
class ApiRequest {
 public:
  ApiRequest(const http::Request& raw, std::string path, http::PathParams params,
             http::QueryParams query, std::string client_address, std::string request_id);

  Verb method() const { return raw_.method(); }
  /// The path below "/crewdesk-api", e.g. "/user/history".
  const std::string& path() const { return path_; }
  /// A captured "{name}" segment (decoded); empty when absent.
  std::string_view param(std::string_view name) const;
  /// The first query value of `name`.
  std::optional<std::string_view> query(std::string_view name) const;
  const http::QueryParams& query_params() const { return query_; }
  /// A request header; empty when absent.
  std::string_view header(std::string_view name) const;
  /// The JSON body: {} when empty; ApiError 400 when malformed or nested too deeply.
  const json& body() const;
  const std::string& client_address() const { return client_address_; }
  const std::string& request_id() const { return request_id_; }
  /// The language for messages a person reads (Accept-Language; English when none of ours).
  Lang language() const;

 private:
  const http::Request& raw_;
  std::string path_;
  http::PathParams params_;
  http::QueryParams query_;
  std::string client_address_;
  std::string request_id_;
  mutable std::optional<json> body_;
};

/// The signed-in account of a request to a user operation.
struct Caller {
  std::int64_t user_id = 0;
  std::string username;
  std::string family_id;
};

/// A handler's answer: the envelope's `data` and `message` with a status (200 by default).
struct ApiResponse {
  int status = 200;
  std::string message = "success";
  json data = nullptr;
  std::vector<std::pair<std::string, std::string>> headers;
  /// `data` already serialised as JSON text; sent in its place when not empty, so that a
  /// handler keeping its records serialised does not rebuild them for every answer.
  std::string data_json = {};
};

/// A successful answer carrying `data`.
inline ApiResponse ok(json data = nullptr, std::string message = "success") {
  return ApiResponse{200, std::move(message), std::move(data), {}};
}

/// A successful answer whose `data` is already JSON text.
inline ApiResponse ok_text(std::string data_json) {
  ApiResponse res = ok();
  res.data_json = std::move(data_json);
  return res;
}

/// Everything a handler gets for one call.
struct Call {
  const ApiRequest& request;
  Services& services;
  const Caller* caller;  // set for Access::user routes

  /// The caller; only valid on Access::user routes.
  const Caller& user() const { return *caller; }
};

/// Who may call an operation.
enum class Access {
  open,    // anyone (health, home)
  client,  // requests carrying the client access key
  user,    // the client access key and a live access token
};

/// A handler: a pure function of the call; it never touches sockets or SQL.
using Handler = std::function<ApiResponse(Call&)>;

/// A registered operation.
struct Route {
  Access access;
  Handler handler;
};

/// The API's operations, by method and path pattern below the base path.
class RouteTable {
 public:
  /// Registers one operation; `pattern` like "/airport/{airport_icao}/runways".
  void add(Verb method, std::string_view pattern, Access access, Handler handler) {
    router_.add(method, pattern, Route{access, std::move(handler)});
  }
  const http::Router<Route>& router() const { return router_; }

 private:
  http::Router<Route> router_;
};

}  // namespace crewdesk::api
