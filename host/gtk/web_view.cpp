/*
 * Builds the one window with its web view and connects the page to the bridge. Script messages go
 * to the bridge together with the origin of the page shown, and the answer returns through a reply
 * object that is kept until then. Navigations are classified first: the app's own pages load in
 * the view, links the user follows elsewhere go to the desktop on a worker, and the rest is
 * refused. The constructor puts the scheme, scripts and signal handlers in place, and loading
 * starts only in show().
 */
#include "gtk/web_view.hpp"

#include <memory>

#include "core/policies/navigation_policy.hpp"
#include "core/policies/opener_policy.hpp"
#include "gtk/probe.hpp"
#include "gtk/scheme_handler.hpp"

namespace crewdesk::host::gtk {
namespace {

// A web process that keeps dying is not restarted forever.
constexpr int kMaxCrashReloads = 3;

// One pending reply to the page, with the JavaScript context its answer is created in.
struct ScriptReply {
  // Both objects are referenced because the answer may come after the signal handler has returned,
  // when WebKit's own references may be gone. The value's context is only borrowed from the
  // getter, hence the explicit g_object_ref.
  ScriptReply(WebKitScriptMessageReply* r, JSCValue* value)
      : reply(webkit_script_message_reply_ref(r)),
        js(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))) {}
  // A copy would release the same two references twice.
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  ~ScriptReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  }
};

std::vector<std::string> script_allow_list(const AppContext& context) {
  std::vector<std::string> patterns;
  for (const std::string& origin : context.bridge_origins) patterns.push_back(origin + "/*");
  return patterns;
}

// Injects the source into the top frame only, before the document's own scripts run. The pointer
// list borrows from the allow strings and must end with a null; the manager keeps its own
// reference to the script, so the local one is released.
void add_script(WebKitUserContentManager* manager, const std::string& source,
                const std::vector<std::string>& allow) {
  std::vector<const gchar*> list;
  list.reserve(allow.size() + 1);
  for (const auto& pattern : allow) list.push_back(pattern.c_str());
  list.push_back(nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, list.data(), nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// Picks the cache or the data directory of the user and appends the bundle id. With the usual XDG
// defaults that is a folder under ~/.cache for true and under ~/.local/share for false.
std::string data_dir(const AppContext& context, bool cache) {
  GCharPtr path(g_build_filename(cache ? g_get_user_cache_dir() : g_get_user_data_dir(),
                                 std::string(context.config.bundle_id).c_str(), nullptr));
  return path.get();
}

}  // namespace

MainWindow::MainWindow(const AppContext& context, Bridge& bridge,
                       const std::vector<std::string>& page_scripts, DesktopPlatform& desktop,
                       WorkerPool& workers)
    : context_(context), bridge_(bridge), desktop_(desktop), workers_(workers) {
  // Persistent storage under the bundle id keeps localStorage and IndexedDB across starts.
  const std::string data = data_dir(context, false);
  const std::string cache = data_dir(context, true);
  auto data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  web_context_ = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  register_resource_scheme(web_context_.get(), context);

  content_manager_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content_manager_.get(), kBridgeHandlerName, nullptr);
  // The part after the double colon is the signal's detail, so messages for other handler names do
  // not arrive here.
  g_signal_connect(
      content_manager_.get(),
      (std::string("script-message-with-reply-received::") + kBridgeHandlerName).c_str(),
      G_CALLBACK(on_script_message), this);
  const auto allow = script_allow_list(context);
  // The order is kept, so the bridge script, first in the list from run_app, is added before the
  // plugins' scripts.
  for (const std::string& source : page_scripts) add_script(content_manager_.get(), source, allow);
  probe_attach(content_manager_.get(), context);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, context.config.dev_server);
#ifdef CREWDESK_PROBE
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif

  // The context, content manager and settings are all given at construction, because the first two
  // cannot be changed on an existing view.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                       "user-content-manager", content_manager_.get(), "settings",
                                       settings, nullptr));
  g_object_unref(settings);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, context.window.label.c_str());
  gtk_window_set_role(GTK_WINDOW(window_), context.window.label.c_str());
  gtk_window_set_title(GTK_WINDOW(window_), context.window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), context.window.width, context.window.height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Clearing the pointer tells the destructor that GTK has already destroyed the window; quitting
  // the loop lets run_app go on to its teardown.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<MainWindow*>(self)->window_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);
}

MainWindow::~MainWindow() {
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (content_manager_) g_signal_handlers_disconnect_by_data(content_manager_.get(), this);
  // Still set when a signal or an exit request ended the loop. The handlers are disconnected
  // first, so destroying the window here does not call gtk_main_quit again after the loop is over.
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

void MainWindow::show() {
  gtk_widget_show_all(window_);
  webkit_web_view_load_uri(view_, context_.window.url.c_str());
}

// Returning TRUE tells WebKit that the reply is handled, even if it is sent later; the page's
// promise stays pending until then.
gboolean MainWindow::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                       WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  // The message carries no sender, so the page currently shown stands for it; the bridge
  // also insists on its per-launch token, which frames of other origins cannot read.
  const char* uri = webkit_web_view_get_uri(self->view_);
  const std::string origin = origin_of(uri ? uri : "");
  std::string text;
  // A message that is not a string reaches the bridge as empty text instead of being dropped here.
  if (jsc_value_is_string(value)) {
    GCharPtr chars(jsc_value_to_string(value));
    if (chars) text = chars.get();
  }
  // The callback is a std::function and must be copyable, so its copies share one holder; the
  // references are released with the last copy.
  auto held = std::make_shared<ScriptReply>(reply, value);
  self->bridge_.handle_message(text, origin, [held](const std::string& reply_json) {
    auto result = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(held->js, reply_json.c_str()));
    webkit_script_message_reply_return_value(held->reply, result.get());
  });
  return TRUE;
}

// Starting a program can block, so it runs on a worker. The task captures the desktop and a copy
// of the address but not the window, because run_app destroys the window before it joins the
// workers.
void MainWindow::open_externally(const std::string& uri) {
  DesktopPlatform* desktop = &desktop_;
  workers_.post([desktop, uri](const std::stop_token&) {
    if (auto ok = desktop->open_url(uri, std::nullopt); !ok)
      g_warning("[opener] %s", ok.error().c_str());
  });
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  // Other decisions, such as those on responses, are left to WebKit's default handling by
  // returning FALSE.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* raw_uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = raw_uri ? raw_uri : "";
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  switch (classify_navigation(uri, self->context_.bridge_origins)) {
    case NavigationVerdict::allow:
      if (!new_window) {
        webkit_policy_decision_use(decision);
        return TRUE;
      }
      // The app has one window; a second one of its own pages is refused.
      g_debug("[navigation] refused a new window for %s", uri.c_str());
      break;
    case NavigationVerdict::open_externally: {
      // WebKitGTK does not say whether a navigation targets the main frame; only what the
      // user asked for (a click, a form, a gesture) is handed on, never a frame loading by itself.
      const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
      // A clicked link, for example, is passed to the desktop and then ignored below, so the view
      // stays on its current page. If openable_url gives nothing, nothing is opened.
      if (new_window || kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
          kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
          webkit_navigation_action_is_user_gesture(action)) {
        // The opener takes the policy's form of the link, with its spaces percent-encoded.
        if (auto opened = openable_url(uri)) self->open_externally(*opened);
      } else {
        g_warning("[navigation] refused to leave the app for %s", uri.c_str());
      }
      break;
    }
    case NavigationVerdict::refuse:
      g_warning("[navigation] refused %s", uri.c_str());
      break;
  }
  // Every case that breaks out of the switch ends here, including a link handed to the desktop;
  // only an allowed navigation in the existing view returns earlier.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* MainWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // new windows were already decided in on_decide_policy
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // The commit is the point where the new document replaces the old one. A load that has merely
  // started can still fail and leave the old page, with its pending calls, in place.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<MainWindow*>(data)->bridge_.reset_page();
}

void MainWindow::on_web_process_terminated(WebKitWebView* view,
                                           WebKitWebProcessTerminationReason reason,
                                           gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  g_warning(
      "[host] the web process ended unexpectedly (%s)",
      reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit exceeded" : "crashed");
  // The old count is compared, then raised: starting from 0, the first three terminations see 0, 1
  // and 2 and reload, while the fourth sees 3 and leaves the view as it is. A successful reload
  // does not reset the count here.
  if (self->crash_reloads_++ < kMaxCrashReloads) webkit_web_view_reload(view);
}

}  // namespace crewdesk::host::gtk
