#include "http/cors.h"

#include <algorithm>

namespace crewdesk::http {

namespace {
constexpr std::string_view kAllowedMethods = "GET, POST, OPTIONS";
constexpr std::string_view kAllowedHeaders = "Authorization, Content-Type, x-beta-api-key";
constexpr std::string_view kPreflightMaxAgeSeconds = "600";
}  // namespace

bool CorsPolicy::allows(std::string_view origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

void CorsPolicy::decorate(const Request& req, Response& res) const {
  auto origin = req[bhttp::field::origin];
  res.set(bhttp::field::vary, "Origin");
  if (origin.empty() || !allows(origin)) return;
  res.set(bhttp::field::access_control_allow_origin, origin);
  res.set(bhttp::field::access_control_expose_headers, "x-request-id, Retry-After");
}

bool CorsPolicy::is_preflight(const Request& req) {
  return req.method() == bhttp::verb::options &&
         req.find(bhttp::field::access_control_request_method) != req.end();
}

void CorsPolicy::decorate_preflight(const Request& req, Response& res) const {
  decorate(req, res);
  auto origin = req[bhttp::field::origin];
  if (origin.empty() || !allows(origin)) return;
  res.set(bhttp::field::access_control_allow_methods, kAllowedMethods);
  res.set(bhttp::field::access_control_allow_headers, kAllowedHeaders);
  res.set(bhttp::field::access_control_max_age, kPreflightMaxAgeSeconds);
}

}  // namespace crewdesk::http
