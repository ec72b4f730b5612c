// The families a browser reaches outside the API: the registration page, the update files
// and the interface's web build (the catch-all for GET and HEAD).
#pragma once

#include "api/api.hpp"

namespace crewdesk::web {

/// "/register": the registration page (404 when this server does not offer it).
void register_registration_routes(api::Routes& routes);
/// "/efb/crewdesk-update/{file}": the files of `update_dir`.
void register_update_routes(api::Routes& routes);
/// Every other GET and HEAD: the interface's web build, with the index page as fallback.
void register_web_build_routes(api::Routes& routes);

}  // namespace crewdesk::web
