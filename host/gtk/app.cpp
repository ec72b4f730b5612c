/*
 * Starts GTK, runs the plugins and setup steps, renders the bridge script, then creates the
 * workers, bridge and window around the GTK main loop. Plugins and setup steps share one command
 * registry, handle table and desktop through a host object, which also gathers the page scripts
 * they add. A failed step on the way prints one line and gives exit status 1. The desktop's quit
 * callback leaves its results in two locals, which are read once the loop has ended and the inner
 * scope is torn down.
 */
#include "gtk/app.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/bridge/bridge.hpp"
#include "core/bridge/embedded_scripts.hpp"
#include "core/threads/worker_pool.hpp"
#include "gtk/desktop.hpp"
#include "gtk/main_loop.hpp"
#include "gtk/web_view.hpp"

namespace crewdesk::host::gtk {
namespace {

constexpr std::string_view kPlatformName = "linux";

// Borrows everything except the page scripts, so what is passed in must outlive it.
class AppPluginHost final : public PluginHost {
 public:
  AppPluginHost(const AppContext& context, CommandRegistry& commands, HandleTable& handles,
                DesktopPlatform& platform)
      : context_(context), commands_(commands), handles_(handles), platform_(platform) {}

  const AppContext& context() const override { return context_; }
  CommandRegistry& commands() override { return commands_; }
  HandleTable& handles() override { return handles_; }
  DesktopPlatform& platform() override { return platform_; }
  // Scripts stay in the order added and are collected once, after the last setup step; one added
  // later would not reach the window.
  void add_page_script(std::string source) override { page_scripts_.push_back(std::move(source)); }
  std::vector<std::string>& page_scripts() { return page_scripts_; }

 private:
  const AppContext& context_;
  CommandRegistry& commands_;
  HandleTable& handles_;
  DesktopPlatform& platform_;
  std::vector<std::string> page_scripts_;
};

int fail_to_run(const std::string& why) {
  std::fprintf(stderr, "crewdesk: running the application failed: %s\n", why.c_str());
  return 1;
}

}  // namespace

int run_app(const AppBuilder& builder, const AppContext& context) {
  // No argv is handed to GTK: the host interprets no command-line arguments.
  if (!gtk_init_check(nullptr, nullptr)) return fail_to_run("no display could be opened");
  g_set_application_name(std::string(context.config.product_name).c_str());

  // These defaults stand when the window is closed or a signal ends the loop. The callback below
  // writes them by reference.
  int exit_code = 0;
  bool restart = false;
  GlibMainThread main_thread;
  HandleTable handles;
  CommandRegistry commands;
  GtkDesktop desktop(main_thread, [&](int code, bool again) {
    exit_code = code;
    restart = again;
    gtk_main_quit();
  });
  AppPluginHost host(context, commands, handles, desktop);
  for (const Plugin& plugin : builder.plugins()) {
    if (auto ok = plugin.init(host); !ok)
      return fail_to_run("the " + plugin.name + " service: " + ok.error());
  }
  for (const auto& step : builder.setup_steps()) {
    if (auto ok = step(host); !ok) return fail_to_run("the setup step: " + ok.error());
  }

  // One token serves both sides: it is copied into the script here and moved into the bridge
  // further down, so rendering must come first.
  auto token = new_bridge_token();
  if (!token) return fail_to_run(token.error());
  auto bridge_script = render_bridge_script(
      scripts::kBridgeScript, {kBridgeHandlerName, *token, std::string(context.config.version),
                               std::string(kPlatformName)});
  if (!bridge_script) return fail_to_run(bridge_script.error());
  std::vector<std::string> page_scripts{std::move(bridge_script).value()};
  for (auto& source : host.page_scripts()) page_scripts.push_back(std::move(source));

  {
    // Destroyed in reverse: the window first, then the bridge, then the workers (joined,
    // their transfers cancelled) while everything they use still exists.
    WorkerPool workers;
    Bridge bridge(context.permissions, commands, main_thread, workers, std::move(token).value(),
                  context.bridge_origins);
    MainWindow window(context, bridge, page_scripts, desktop, workers);
    // A session logout or `kill` ends the loop normally, so web storage is written out.
    const auto quit = +[](gpointer) -> gboolean {
      // Keeping the source installed means the g_source_remove calls after the loop still get
      // valid ids.
      gtk_main_quit();
      return G_SOURCE_CONTINUE;
    };
    const guint on_term = g_unix_signal_add(SIGTERM, quit, nullptr);
    const guint on_int = g_unix_signal_add(SIGINT, quit, nullptr);
    window.show();
    gtk_main();
    g_source_remove(on_term);
    g_source_remove(on_int);
  }

  // By now the window is gone and the workers are joined. A successful execv replaces the process,
  // so what follows it runs only on failure.
  if (restart) {
    // The executable's path, not /proc/self/exe: after an update that path holds the new version.
    const std::string path =
        context.executable.empty() ? "/proc/self/exe" : context.executable.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execv(path.c_str(), argv);
    std::fprintf(stderr, "crewdesk: restarting failed: %s\n", std::strerror(errno));
    return 1;
  }
  return exit_code;
}

}  // namespace crewdesk::host::gtk
