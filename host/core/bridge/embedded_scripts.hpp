// The page scripts compiled into the host from host/bridge/ by resgen.
#pragma once

#include <string_view>

namespace crewdesk::host::scripts {

/// Defines window.__CREWDESK_HOST__; rendered with its settings by render_bridge_script().
extern const std::string_view kBridgeScript;
/// Sends external new-window link clicks to opener.openUrl.
extern const std::string_view kLinkInterceptScript;

}  // namespace crewdesk::host::scripts
