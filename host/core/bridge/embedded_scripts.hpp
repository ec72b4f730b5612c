#pragma once

#include <string_view>

// The page scripts in host/bridge/ and host/probe/, compiled in by resgen.
namespace crewdesk::host::scripts {

/// Defines window.__CREWDESK_HOST__; rendered with its settings by render_bridge_script().
extern const std::string_view bridge_js;
/// Sends external new-window link clicks to opener.openUrl.
extern const std::string_view link_intercept_js;

}  // namespace crewdesk::host::scripts
