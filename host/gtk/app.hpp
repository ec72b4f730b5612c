// Running the application on GTK: services, the window `main` and the event loop.
#pragma once

#include "core/assembly/app_builder.hpp"
#include "core/assembly/app_context.hpp"

namespace crewdesk::host::gtk {

/// Runs the application: sets up the services, opens the window `main` and runs the GTK
/// event loop on the calling (main) thread until the window closes. Returns the exit status.
int run_app(const AppBuilder& builder, const AppContext& context);

}  // namespace crewdesk::host::gtk
