// Cross-origin rules for browsers: an allow-list of origins, preflight answers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "http/server.hpp"

namespace crewdesk::http {

/// Adds `name` to the response's Vary list unless it is there already.
void add_vary(Response& res, std::string_view name);

/// The allow-list and the headers it adds.
class CorsPolicy {
 public:
  explicit CorsPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {}

  /// Adds origins to the list; only before requests are served.
  void allow(const std::vector<std::string>& origins) {
    origins_.insert(origins_.end(), origins.begin(), origins.end());
  }
  /// True when `origin` is on the list (exact, case-sensitive match as browsers send it).
  bool allows(std::string_view origin) const;
  /// Adds Access-Control-Allow-Origin and Vary when the request's origin is allowed.
  void decorate(const Request& req, Response& res) const;
  /// True for an OPTIONS request with Access-Control-Request-Method.
  static bool is_preflight(const Request& req);
  /// Adds the preflight headers (methods, headers, max age) for an allowed origin.
  void decorate_preflight(const Request& req, Response& res) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace crewdesk::http
