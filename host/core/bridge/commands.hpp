// Bridge commands: the registry the services fill, handler types and argument readers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

#include "core/common/result.hpp"
#include "core/update/http_client.hpp"

namespace crewdesk::host {

/// What a command handler sees of its call. Handlers run on a worker thread.
struct CommandContext {
  const nlohmann::json& args;
  /// Sends a message to the caller's progress channel (a no-op when it gave none).
  std::function<void(const nlohmann::json&)> send_to_channel;
  std::stop_token stop;
};

/// A result that is never sent: the call stays pending (process exit and restart).
struct NoReply {};

/// The outcome of a command: its JSON result, or no reply at all.
using CommandOutput = std::variant<nlohmann::json, NoReply>;

/// A command implementation; expected failures are returned, not thrown.
using CommandHandler = std::function<Result<CommandOutput>(CommandContext&)>;

/// The commands the services have registered, by name ("update.check").
class CommandRegistry {
 public:
  void add(std::string name, CommandHandler handler) {
    handlers_[std::move(name)] = std::move(handler);
  }
  const CommandHandler* find(std::string_view name) const {
    const auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, CommandHandler, std::less<>>& all() const noexcept {
    return handlers_;
  }

 private:
  std::map<std::string, CommandHandler, std::less<>> handlers_;
};

/// Longest time-out the interface may ask for.
inline constexpr std::chrono::milliseconds kMaxRequestTimeout{10 * 60 * 1000};

/// Reads a required handle argument (a positive integer).
Result<std::uint32_t> handle_arg(const nlohmann::json& args, const char* name);
/// Reads an optional string argument; present but not a string is a failure.
Result<std::optional<std::string>> optional_string_arg(const nlohmann::json& args,
                                                       const char* name);
/// Reads optional request headers: a list of [name, value] pairs.
Result<HttpHeaders> headers_arg(const nlohmann::json& args, const char* name);
/// Reads an optional time-out in milliseconds (1 to kMaxRequestTimeout).
Result<std::optional<std::chrono::milliseconds>> timeout_arg(const nlohmann::json& args,
                                                             const char* name);
/// Reads an optional integer argument within [min, max].
Result<std::optional<std::int64_t>> optional_int_arg(const nlohmann::json& args, const char* name,
                                                     std::int64_t min, std::int64_t max);

}  // namespace crewdesk::host
