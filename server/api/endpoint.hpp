// The request runner: the one road of every request the server answers. On the I/O thread it
// checks the Host the request was sent to, looks the route up and says where its work runs; there
// it checks the client key and any bearer token, calls the handler, maps every failure to a status,
// wraps the answer in the envelope (unless the handler sent a document), adds CORS and
// x-request-id, and logs the request.
#pragma once

#include <string>
#include <string_view>

#include "api/api.hpp"
#include "http/cors.hpp"
#include "http/host_check.hpp"

namespace crewdesk::api {

/// Runs requests through the route table.
class Endpoint {
 public:
  Endpoint(Services& services, Routes routes, const http::CorsPolicy& cors, bool log_requests);

  /// On the connection's I/O thread, without blocking: the work that answers `request`, and
  /// where it runs (the route's place; the worker pool whenever a token has to be checked).
  http::Work accept(http::Request&& request, const http::Peer& peer);
  /// Answers a request the transport refused (too large, malformed) in the same form.
  http::Response refuse(boost::beast::http::status status, std::string_view message,
                        const http::Request* request, const http::Peer& peer);

  /// One request on its way through the runner (defined in endpoint.cpp).
  struct Exchange;

 private:
  http::Response run(Exchange& exchange);
  http::Response refuse_host(const Exchange& exchange, http::HostVerdict verdict) const;
  ApiResponse respond(Exchange& exchange);
  Caller authenticate(std::string_view token) const;
  void log_request(const Exchange& exchange, unsigned status) const;

  Services& services_;
  Routes routes_;
  const http::CorsPolicy& cors_;
  http::HostPolicy hosts_;
  bool log_requests_;
};

}  // namespace crewdesk::api
