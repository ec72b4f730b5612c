/*
 * Takes JSON messages from the page, checks their origin and token, and answers through a reply
 * callback. An invoke runs its handler on a worker, which posts progress messages and the result
 * back to the main thread, where the channel state lives. Progress reaches the page by long
 * polling: a poll waits on its channel until a message, a newer poll or a close answers it. A page
 * number and a shared pointer to the bridge let late tasks notice a reload or a destroyed bridge.
 */
#include "core/bridge/bridge.hpp"

#include <sodium.h>

#include <algorithm>
#include <exception>

namespace crewdesk::host {
namespace {

// Escapes non-ASCII text and replaces invalid UTF-8, on which dump would otherwise throw.
std::string ok_reply(nlohmann::json value) {
  return nlohmann::json{{"ok", true}, {"value", std::move(value)}}.dump(
      -1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// sodium_memcmp reads the same number of bytes from both sides, so the lengths must match first;
// its time does not depend on where the tokens differ.
bool same_token(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string bridge_error_reply(std::string_view message) {
  return nlohmann::json{{"ok", false}, {"error", message}}.dump(
      -1, ' ', true, nlohmann::json::error_handler_t::replace);
}

Bridge::Bridge(Permissions permissions, const CommandRegistry& commands, MainThread& main_thread,
               WorkerPool& workers, std::string token, std::vector<std::string> allowed_origins)
    : permissions_(std::move(permissions)),
      commands_(commands),
      main_thread_(main_thread),
      workers_(workers),
      token_(std::move(token)),
      allowed_origins_(std::move(allowed_origins)),
      alive_(std::make_shared<Bridge*>(this)) {}

// Tasks still queued hold copies of the shared pointer; when they run on the main thread they find
// null and leave the bridge alone.
Bridge::~Bridge() {
  *alive_ = nullptr;
}

void Bridge::handle_message(std::string_view text, std::string_view origin,
                            BridgeReply reply) noexcept {
  try {
    if (std::find(allowed_origins_.begin(), allowed_origins_.end(), origin) ==
        allowed_origins_.end()) {
      reply(bridge_error_reply("the host bridge is not available to " + std::string(origin)));
      return;
    }
    nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
      reply(bridge_error_reply("the bridge message is not a JSON object"));
      return;
    }
    const auto token = message.find("token");
    if (token == message.end() || !token->is_string() ||
        !same_token(token->get_ref<const std::string&>(), token_)) {
      reply(bridge_error_reply("the bridge message does not come from the host's own bridge"));
      return;
    }
    // A missing kind gives an empty string and ends in the unknown-kind reply; a kind that is not
    // a string throws and is answered in the catch block.
    const std::string kind = message.value("kind", "");
    if (kind == "invoke") {
      const auto command = message.find("command");
      if (command == message.end() || !command->is_string()) {
        reply(bridge_error_reply("the bridge call names no command"));
        return;
      }
      nlohmann::json args = message.contains("args") ? message["args"] : nlohmann::json::object();
      if (args.is_null()) args = nlohmann::json::object();
      if (!args.is_object()) {
        reply(bridge_error_reply("the arguments of " + command->get<std::string>() +
                                 " must be an object"));
        return;
      }
      invoke(command->get<std::string>(), std::move(args), std::move(reply));
      return;
    }
    if (kind == "poll" || kind == "close") {
      auto channel = optional_int_arg(message, "channel", 1, UINT32_MAX);
      // Two failures meet here: a bad value such as 0 fails the Result, while a missing channel
      // succeeds with an empty optional.
      if (!channel || !channel.value()) {
        reply(bridge_error_reply("the bridge message names no valid channel"));
        return;
      }
      const auto id = static_cast<std::uint32_t>(**channel);
      if (kind == "poll") {
        poll(id, std::move(reply));
      } else {
        close(id);
        reply(ok_reply(nullptr));
      }
      return;
    }
    reply(bridge_error_reply("unknown bridge message kind \"" + kind + "\""));
  } catch (const std::exception& e) {
    reply(bridge_error_reply(std::string("the host could not handle the bridge message: ") +
                             e.what()));
  } catch (...) {
    reply(bridge_error_reply("the host could not handle the bridge message"));
  }
}

// Permission is tested before the registry lookup, so a forbidden command gets the same answer
// whether or not it is registered.
void Bridge::invoke(const std::string& command, nlohmann::json args, BridgeReply reply) {
  if (!permissions_.allows(command)) {
    reply(bridge_error_reply("command \"" + command + "\" is not allowed"));
    return;
  }
  const CommandHandler* handler = commands_.find(command);
  if (!handler) {
    reply(bridge_error_reply("command \"" + command + "\" is not available in this host"));
    return;
  }
  auto channel_arg = optional_int_arg(args, "channel", 1, UINT32_MAX);
  if (!channel_arg) {
    reply(bridge_error_reply(channel_arg.error()));
    return;
  }
  const std::optional<std::uint32_t> channel =
      *channel_arg ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(**channel_arg))
                   : std::nullopt;
  // The page number at call time travels with the progress messages and the result: if a call
  // starts on page 1 and a reload makes it 2, deliver drops the messages.
  const std::uint64_t page = page_;

  MainThread* main_thread = &main_thread_;  // outlives the workers; the bridge may not
  // The lambda owns args because the handler's context only refers to them, and it carries alive
  // instead of this, since the bridge may be gone before the worker ends.
  workers_.post([main_thread, alive = alive_, handler, command, args = std::move(args),
                 reply = std::move(reply), channel, page](std::stop_token stop) mutable {
    auto send = [main_thread, alive, channel, page](const nlohmann::json& message) {
      if (!channel) return;
      main_thread->post([alive, page, id = *channel, message] {
        if (Bridge* self = *alive) self->deliver(page, id, message);
      });
    };
    CommandContext context{args, send, std::move(stop)};
    nlohmann::json envelope;
    bool answer = true;
    // The one firewall between service code and the page: nothing thrown gets past it.
    try {
      Result<CommandOutput> result = (*handler)(context);
      if (!result) {
        envelope = {{"ok", false}, {"error", result.error()}};
      } else if (std::holds_alternative<NoReply>(result.value())) {
        answer = false;
      } else {
        envelope = {{"ok", true}, {"value", std::get<nlohmann::json>(std::move(result).value())}};
      }
    } catch (const std::exception& e) {
      envelope = {{"ok", false}, {"error", "internal error in " + command + ": " + e.what()}};
    } catch (...) {
      envelope = {{"ok", false}, {"error", "internal error in " + command}};
    }
    main_thread->post([alive, reply = std::move(reply), envelope = std::move(envelope), answer,
                       channel, page]() mutable {
      Bridge* self = *alive;
      if (!self) return;
      if (!answer) {
        self->held_.push_back(std::move(reply));
        return;
      }
      // After a reload the answer still goes out, but without the channel fields, because the same
      // id may now belong to a channel of the new page.
      if (channel && page == self->page_) {
        envelope["channel"] = *channel;
        envelope["channelSeq"] = self->channel_sequence(*channel);
      }
      reply(envelope.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    });
  });
}

// A closed id gives null even with create set, so late messages cannot bring the channel back. The
// pointer stays valid while other channels are added, as std::map does not move its elements.
Bridge::Channel* Bridge::channel_of(std::uint32_t id, bool create) {
  if (closed_.count(id)) return nullptr;
  const auto it = channels_.find(id);
  if (it != channels_.end()) return &it->second;
  return create ? &channels_[id] : nullptr;
}

void Bridge::deliver(std::uint64_t page, std::uint32_t id, nlohmann::json message) {
  if (page != page_) return;
  Channel* channel = channel_of(id, true);
  if (!channel) return;
  ++channel->sent;
  if (channel->pending_poll) {
    // The waiting poll is moved out and cleared before the call, so it is answered only once. The
    // message skips the queue, which is empty whenever a poll waits.
    BridgeReply reply = std::move(channel->pending_poll);
    channel->pending_poll = nullptr;
    reply(ok_reply({{"messages", nlohmann::json::array({std::move(message)})}, {"closed", false}}));
    return;
  }
  if (channel->queue.size() >= kChannelQueueLimit)
    return;  // a page that never polls loses only its own progress
  channel->queue.push_back(std::move(message));
}

// Hands over the whole queue at once, so three waiting messages come back as one batch of three;
// with an empty queue the reply is parked instead.
void Bridge::poll(std::uint32_t id, BridgeReply reply) {
  Channel* channel = channel_of(id, true);
  if (!channel) {
    reply(ok_reply({{"messages", nlohmann::json::array()}, {"closed", true}}));
    return;
  }
  if (channel->queue.empty()) {
    // Only one poll can wait per channel, so an older one is released with an empty batch before
    // it is replaced.
    if (channel->pending_poll)
      channel->pending_poll(ok_reply({{"messages", nlohmann::json::array()}, {"closed", false}}));
    channel->pending_poll = std::move(reply);
    return;
  }
  nlohmann::json batch = nlohmann::json::array();
  for (auto& m : channel->queue) batch.push_back(std::move(m));
  channel->queue.clear();
  reply(ok_reply({{"messages", std::move(batch)}, {"closed", false}}));
}

// The waiting poll must be answered before erase destroys it. The id is recorded even if the
// channel was never used, so a later message or poll cannot create it.
void Bridge::close(std::uint32_t id) {
  if (Channel* channel = channel_of(id, false); channel && channel->pending_poll) {
    channel->pending_poll(ok_reply({{"messages", nlohmann::json::array()}, {"closed", true}}));
  }
  channels_.erase(id);
  closed_.insert(id);
}

std::uint64_t Bridge::channel_sequence(std::uint32_t id) const {
  const auto it = channels_.find(id);
  return it == channels_.end() ? 0 : it->second.sent;
}

// Raising the number makes deliver ignore messages from earlier calls; forgetting the closed ids
// lets the new page use the same numbers again.
void Bridge::reset_page() noexcept {
  ++page_;
  channels_.clear();  // pending polls of the old page are dropped unanswered
  closed_.clear();
}

}  // namespace crewdesk::host

namespace crewdesk::host {

Result<std::string> render_bridge_script(std::string_view source,
                                         const BridgeScriptSettings& settings) {
  // The placeholder includes the word null after the script comment, so the JSON replaces the
  // whole expression.
  constexpr std::string_view kPlaceholder = "/*@@BRIDGE_CONFIG@@*/null";
  const std::size_t at = source.find(kPlaceholder);
  if (at == std::string_view::npos) return fail("the bridge script has no settings placeholder");
  // ASCII-only JSON is a valid JavaScript expression (no raw U+2028/U+2029).
  const std::string settings_json = nlohmann::json{
      {"handler", settings.handler},
      {"token", settings.token},
      {"version", settings.version},
      {"platform", settings.platform}}.dump(-1, ' ', true);
  std::string out(source.substr(0, at));
  out += settings_json;
  out += source.substr(at + kPlaceholder.size());
  return out;
}

Result<std::string> new_bridge_token() {
  if (sodium_init() < 0) return fail("the cryptography library could not be initialised");
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  // Each byte becomes two hex digits: 16 bytes need 32 characters plus one for the terminating
  // zero.
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return std::string(hex);
}

}  // namespace crewdesk::host
