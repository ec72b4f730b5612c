// The window `main` and its web view: storage, page scripts, bridge endpoint, navigation rules.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "core/assembly/app_context.hpp"
#include "core/bridge/bridge.hpp"
#include "core/services/desktop_platform.hpp"
#include "core/threads/worker_pool.hpp"
#include "gtk/gobject_ptr.hpp"

namespace crewdesk::host::gtk {

/// Name of the script message handler the bridge talks to.
inline constexpr const char* kBridgeHandlerName = "crewdesk";

/// The window `main` with its web view: persistent storage, the resource scheme, the
/// injected page scripts, the bridge endpoint and the navigation rules.
class MainWindow {
 public:
  MainWindow(const AppContext& context, Bridge& bridge,
             const std::vector<std::string>& page_scripts, DesktopPlatform& desktop,
             WorkerPool& workers);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  /// Shows the window and loads the first page.
  void show();

 private:
  static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer self);

  void open_externally(const std::string& uri);

  const AppContext& context_;
  Bridge& bridge_;
  DesktopPlatform& desktop_;
  WorkerPool& workers_;
  GObjectPtr<WebKitWebContext> web_context_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  GtkWidget* window_ = nullptr;  // owned by GTK once shown; destroyed in the destructor
  WebKitWebView* view_ = nullptr;
  int crash_reloads_ = 0;
};

}  // namespace crewdesk::host::gtk
