// The app's internal URI scheme, served from the built-in resource table.
#pragma once

#include <webkit2/webkit2.h>

#include "core/assembly/app_context.hpp"

namespace crewdesk::host::gtk {

/// Serves the app's internal scheme from the built-in resource table and marks the scheme
/// secure and CORS-enabled. `context` must outlive `web_context`.
void register_resource_scheme(WebKitWebContext* web_context, const AppContext& context);

}  // namespace crewdesk::host::gtk
