/*
 * Drives the Bridge with JSON messages as a page would send them and checks the JSON it answers.
 * BridgeFixture joins a command registry, one worker and a queue that stands for the main thread;
 * work posted to that queue runs only while a test is inside run_until. Commands therefore finish
 * on the worker, but their effects appear at a moment the test chooses. Refusals, results,
 * channels, page resets and commands without a reply are covered this way, and the last test
 * renders the page script.
 */
#include "core/bridge/bridge.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace crewdesk::host {
namespace {

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kOrigin = "crewdesk://localhost";

// The test thread plays the main thread: it runs what the workers post back.
class TestMainThread final : public MainThread {
 public:
  // May be called from a worker while the test thread waits. The lock ends before the
  // notification, so the woken thread does not run straight into a held mutex.
  void post(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }
  // Tests done before each wait, so it returns at once if the condition already holds and leaves
  // later tasks queued. It blocks for good if no task ever makes the condition true.
  void run_until(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wake-ups as well as tasks posted before the wait began.
        wake_.wait(lock, [&] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // Runs with the mutex released, so a task may itself call post without deadlocking.
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

struct BridgeFixture {
  // The body runs after the bridge member has been constructed, so the tests depend on the bridge
  // seeing commands that are registered later.
  BridgeFixture() {
    // A call without "text" is answered with null instead of failing.
    commands.add("demo.echo", [](CommandContext& call) -> Result<CommandOutput> {
      return CommandOutput(call.args.value("text", nlohmann::json(nullptr)));
    });
    commands.add("demo.fail",
                 [](CommandContext&) -> Result<CommandOutput> { return fail("it did not work"); });
    commands.add("demo.throw", [](CommandContext&) -> Result<CommandOutput> {
      throw std::runtime_error("boom");
    });
    // Sends steps 1, 2 and 3 before returning; the channel test expects exactly this count and
    // order.
    commands.add("demo.progress", [](CommandContext& call) -> Result<CommandOutput> {
      for (int i = 1; i <= 3; ++i) call.send_to_channel({{"step", i}});
      return CommandOutput(nlohmann::json("done"));
    });
    commands.add("demo.forever",
                 [](CommandContext&) -> Result<CommandOutput> { return CommandOutput(NoReply{}); });
    // Registered but absent from the bridge's Permissions, the reverse of demo.missing, which is
    // permitted but never registered.
    commands.add("demo.unlisted", [](CommandContext&) -> Result<CommandOutput> {
      return CommandOutput(nlohmann::json(1));
    });
  }

  // Sends one message and returns the parsed reply (running main-thread work until it arrives).
  nlohmann::json send(const nlohmann::json& message, const char* origin = kOrigin) {
    // The callback writes to this local by reference, which holds because send does not return
    // before the reply is there. A command that never replies must not go through send, or it
    // would hang.
    std::optional<std::string> reply;
    bridge.handle_message(message.dump(), origin,
                          [&](std::string text) { reply = std::move(text); });
    main_thread.run_until([&] { return reply.has_value(); });
    return nlohmann::json::parse(*reply);
  }

  static nlohmann::json invoke(const std::string& command,
                               nlohmann::json args = nlohmann::json::object()) {
    return {{"token", kToken}, {"kind", "invoke"}, {"command", command}, {"args", std::move(args)}};
  }

  // Declaration order matters: the bridge is built from the three members above it, and
  // destruction runs in reverse, so the queue outlives the workers that post to it.
  TestMainThread main_thread;
  CommandRegistry commands;
  // A single worker takes one job at a time, which NeverAnswersCommandsThatDoNotReturn relies on.
  WorkerPool workers{1};
  Bridge bridge{Permissions{"demo.echo", "demo.fail", "demo.throw", "demo.progress", "demo.forever",
                            "demo.missing"},
                commands,
                main_thread,
                workers,
                kToken,
                {kOrigin}};
};

TEST(Bridge, RefusesWhatItMustNotRun) {
  BridgeFixture f;
  struct Case {
    const char* name;
    std::string message;
    const char* origin;
    const char* error;
  };
  // Each message is wrong in one respect, so the expected text shows which check refused it. The
  // foreign origin, for example, comes with a valid token and a permitted command.
  const Case cases[] = {
      {"foreign origin", BridgeFixture::invoke("demo.echo").dump(), "https://example.com",
       "the host bridge is not available to https://example.com"},
      {"not JSON", "{oops", kOrigin, "the bridge message is not a JSON object"},
      {"wrong token",
       nlohmann::json{{"token", "f00"}, {"kind", "invoke"}, {"command", "demo.echo"}}.dump(),
       kOrigin, "the bridge message does not come from the host's own bridge"},
      {"no command", nlohmann::json{{"token", kToken}, {"kind", "invoke"}}.dump(), kOrigin,
       "the bridge call names no command"},
      {"not permitted", BridgeFixture::invoke("demo.unlisted").dump(), kOrigin,
       "command \"demo.unlisted\" is not allowed"},
      {"permitted, not registered", BridgeFixture::invoke("demo.missing").dump(), kOrigin,
       "command \"demo.missing\" is not available in this host"},
      {"arguments not an object",
       BridgeFixture::invoke("demo.echo", nlohmann::json::array()).dump(), kOrigin,
       "the arguments of demo.echo must be an object"},
      {"bad channel", BridgeFixture::invoke("demo.echo", {{"channel", "one"}}).dump(), kOrigin,
       "argument \"channel\" must be an integer"},
      {"unknown kind", nlohmann::json{{"token", kToken}, {"kind", "eval"}}.dump(), kOrigin,
       "unknown bridge message kind \"eval\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> reply;
    f.bridge.handle_message(c.message, c.origin,
                            [&](std::string text) { reply = std::move(text); });
    // No main-thread work is run here, so the reply has to arrive before handle_message returns. A
    // refusal posted to the queue would fail this check.
    ASSERT_TRUE(reply.has_value()) << "refusals are answered at once";
    // Compares the whole object, so a refusal may carry no field besides "ok" and "error".
    EXPECT_EQ(nlohmann::json::parse(*reply), (nlohmann::json{{"ok", false}, {"error", c.error}}));
  }
}

TEST(Bridge, RunsCommandsAndTurnsFailuresIntoRejections) {
  BridgeFixture f;
  // The accented letter checks that text outside ASCII survives both JSON conversions.
  EXPECT_EQ(f.send(BridgeFixture::invoke("demo.echo", {{"text", "héllo"}})),
            (nlohmann::json{{"ok", true}, {"value", "héllo"}}));
  EXPECT_EQ(f.send(BridgeFixture::invoke("demo.fail")),
            (nlohmann::json{{"ok", false}, {"error", "it did not work"}}));
  // An exception is told apart from a returned failure: its text gains a prefix naming the
  // command, while the text from demo.fail passes through unchanged.
  EXPECT_EQ(f.send(BridgeFixture::invoke("demo.throw")),
            (nlohmann::json{{"ok", false}, {"error", "internal error in demo.throw: boom"}}));
}

TEST(Bridge, DeliversChannelMessagesInOrderBeforeTheReply) {
  BridgeFixture f;
  const nlohmann::json reply = f.send(BridgeFixture::invoke("demo.progress", {{"channel", 7}}));
  EXPECT_EQ(reply["value"], "done");
  EXPECT_EQ(reply["channel"], 7);
  // Counts the messages sent on the channel before the reply, here the three steps of
  // demo.progress.
  EXPECT_EQ(reply["channelSeq"], 3);
  const nlohmann::json batch = f.send({{"token", kToken}, {"kind", "poll"}, {"channel", 7}});
  EXPECT_EQ(batch["value"]["messages"],
            (nlohmann::json{{{"step", 1}}, {{"step", 2}}, {{"step", 3}}}));

  // A poll waiting when the channel closes is answered as closed.
  std::optional<std::string> pending;
  f.bridge.handle_message(
      nlohmann::json{{"token", kToken}, {"kind", "poll"}, {"channel", 7}}.dump(), kOrigin,
      [&](std::string text) { pending = std::move(text); });
  // The first poll took all three messages, so this one has nothing to deliver and stays open.
  EXPECT_FALSE(pending.has_value());
  f.send({{"token", kToken}, {"kind", "close"}, {"channel", 7}});
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(nlohmann::json::parse(*pending)["value"]["closed"], true);
}

TEST(Bridge, DropsMessagesOfAPreviousPage) {
  BridgeFixture f;
  std::optional<std::string> reply;
  f.bridge.handle_message(BridgeFixture::invoke("demo.progress", {{"channel", 1}}).dump(), kOrigin,
                          [&](std::string text) { reply = std::move(text); });
  // However fast the worker is, its posted work is still queued, because nothing runs it before
  // run_until below. The reset therefore always comes ahead of the delivery.
  f.bridge.reset_page();  // the page reloaded while the call was running
  f.main_thread.run_until([&] { return reply.has_value(); });
  // The call is still answered, but without a sequence number, and channel 1 stays at 0. A new
  // page that uses the same channel number does not inherit the old count.
  EXPECT_FALSE(nlohmann::json::parse(*reply).contains("channelSeq"));
  EXPECT_EQ(f.bridge.channel_sequence(1), 0u);
}

TEST(Bridge, NeverAnswersCommandsThatDoNotReturn) {
  BridgeFixture f;
  bool answered = false;
  // The proof needs the single worker and the first-in, first-out queue. With two workers the echo
  // could overtake this call and the check would show nothing.
  f.bridge.handle_message(BridgeFixture::invoke("demo.forever").dump(), kOrigin,
                          [&](const std::string&) { answered = true; });
  // A later call's reply proves the first one's work has come back to the main thread.
  f.send(BridgeFixture::invoke("demo.echo"));
  EXPECT_FALSE(answered);
}

TEST(BridgeScript, FillsInItsSettings) {
  // Both the marker comment and the null after it are replaced. The keys come out in alphabetical
  // order, not in the order of the settings, because nlohmann::json sorts object keys.
  const auto rendered = render_bridge_script("const config = /*@@BRIDGE_CONFIG@@*/null;",
                                             {"crewdesk", "abc", "1.7.2", "linux"});
  ASSERT_TRUE(rendered.ok());
  EXPECT_EQ(
      rendered.value(),
      "const config = "
      "{\"handler\":\"crewdesk\",\"platform\":\"linux\",\"token\":\"abc\",\"version\":\"1.7.2\"};");
  // A script without the marker is an error, so a page script cannot silently go out without its
  // settings.
  EXPECT_FALSE(render_bridge_script("no placeholder", {}).ok());
}

}  // namespace
}  // namespace crewdesk::host
