// The application context: settings, permissions, resources and the window, built at start.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/assembly/build_config.hpp"
#include "core/common/result.hpp"
#include "core/policies/permissions.hpp"
#include "core/resources/resource_table.hpp"

namespace crewdesk::host {

/// Stack size of the thread that builds the application context.
inline constexpr std::size_t kContextThreadStackBytes = std::size_t{8} * 1024 * 1024;
/// Initial inner size of the window `main`, in logical pixels.
inline constexpr int kMainWindowWidth = 1900;
inline constexpr int kMainWindowHeight = 1400;

/// The window created at start.
struct WindowConfig {
  std::string label;
  std::string title;
  int width = kMainWindowWidth;
  int height = kMainWindowHeight;
  std::string url;  ///< what the web view loads first
};

/// Everything the running application needs: settings, permissions and resources.
struct AppContext {
  BuildConfig config;
  Permissions permissions;
  const ResourceTable* resources = nullptr;
  WindowConfig window;
  std::vector<std::string> bridge_origins;  ///< origins whose pages get the bridge
  std::filesystem::path executable;         ///< the installed executable (updates replace it)
};

/// Builds and checks the context from the build settings and the resource table.
Result<AppContext> build_app_context(const BuildConfig& config, const ResourceTable& resources);

/// Runs `build` on its own thread with a kContextThreadStackBytes stack and waits for it.
/// nullopt when that thread cannot be created.
std::optional<Result<AppContext>> build_on_large_stack(
    const std::function<Result<AppContext>()>& build);

}  // namespace crewdesk::host
