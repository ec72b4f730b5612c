/*
 * Exercises the update, opener, process and resources commands by name, the way a page would call
 * them, with no real desktop behind them. ServiceHost runs the plugins' init against its own
 * registry and handle table, then call() looks a handler up and runs it with JSON arguments. What
 * a handler sends to its channel or asks of the desktop ends up in plain vectors and flags that
 * the tests read back. The update test also needs two loopback servers, one for the manifest and
 * one for the package, and passes the handle returned by the check on to the later commands.
 */
#include "core/services/plugins.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/update/minisign.hpp"
#include "loopback_server.hpp"
#include "minisign_fixtures.hpp"

namespace crewdesk::host {
namespace {

namespace fs = std::filesystem;

// Reports success for every link or path it gets, so any refusal a test sees was decided before
// the desktop was reached.
class RecordingPlatform final : public DesktopPlatform {
 public:
  Status open_url(const std::string& url, const std::optional<std::string>& with) override {
    // A missing program is stored as an empty string, so a recorded pair ending in "" means that
    // no program was asked for.
    opened.emplace_back(url, with.value_or(""));
    return {};
  }
  Status reveal_item(const fs::path& path) override {
    revealed.push_back(path);
    return {};
  }
  void exit(int code) override { exit_code = code; }
  void restart() override { restarted = true; }

  std::vector<std::pair<std::string, std::string>> opened;
  std::vector<fs::path> revealed;
  // Stays empty until exit() runs, which keeps an exit with code 0 apart from no exit at all.
  std::optional<int> exit_code;
  bool restarted = false;
};

// The services set up as the host sets them up, over a loopback update endpoint.
class ServiceHost final : public PluginHost {
 public:
  // The context is filled before the loop because init receives *this and may read the version,
  // endpoint or key through context().
  ServiceHost(std::string endpoint, std::string public_key, fs::path executable)
      : endpoint_(std::move(endpoint)), public_key_(std::move(public_key)) {
    context_.config.version = "1.7.2";
    context_.config.update_endpoint = endpoint_;
    context_.config.update_public_key = public_key_;
    context_.executable = std::move(executable);
    // The Plugin objects live only as long as this loop; what remains for the tests is whatever
    // init registered on the host.
    for (const Plugin& plugin : {resources_plugin(), process_plugin(), update_plugin(),
                                 opener_plugin({.intercept_links = true})}) {
      // EXPECT is used because the ASSERT macros return from the function, which GoogleTest
      // doesn't allow in a constructor. The plugin's name tells which init failed.
      EXPECT_TRUE(plugin.init(*this).ok()) << plugin.name;
    }
  }
  const AppContext& context() const override { return context_; }
  CommandRegistry& commands() override { return commands_; }
  HandleTable& handles() override { return handles_; }
  DesktopPlatform& platform() override { return platform_; }
  void add_page_script(std::string source) override { page_scripts.push_back(std::move(source)); }

  // An unknown command comes back as a failed result, so a mistyped name shows up as a test
  // failure and not as a null dereference. Messages are appended to channel and never cleared, so
  // they add up over several calls on one host.
  Result<CommandOutput> call(const std::string& command, const nlohmann::json& args) {
    const CommandHandler* handler = commands_.find(command);
    if (!handler) return fail("no such command " + command);
    CommandContext context{args, [this](const nlohmann::json& m) { channel.push_back(m); }, {}};
    return (*handler)(context);
  }
  // For commands expected to answer with JSON. A failure is recorded and null is returned, so a
  // comparison with nullptr can match after a failure, but the test is already marked as failed.
  // std::get throws if the handler gave another alternative such as NoReply, which is why the
  // process tests use call() instead.
  nlohmann::json value(const std::string& command, const nlohmann::json& args) {
    auto result = call(command, args);
    EXPECT_TRUE(result.ok()) << command << ": " << (result.ok() ? "" : result.error());
    return result.ok() ? std::get<nlohmann::json>(result.value()) : nlohmann::json();
  }

  RecordingPlatform platform_;
  std::vector<std::string> page_scripts;
  std::vector<nlohmann::json> channel;

 private:
  std::string endpoint_;
  std::string public_key_;
  AppContext context_;
  CommandRegistry commands_;
  HandleTable handles_;
};

// Binary mode keeps the bytes exact for the comparison with the package. A file that can't be
// opened reads as an empty string.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(UpdateCommands, CheckThenDownloadAndInstallThroughHandles) {
  const auto key = testing::create_key_pair();
  // The literal is split because E is a hex digit and would otherwise be taken into the \x7f
  // escape. The package is 4 + 102400 = 102404 bytes.
  const std::string package = std::string(
                                  "\x7f"
                                  "ELF") +
                              std::string(std::size_t{100} * 1024, 'x');
  // The package server has to exist first, since its URL goes into the manifest that the second
  // server returns.
  testing::LoopbackServer server({{"/pkg", {200, package, "application/octet-stream"}}});
  const nlohmann::json manifest = {
      {"version", "1.8.0"},
      {"platforms",
       {{"linux-x86_64",
         {{"url", server.url("/pkg")}, {"signature", testing::sign(key, package)}}}}}};
  testing::LoopbackServer endpoint({{"/latest.json", {200, manifest.dump()}}});
  const fs::path dir =
      fs::temp_directory_path() / ("crewdesk-plugins-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "crewdesk") << "old version";
  ServiceHost host(endpoint.url("/latest.json"), base64_encode(testing::public_key_file(key)),
                   dir / "crewdesk");

  // The arrays are spelled out because nlohmann::json would turn a braced list of string-first
  // pairs into an object, while the command takes a list of pairs.
  const nlohmann::json update = host.value(
      "update.check", {{"headers", nlohmann::json::array({nlohmann::json::array({"X-Test", "1"})})},
                       {"timeoutMs", 5000}});
  EXPECT_EQ(update["currentVersion"], "1.7.2");
  EXPECT_EQ(update["version"], "1.8.0");
  // The manifest has no pub_date, and the reply carries that as an explicit null.
  EXPECT_EQ(update["date"], nullptr);
  EXPECT_EQ(update["rawJson"], manifest);
  ASSERT_TRUE(update["rid"].is_number_integer());

  EXPECT_EQ(host.value("update.downloadAndInstall", {{"rid", update["rid"]}, {"channel", 1}}),
            nullptr);
  EXPECT_EQ(read_file(dir / "crewdesk"), package);
  // Three is the least a complete download can send: Started, one chunk and Finished.
  ASSERT_GE(host.channel.size(), 3u);
  EXPECT_EQ(host.channel.front()["event"], "Started");
  EXPECT_EQ(host.channel.back()["event"], "Finished");

  // The two halves give the same result; a closed handle is gone.
  const nlohmann::json bytes = host.value("update.download", {{"rid", update["rid"]}});
  // The update handle has now served a combined install, a download and an install, so none of
  // these commands closes it.
  EXPECT_EQ(host.value("update.install", {{"rid", update["rid"]}, {"bytesRid", bytes["rid"]}}),
            nullptr);
  EXPECT_EQ(host.value("resources.close", {{"rid", update["rid"]}}), nullptr);
  const auto after_close = host.call("update.downloadAndInstall", {{"rid", update["rid"]}});
  ASSERT_FALSE(after_close.ok());
  EXPECT_EQ(after_close.error(), "resource handle " + update["rid"].dump() + " is not an update");
  // A handle that was issued for downloaded bytes is not accepted where an update is expected.
  EXPECT_FALSE(
      host.call("update.install", {{"rid", bytes["rid"]}, {"bytesRid", bytes["rid"]}}).ok());
  fs::remove_all(dir);
}

TEST(OpenerCommands, HandOnlyCheckedLinksToTheDesktop) {
  // No update command runs in this test, so the endpoint and the executable path are mere filler.
  ServiceHost host("http://127.0.0.1:1/latest.json", "", "/nonexistent");
  EXPECT_EQ(host.value("opener.openUrl", {{"url", "https://example.com/a"}}), nullptr);
  EXPECT_EQ(
      host.value("opener.openUrl", {{"url", "mailto:ops@example.com"}, {"with", "thunderbird"}}),
      nullptr);
  EXPECT_EQ(host.value("opener.openUrl", {{"url", "tel:+1 555 0100"}}), nullptr);
  // In turn: a scheme that isn't opened, a program name carrying arguments, a URL that isn't a
  // string, and no URL at all.
  for (const nlohmann::json& args :
       {nlohmann::json{{"url", "file:///etc/passwd"}},
        nlohmann::json{{"url", "https://example.com"}, {"with", "sh -c id"}},
        nlohmann::json{{"url", 42}}, nlohmann::json::object()}) {
    EXPECT_FALSE(host.call("opener.openUrl", args).ok()) << args;
  }
  // The exact list also proves that none of the refused calls got through to the platform. The
  // spaces in the tel link arrive as %20.
  EXPECT_EQ(host.platform_.opened, (std::vector<std::pair<std::string, std::string>>{
                                       {"https://example.com/a", ""},
                                       {"mailto:ops@example.com", "thunderbird"},
                                       {"tel:+1%20555%200100", ""}}));
  EXPECT_FALSE(host.call("opener.revealItemInDir", {{"path", "relative/file"}}).ok());
  EXPECT_EQ(host.page_scripts.size(), 1u) << "link interception is on";
}

TEST(ProcessCommands, NeverReplyAndAskTheDesktop) {
  ServiceHost host("http://127.0.0.1:1/latest.json", "", "/nonexistent");
  // Exit is only recorded by the platform, so the handler returns here and its NoReply can be
  // examined.
  auto exited = host.call("process.exit", {{"code", 3}});
  ASSERT_TRUE(exited.ok());
  EXPECT_TRUE(std::holds_alternative<NoReply>(exited.value()));
  EXPECT_EQ(host.platform_.exit_code, 3);
  // The code must be a number; the string "3" is not converted.
  EXPECT_FALSE(host.call("process.exit", {{"code", "3"}}).ok());
  // The empty braces make a JSON null, so restart has to work without an arguments object.
  ASSERT_TRUE(host.call("process.restart", {}).ok());
  EXPECT_TRUE(host.platform_.restarted);
}

}  // namespace
}  // namespace crewdesk::host
