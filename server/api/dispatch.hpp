// Runs one API request: route lookup, the client key and token checks, the handler, and
// the mapping of every failure to a status and an envelope (the one place that does so).
#pragma once

#include <string>
#include <vector>

#include "api/api.hpp"

namespace crewdesk::api {

/// Builds the envelope {code, message, data} as a JSON response with `status`.
http::Response envelope_response(int status, std::string_view message, const json& data,
                                 unsigned version = 11);

/// The same envelope around `data_json`, JSON text serialised by the handler.
http::Response envelope_response_text(int status, std::string_view message,
                                      std::string_view data_json, unsigned version = 11);

/// Answers requests below the base path.
class ApiDispatcher {
 public:
  ApiDispatcher(Services& services, RouteTable routes);

  /// `segments` are the decoded path segments after "crewdesk-api".
  http::Response handle(const http::Request& req, const std::vector<std::string>& segments,
                        http::QueryParams query, const http::Peer& peer,
                        const std::string& request_id);

 private:
  ApiResponse run(const http::Request& req, const std::vector<std::string>& segments,
                  http::QueryParams query, const http::Peer& peer, const std::string& request_id);
  Caller authenticate(const http::Request& req) const;

  Services& services_;
  RouteTable routes_;
};

}  // namespace crewdesk::api
