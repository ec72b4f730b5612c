// The application builder: the services and setup steps the application starts with.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assembly/app_context.hpp"
#include "core/bridge/commands.hpp"
#include "core/common/result.hpp"
#include "core/services/desktop_platform.hpp"
#include "core/services/handle_table.hpp"

namespace crewdesk::host {

/// What a service sees of the running application when it is set up.
class PluginHost {
 public:
  virtual ~PluginHost() = default;
  virtual const AppContext& context() const = 0;
  virtual CommandRegistry& commands() = 0;
  virtual HandleTable& handles() = 0;
  virtual DesktopPlatform& platform() = 0;
  /// Adds a script that runs at document start in every app page, after the bridge.
  virtual void add_page_script(std::string source) = 0;
};

/// A native service: a name and the step that registers its commands and scripts.
struct Plugin {
  std::string name;
  std::function<Status(PluginHost&)> init;
};

/// Collects the services and setup steps; the backend runs them in order when the
/// application starts.
class AppBuilder {
 public:
  /// A builder with default settings: the resource-handle commands and nothing else.
  static AppBuilder with_defaults();

  AppBuilder& plugin(Plugin plugin);
  AppBuilder& setup(std::function<Status(PluginHost&)> step);

  const std::vector<Plugin>& plugins() const noexcept { return plugins_; }
  const std::vector<std::function<Status(PluginHost&)>>& setup_steps() const noexcept {
    return setup_;
  }

 private:
  std::vector<Plugin> plugins_;
  std::vector<std::function<Status(PluginHost&)>> setup_;
};

}  // namespace crewdesk::host
