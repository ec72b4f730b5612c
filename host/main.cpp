// The desktop host's entry: process start in its fixed order.
#include <cstdio>
#include <cstdlib>

#include "core/assembly/app_builder.hpp"
#include "core/assembly/app_context.hpp"
#include "core/assembly/build_config.hpp"
#include "core/services/plugins.hpp"
#include "gtk/app.hpp"

namespace crewdesk::host {
namespace generated {
const ResourceTable& embedded_resource_table() noexcept;
}  // namespace generated

/// Exit status when the application context cannot be built.
inline constexpr int kContextFailureStatus = 101;

int run() {
  AppBuilder builder = AppBuilder::with_defaults();
  builder.plugin(process_plugin());
  builder.plugin(update_plugin());
  builder.plugin(opener_plugin({.intercept_links = true}));
  builder.setup([](PluginHost&) -> Status { return {}; });

  const auto context = build_on_large_stack([] {
    return build_app_context(generated::build_config(), generated::embedded_resource_table());
  });
  if (!context) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::abort();
  }
  if (!context->ok()) {
    std::fprintf(stderr, "crewdesk: the generated application context failed during creation: %s\n",
                 context->error().c_str());
    return kContextFailureStatus;
  }
  return gtk::run_app(builder, context->value());
}

}  // namespace crewdesk::host

// The command line is deliberately ignored: the host reads no arguments of its own.
int main() {
  return crewdesk::host::run();
}
