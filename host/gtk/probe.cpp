// The smoke-test probe: a script that checks the platform features inside the real web view
// and a handler that prints its report, with what the table served, as one line on stdout:
//   CREWDESK_PROBE {"page": {...}, "host": {"served": [...], "startedAtMs": ...}}
// and, whenever one of the application states that driving tests wait on changes:
//   CREWDESK_PROBE_STATE <name> <detail as JSON, null when it no longer holds>
#include "gtk/probe.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gtk/gobject_ptr.hpp"

namespace crewdesk::host::scripts {
extern const std::string_view kProbeScript;
}

namespace crewdesk::host::gtk {
namespace {

constexpr const char* kProbeHandlerName = "crewdeskProbe";
// The probe ends itself if nobody stops it, so a failed test leaves no window behind.
constexpr guint kProbeLifetimeSeconds = 120;

double epoch_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Taken during static initialisation, before main(): as close to the process start as we get.
const double kStartedAtMs = epoch_ms();

std::mutex served_mutex;
nlohmann::json served = nlohmann::json::array();

// In the GTK 3 API this signal still passes a WebKitJavascriptResult (the reply variant passes a
// JSCValue).
void on_probe_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  GCharPtr text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  nlohmann::json page = nlohmann::json::parse(text ? text.get() : "", nullptr, false);
  if (page.is_object() && page.contains("state") && page["state"].is_string()) {
    std::printf("CREWDESK_PROBE_STATE %s %s\n", page["state"].get<std::string>().c_str(),
                page.value("detail", nlohmann::json(nullptr))
                    .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)
                    .c_str());
    std::fflush(stdout);
    return;
  }
  nlohmann::json report{{"page", page.is_discarded() ? nlohmann::json(nullptr) : page}};
  {
    std::lock_guard lock(served_mutex);
    report["host"] = {
        {"served", served}, {"startedAtMs", kStartedAtMs}, {"reportedAtMs", epoch_ms()}};
  }
  std::printf("CREWDESK_PROBE %s\n",
              report.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace).c_str());
  std::fflush(stdout);
}

}  // namespace

void probe_attach(WebKitUserContentManager* manager, const AppContext& context) {
  std::vector<std::string> patterns;
  for (const std::string& origin : context.bridge_origins) patterns.push_back(origin + "/*");
  std::vector<const gchar*> allow;
  allow.reserve(patterns.size() + 1);
  for (const auto& p : patterns) allow.push_back(p.c_str());
  allow.push_back(nullptr);
  const std::string source(scripts::kProbeScript);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(manager, kProbeHandlerName);
  g_signal_connect(manager, (std::string("script-message-received::") + kProbeHandlerName).c_str(),
                   G_CALLBACK(on_probe_message), nullptr);
  g_timeout_add_seconds(
      kProbeLifetimeSeconds,
      +[](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

void probe_record_served(std::string_view request_path, std::string_view key, bool fell_back) {
  std::lock_guard lock(served_mutex);
  served.push_back({{"path", request_path}, {"key", key}, {"fellBack", fell_back}});
}

void probe_record_opened(std::string_view url) {
  std::printf("CREWDESK_PROBE_OPENED %.*s\n", static_cast<int>(url.size()), url.data());
  std::fflush(stdout);
}

}  // namespace crewdesk::host::gtk
