// The settings fixed at build time from config/build.json and config/local.json.
#pragma once

#include <string_view>

namespace crewdesk::host {

/// Settings fixed at build time from config/build.json and config/local.json.
struct BuildConfig {
  std::string_view product_name;
  std::string_view display_name;
  std::string_view version;
  std::string_view bundle_id;
  std::string_view scheme;          ///< the internal URI scheme ("crewdesk")
  std::string_view origin;          ///< the app origin ("crewdesk://localhost")
  std::string_view dev_server_url;  ///< the development interface ("http://127.0.0.1:3515/")
  std::string_view update_endpoint;
  std::string_view update_public_key;  ///< base64 of a minisign public-key file, or empty
  bool dev_server = false;             ///< load the development interface instead of the table
};

namespace generated {
/// The settings this executable was built with.
const BuildConfig& build_config() noexcept;
}  // namespace generated

}  // namespace crewdesk::host
