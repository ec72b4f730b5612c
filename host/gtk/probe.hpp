// Hooks of the smoke-test probe build (CREWDESK_PROBE); in the product they compile to nothing.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "core/assembly/app_context.hpp"

namespace crewdesk::host::gtk {

#ifdef CREWDESK_PROBE
/// Adds the probe script and the handler that prints its report to standard output.
void probe_attach(WebKitUserContentManager* manager, const AppContext& context);
/// Notes which table entry answered a request.
void probe_record_served(std::string_view request_path, std::string_view key, bool fell_back);
/// Prints a URL the opener was asked to open ("CREWDESK_PROBE_OPENED <url>"); nothing is launched.
void probe_record_opened(std::string_view url);
#else
inline void probe_attach(WebKitUserContentManager*, const AppContext&) {}
inline void probe_record_served(std::string_view, std::string_view, bool) {}
inline void probe_record_opened(std::string_view) {}
#endif

}  // namespace crewdesk::host::gtk
