/*
 * Cuts a URL down to its origin and uses that to decide whether a navigation stays in the app,
 * opens outside or is refused.
 */
#include "core/policies/navigation_policy.hpp"

#include <algorithm>

#include "core/policies/opener_policy.hpp"

namespace crewdesk::host {

std::string origin_of(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  const std::size_t path = url.find_first_of("/?#", scheme_end + 3);
  return std::string(url.substr(0, path));
}

NavigationVerdict classify_navigation(std::string_view uri,
                                      const std::vector<std::string>& app_origins) {
  const std::string origin = origin_of(uri);
  // App origins are tested first, since an http development origin would otherwise be taken for an
  // external link.
  if (!origin.empty() &&
      std::find(app_origins.begin(), app_origins.end(), origin) != app_origins.end()) {
    return NavigationVerdict::allow;
  }
  const std::string scheme = url_scheme(uri);
  if (scheme == "about" || scheme == "blob" || scheme == "data") return NavigationVerdict::allow;
  if (check_openable_url(uri).ok()) return NavigationVerdict::open_externally;
  return NavigationVerdict::refuse;
}

}  // namespace crewdesk::host
