#include "gtk/desktop.hpp"

#include <gio/gio.h>

#include "gtk/gobject_ptr.hpp"
#include "gtk/probe.hpp"

namespace crewdesk::host::gtk {
namespace {

constexpr int kFileManagerCallTimeoutMs = 5000;

Status launch_default(const std::string& uri) {
  GErrorPtr error;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, error.out())) {
    return fail("the system could not open " + uri + ": " + error.message());
  }
  return {};
}

}  // namespace

GtkDesktop::GtkDesktop(MainThread& main_thread, std::function<void(int, bool)> quit)
    : main_thread_(main_thread), quit_(std::move(quit)) {}

Status GtkDesktop::open_url(const std::string& url, const std::optional<std::string>& with) {
#ifdef CREWDESK_PROBE
  // The smoke test must not start a browser (nor reach the network): it only notes the URL.
  (void)with;
  probe_record_opened(url);
  return {};
#endif
  if (!with) return launch_default(url);
  // `with` names a program; it is run directly with the URL as its only argument, never
  // through a shell, so neither can smuggle in commands.
  GCharPtr program(g_find_program_in_path(with->c_str()));
  if (!program) return fail("the application \"" + *with + "\" was not found");
  gchar* argv[] = {const_cast<gchar*>(program.get()), const_cast<gchar*>(url.c_str()), nullptr};
  GErrorPtr error;
  if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_STDIN_FROM_DEV_NULL, nullptr, nullptr, nullptr,
                     error.out())) {
    return fail("\"" + *with + "\" could not be started: " + error.message());
  }
  return {};
}

Status GtkDesktop::reveal_item(const std::filesystem::path& path) {
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return fail("\"" + path.string() + "\" cannot be shown");
  // File managers that implement org.freedesktop.FileManager1 select the item itself.
  GErrorPtr bus_error;
  GObjectPtr<GDBusConnection> bus = GObjectPtr<GDBusConnection>::adopt(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, bus_error.out()));
  if (bus) {
    const gchar* uris[] = {uri.get(), nullptr};
    GErrorPtr call_error;
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kFileManagerCallTimeoutMs, nullptr, call_error.out());
    if (reply) {
      g_variant_unref(reply);
      return {};
    }
  }
  GCharPtr folder(g_filename_to_uri(path.parent_path().c_str(), nullptr, nullptr));
  if (!folder) return fail("\"" + path.string() + "\" cannot be shown");
  return launch_default(folder.get());
}

void GtkDesktop::exit(int code) {
  main_thread_.post([this, code] { quit_(code, false); });
}

void GtkDesktop::restart() {
  main_thread_.post([this] { quit_(0, true); });
}

}  // namespace crewdesk::host::gtk
