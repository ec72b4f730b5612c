// The host side of the page's script bridge: messages, channels, replies, the bridge script.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/commands.hpp"
#include "core/policies/permissions.hpp"
#include "core/threads/main_thread.hpp"
#include "core/threads/worker_pool.hpp"

namespace crewdesk::host {

/// Most messages a channel holds while the page is not polling it.
inline constexpr std::size_t kChannelQueueLimit = std::size_t{16} * 1024;

/// Sends one JSON reply text back to the page.
using BridgeReply = std::function<void(std::string reply_json)>;

/// The host side of the page's script bridge. Lives on the main thread; the page's messages
/// are JSON texts of three kinds:
///   {"token", "kind": "invoke", "command", "args"}  ->  {"ok": true, "value"} | {"ok": false,
///   "error"}
///   {"token", "kind": "poll", "channel"}            ->  {"ok": true, "value": {"messages": [...],
///   "closed"}}
///   {"token", "kind": "close", "channel"}           ->  {"ok": true, "value": null}
/// An invoke that named a channel also gets "channel" and "channelSeq" (messages sent to the
/// channel before the reply) so the page can deliver them before it resolves the call.
class Bridge {
 public:
  Bridge(Permissions permissions, const CommandRegistry& commands, MainThread& main_thread,
         WorkerPool& workers, std::string token, std::vector<std::string> allowed_origins);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;
  ~Bridge();

  /// Handles one message from a page at `origin` ("crewdesk://localhost"). `reply` is called
  /// once on the main thread, or never for commands that do not return.
  void handle_message(std::string_view text, std::string_view origin, BridgeReply reply) noexcept;

  /// Forgets the channels of the previous page; late messages from its calls are dropped.
  void reset_page() noexcept;

  /// Messages sent to `channel` of the current page so far.
  std::uint64_t channel_sequence(std::uint32_t channel) const;

 private:
  struct Channel {
    std::deque<nlohmann::json> queue;
    std::uint64_t sent = 0;
    BridgeReply pending_poll;
  };

  void invoke(const std::string& command, nlohmann::json args, BridgeReply reply);
  void deliver(std::uint64_t page, std::uint32_t channel, nlohmann::json message);
  void poll(std::uint32_t channel, BridgeReply reply);
  void close(std::uint32_t channel);
  Channel* channel_of(std::uint32_t id, bool create);

  Permissions permissions_;
  const CommandRegistry& commands_;
  MainThread& main_thread_;
  WorkerPool& workers_;
  std::string token_;
  std::vector<std::string> allowed_origins_;
  std::uint64_t page_ = 1;
  std::map<std::uint32_t, Channel> channels_;
  std::set<std::uint32_t> closed_;
  std::vector<BridgeReply> held_;   ///< replies that are never sent stay alive here
  std::shared_ptr<Bridge*> alive_;  ///< lets late main-thread tasks detect a destroyed bridge
};

/// A reply envelope for a failure.
std::string bridge_error_reply(std::string_view message);

}  // namespace crewdesk::host

namespace crewdesk::host {

/// Settings the bridge script is rendered with.
struct BridgeScriptSettings {
  std::string handler;  ///< name of the script message handler
  std::string token;    ///< per-launch secret that marks the host's own bridge
  std::string version;
  std::string platform;
};

/// Fills the settings into the bridge script's placeholder; fails when it has none.
Result<std::string> render_bridge_script(std::string_view source,
                                         const BridgeScriptSettings& settings);

/// A fresh random bridge token (32 hex digits).
Result<std::string> new_bridge_token();

}  // namespace crewdesk::host
