// The allow-list of bridge commands the window `main` may call.
#pragma once

#include <array>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

namespace crewdesk::host {

/// The commands the window `main` may call: the default permissions of the update,
/// process-control, link-opener and resource services.
inline constexpr std::array<std::string_view, 9> kDefaultCommandPermissions = {
    "update.check",    "update.download", "update.install", "update.downloadAndInstall",
    "process.exit",    "process.restart", "opener.openUrl", "opener.revealItemInDir",
    "resources.close",
};

/// An allow-list of bridge commands.
class Permissions {
 public:
  Permissions() = default;
  Permissions(std::initializer_list<std::string_view> commands) {
    for (auto c : commands) allowed_.emplace(c);
  }
  /// The default list of the window `main`.
  static Permissions defaults() {
    Permissions p;
    for (auto c : kDefaultCommandPermissions) p.allowed_.emplace(c);
    return p;
  }

  bool allows(std::string_view command) const { return allowed_.find(command) != allowed_.end(); }
  const std::set<std::string, std::less<>>& commands() const noexcept { return allowed_; }

 private:
  std::set<std::string, std::less<>> allowed_;
};

}  // namespace crewdesk::host
