/*
 * Adds the headers that let browser pages from listed origins read the answers. Ordinary answers
 * get the origin headers; preflight answers get those first, then the permitted methods, headers
 * and lifetime. An origin that is not listed gets no permission, only the Vary entry.
 */
#include "http/cors.hpp"

#include <algorithm>

namespace crewdesk::http {

namespace {
constexpr std::string_view kAllowedMethods = "GET, POST, OPTIONS";
constexpr std::string_view kAllowedHeaders =
    "Accept-Language, Authorization, Content-Type, x-beta-api-key";
constexpr std::string_view kPreflightMaxAgeSeconds = "600";
}  // namespace

// Walks the comma-separated list, trimming spaces and ignoring case. With "Accept-Encoding,
// Origin" already set, adding "origin" changes nothing; a "*" covers every name.
void add_vary(Response& res, std::string_view name) {
  const auto current = res[bhttp::field::vary];
  if (current.empty()) {
    res.set(bhttp::field::vary, name);
    return;
  }
  // Already listed (field names are case-insensitive)?
  std::string_view rest = current;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    // Without a comma, find gives npos and substr takes all that is left, so the last item needs
    // no special case.
    auto item = rest.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (boost::beast::iequals(item, name) || item == "*") return;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  res.set(bhttp::field::vary, std::string(current) + ", " + std::string(name));
}

bool CorsPolicy::allows(std::string_view origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

void CorsPolicy::decorate(const Request& req, Response& res) const {
  auto origin = req[bhttp::field::origin];
  // Comes before the origin check, because a refused answer depends on the origin too: a cache
  // must not replay it to a listed one.
  add_vary(res, "Origin");
  if (origin.empty() || !allows(origin)) return;
  // Echoes the one matching origin, as the header cannot carry a list.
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
  // Checked again because decorate() does not report whether it accepted the origin.
  if (origin.empty() || !allows(origin)) return;
  res.set(bhttp::field::access_control_allow_methods, kAllowedMethods);
  res.set(bhttp::field::access_control_allow_headers, kAllowedHeaders);
  res.set(bhttp::field::access_control_max_age, kPreflightMaxAgeSeconds);
}

}  // namespace crewdesk::http
