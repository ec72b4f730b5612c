// Which navigations the web view allows, hands to the link opener or refuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::host {

/// What the web view does with a navigation or new-window request.
enum class NavigationVerdict {
  allow,            ///< an app page or a document internal to the page (about:, blob:, data:)
  open_externally,  ///< an http, https, mailto or tel link: the system's opener takes it
  refuse,           ///< anything else
};

/// The origin ("http://127.0.0.1:3515") of an absolute URL, or "" when it has none.
std::string origin_of(std::string_view url);

/// Classifies a navigation of the web view to `uri`, given the app's origins.
NavigationVerdict classify_navigation(std::string_view uri,
                                      const std::vector<std::string>& app_origins);

}  // namespace crewdesk::host
