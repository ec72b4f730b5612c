/*
 * Gathers plugins and setup steps in the order they are added; each adding call returns the
 * builder itself, so calls can be chained.
 */
#include "core/assembly/app_builder.hpp"

#include "core/services/plugins.hpp"

namespace crewdesk::host {

AppBuilder AppBuilder::with_defaults() {
  AppBuilder builder;
  builder.plugin(resources_plugin());
  return builder;
}

AppBuilder& AppBuilder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::setup(std::function<Status(PluginHost&)> step) {
  setup_.push_back(std::move(step));
  return *this;
}

}  // namespace crewdesk::host
