// Every path the server answers, in one table: the API's groups below "/crewdesk-api", the
// navigation-data service, tiles, glyphs, the registration page, the update files and the web
// build. Each family registers its routes from the file of its domain; this is where they are
// mounted.
#pragma once

#include "api/api.hpp"
#include "core/settings.hpp"

namespace crewdesk {

/// The route table of a server with `settings`.
api::Routes build_routes(const Settings& settings);

}  // namespace crewdesk
