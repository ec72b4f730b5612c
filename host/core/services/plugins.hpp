// The native services the interface can call: process, update, opener and resources.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "core/assembly/app_builder.hpp"
#include "core/update/update_service.hpp"

namespace crewdesk::host {

/// Options of the link-opener service.
struct OpenerOptions {
  /// Adds the page script that sends external new-window link clicks to the opener.
  bool intercept_links = false;
};

/// process.exit and process.restart.
Plugin process_plugin();
/// update.check, update.download, update.install and update.downloadAndInstall.
Plugin update_plugin();
/// opener.openUrl and opener.revealItemInDir.
Plugin opener_plugin(OpenerOptions options);
/// resources.close.
Plugin resources_plugin();

/// The JSON description the interface receives for a release found by update.check.
nlohmann::json update_description(std::uint32_t rid, const UpdateRelease& release);

}  // namespace crewdesk::host
