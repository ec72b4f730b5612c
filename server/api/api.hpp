// What every handler sees, whatever family it belongs to: the parsed request, the
// application's services, the signed-in caller, and the way to answer (a value) or fail
// (ApiError). The request runner (api/endpoint.hpp) builds the call and turns the answer or
// the failure into the response.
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
#include "http/route_table.hpp"
#include "http/server.hpp"
#include "http/url.hpp"

namespace crewdesk::api {

using nlohmann::json;
using Verb = boost::beast::http::verb;
using http::Access;
using http::Bearer;
using http::Cors;
using http::RouteOptions;
using http::RunOn;

/// An expected failure that ends one request with a status and an envelope message.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, const std::string& message, json data = nullptr)
      : std::runtime_error(message), status_(status), data_(std::move(data)) {}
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
ApiError not_found(const std::string& message);
/// 401 with `WWW-Authenticate: Bearer`, so that the client knows to sign in again.
ApiError unauthorized(const std::string& message);

/// The token of an Authorization header value "Bearer <token>" (the scheme in any letter case),
/// or nullopt when the value is not one.
std::optional<std::string_view> bearer_token(std::string_view authorization);

/// One request, as a handler sees it.
class ApiRequest {
 public:
  ApiRequest(const http::Request& raw, const http::Peer& peer, std::string path,
             http::PathParams params, std::vector<std::string> rest, http::QueryParams query,
             std::string request_id);

  Verb method() const { return raw_.method(); }
  /// The decoded path, e.g. "/crewdesk-api/user/history".
  const std::string& path() const { return path_; }
  /// A captured "{name}" segment (decoded); empty when absent.
  std::string_view param(std::string_view name) const;
  /// The decoded segments a trailing "{*name}" of the route took.
  const std::vector<std::string>& rest() const { return rest_; }
  /// The first query value of `name`.
  std::optional<std::string_view> query(std::string_view name) const;
  const http::QueryParams& query_params() const { return query_; }
  /// A request header; empty when absent.
  std::string_view header(std::string_view name) const;
  /// The JSON body: {} when empty; ApiError 400 when malformed or nested too deeply.
  const json& body() const;
  /// The request as it came, for handlers that answer with a document of their own (tiles,
  /// pages, files) and read conditional or content-negotiation headers.
  const http::Request& raw() const { return raw_; }
  /// The connection it came on.
  const http::Peer& peer() const { return peer_; }
  const std::string& client_address() const { return peer_.address; }
  const std::string& request_id() const { return request_id_; }
  /// The language for messages a person reads (Accept-Language; English when none of ours).
  Lang language() const;

 private:
  const http::Request& raw_;
  const http::Peer& peer_;
  std::string path_;
  http::PathParams params_;
  std::vector<std::string> rest_;
  http::QueryParams query_;
  std::string request_id_;
  mutable std::optional<json> body_;
};

/// The signed-in account of a request that carried a valid access token.
struct Caller {
  std::int64_t user_id = 0;
  std::string username;
  std::string family_id;
};

/// A handler's answer: the envelope's `data` and `message` with a status (200 by default), or
/// a document of its own.
struct ApiResponse {
  int status = 200;
  std::string message = "success";
  json data = nullptr;
  std::vector<std::pair<std::string, std::string>> headers;
  /// `data` already serialised as JSON text; sent in its place when not empty, so that a
  /// handler keeping its records serialised does not rebuild them for every answer.
  std::string data_json = {};
  /// A whole answer that is not an envelope (a tile, a glyph range, a page, a file); the
  /// runner only adds the headers every answer carries.
  std::optional<http::Response> document = std::nullopt;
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

/// An answer that is a document of its own rather than an envelope.
inline ApiResponse document(http::Response response) {
  ApiResponse res;
  res.document = std::move(response);
  return res;
}

/// Everything a handler gets for one call.
struct Call {
  const ApiRequest& request;
  Services& services;
  /// The account of a valid access token the request carried; null without one (always set
  /// on Access::user routes).
  const Caller* caller;

  /// The caller; only valid on Access::user routes.
  const Caller& user() const { return *caller; }
};

/// A handler: a function of the call; it never touches sockets or SQL.
using Handler = std::function<ApiResponse(Call&)>;

/// The server's route table (built in app/routes.cpp from every family's register function).
using Routes = http::RouteTable<Handler>;
/// The API's part of the table: patterns below "/crewdesk-api".
using ApiRoutes = Routes::Scope;

}  // namespace crewdesk::api
