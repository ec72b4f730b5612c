// The desktop the services use (DesktopPlatform), on GTK and GIO.
#pragma once

#include <functional>

#include "core/services/desktop_platform.hpp"
#include "core/threads/main_thread.hpp"

namespace crewdesk::host::gtk {

/// The desktop services on Linux: GIO for links and folders, the GTK main loop for exit and
/// restart.
class GtkDesktop final : public DesktopPlatform {
 public:
  /// `quit(code, restart)` runs on the main thread and ends the event loop.
  GtkDesktop(MainThread& main_thread, std::function<void(int code, bool restart)> quit);

  Status open_url(const std::string& url, const std::optional<std::string>& with) override;
  Status reveal_item(const std::filesystem::path& path) override;
  void exit(int code) override;
  void restart() override;

 private:
  MainThread& main_thread_;
  std::function<void(int, bool)> quit_;
};

}  // namespace crewdesk::host::gtk
