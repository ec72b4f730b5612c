// What the services need from the desktop (open, reveal, exit, restart); gtk/ implements it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/common/result.hpp"

namespace crewdesk::host {

/// What the services need from the desktop; the GTK backend implements it.
class DesktopPlatform {
 public:
  virtual ~DesktopPlatform() = default;
  /// Opens an already checked URL with the default handler, or with the program `with`.
  virtual Status open_url(const std::string& url, const std::optional<std::string>& with) = 0;
  /// Shows `path` in the file manager.
  virtual Status reveal_item(const std::filesystem::path& path) = 0;
  /// Ends the event loop and the process with `code`.
  virtual void exit(int code) = 0;
  /// Ends the event loop and starts the executable anew.
  virtual void restart() = 0;
};

}  // namespace crewdesk::host
