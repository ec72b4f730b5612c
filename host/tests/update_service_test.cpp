/*
 * Drives UpdateService and the installer through checking, downloading and installing, using
 * loopback servers and temporary directories. A check fetches a manifest and yields an error, no
 * update, or a release to install. The download returns the package bytes and reports progress,
 * and install verifies them against the release's signature before it replaces the executable.
 * Because these steps are separate calls, tests can build a release by hand and enter at the step
 * they are about. The failure tests also make sure that a refused package leaves the installed
 * file as it was.
 */
#include "core/update/update_service.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/update/installer.hpp"
#include "core/update/minisign.hpp"
#include "loopback_server.hpp"
#include "minisign_fixtures.hpp"

namespace crewdesk::host {
namespace {

namespace fs = std::filesystem;
using testing::CannedResponse;
using testing::LoopbackServer;

// An empty url or signature leaves that field out, which is how the tests get incomplete
// manifests. The linux-aarch64 entry has fixed values of its own, so a test can tell which
// platform was picked.
std::string create_manifest(const std::string& version, const std::string& url,
                            const std::string& signature) {
  // Starts as an explicit object because a default json value is null, and would stay null if both
  // fields were left out.
  nlohmann::json platform = nlohmann::json::object();
  if (!url.empty()) platform["url"] = url;
  if (!signature.empty()) platform["signature"] = signature;
  return nlohmann::json{
      {"version", version},
      {"notes", "Faster charts"},
      {"pub_date", "2026-11-20T08:00:00Z"},
      {"platforms",
       {{"linux-x86_64", platform}, {"linux-aarch64", {{"url", "a"}, {"signature", "s"}}}}}}
      .dump();
}

// Begins with the ELF mark that the installer looks for and grows to exactly 204800 bytes. The
// filler repeats every 251 bytes, a length that doesn't divide the usual power-of-two buffer
// sizes, so lost or swapped chunks change the content.
std::string create_package() {
  std::string bytes =
      "\x7f"
      "ELF";
  for (int i = 0; bytes.size() < std::size_t{200} * 1024; ++i)
    bytes += static_cast<char>(i * 31 % 251);
  return bytes;
}

// The installed version is fixed at 1.7.2, the point from which the manifests in these tests count
// as newer or older.
UpdateSettings create_settings(const std::string& endpoint, const testing::TestKeyPair& key) {
  return UpdateSettings{{endpoint}, base64_encode(testing::public_key_file(key)), "1.7.2"};
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A temporary installation directory holding an "installed executable".
struct Installation {
  // The process id keeps parallel test runs apart, and the counter does the same for several
  // installations within one process.
  Installation()
      : dir(fs::temp_directory_path() /
            ("crewdesk-install-" + std::to_string(::getpid()) + "-" + std::to_string(counter++))) {
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before a test reads or replaces it.
    std::ofstream(executable(), std::ios::binary) << "old version";
  }
  // Runs even when an ASSERT leaves the test early, so no directory is left behind.
  ~Installation() { fs::remove_all(dir); }
  fs::path executable() const { return dir / "crewdesk"; }
  // A result of 1 means that only the executable is there, with no partial or temporary file
  // beside it.
  std::size_t file_count() const {
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  }
  static inline int counter = 0;
  fs::path dir;
};

TEST(UpdateCheck, ReportsTheEndpointsAnswer) {
  const auto key = testing::create_key_pair();
  // The path /missing.json is left out on purpose, so that the server's answer for an unknown path
  // is tested as well.
  LoopbackServer server({
      {"/newer.json", {200, create_manifest("1.8.0", "http://127.0.0.1/pkg", "sig")}},
      {"/same.json", {200, create_manifest("1.7.2", "http://127.0.0.1/pkg", "sig")}},
      {"/older.json", {200, create_manifest("1.7.2-beta.3", "http://127.0.0.1/pkg", "sig")}},
      {"/empty.json", {204, ""}},
      {"/broken.json", {500, "oops", "text/plain"}},
      {"/no-signature.json", {200, create_manifest("1.8.0", "http://127.0.0.1/pkg", "")}},
      {"/no-url.json", {200, create_manifest("1.8.0", "", "sig")}},
      {"/not-json.json", {200, "<html>"}},
  });
  // The newer flag is read only for rows without an error; in the others it is just a placeholder.
  struct Case {
    const char* path;
    const char* error;  // nullptr: success
    bool newer;
  };
  const Case cases[] = {
      {"/newer.json", nullptr, true},
      {"/same.json", nullptr, false},
      {"/older.json", nullptr, false},
      {"/empty.json", "update endpoint returned 204 No Content", false},
      {"/broken.json", "update endpoint did not respond with a successful status code", false},
      {"/missing.json", "update endpoint did not respond with a successful status code", false},
      {"/no-signature.json", "the update manifest has no signature for platform linux-x86_64",
       false},
      {"/no-url.json", "the update manifest has no download URL for platform linux-x86_64", false},
      {"/not-json.json", "the update manifest is not a JSON object", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A check never needs the executable, so a path that doesn't exist will do.
    UpdateService service(create_settings(server.url(c.path), key), "/nonexistent");
    const auto result = service.check({});
    if (c.error) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.error);
      continue;
    }
    ASSERT_TRUE(result.ok()) << result.error();
    // Success without a release means that the program is up to date. That holds for the same
    // version and for 1.7.2-beta.3, which as a pre-release comes before 1.7.2.
    EXPECT_EQ(result.value().has_value(), c.newer);
  }
}

TEST(UpdateCheck, DescribesTheNewerRelease) {
  const auto key = testing::create_key_pair();
  const std::string manifest = create_manifest("1.8.0", "http://127.0.0.1/pkg", "sig");
  LoopbackServer server({{"/latest.json", {200, manifest}}});
  UpdateService service(create_settings(server.url("/latest.json"), key), "/nonexistent");
  UpdateCheckOptions options;
  options.headers = {{"X-Channel", "stable"}};
  options.timeout = std::chrono::milliseconds(5000);
  const auto result = service.check(options);
  ASSERT_TRUE(result.ok()) << result.error();
  // The outer value() unwraps the result and the inner one the optional release. The reference
  // points into result, which must therefore outlive it.
  const UpdateRelease& release = result.value().value();
  EXPECT_EQ(release.current_version, "1.7.2");
  EXPECT_EQ(release.version, "1.8.0");
  EXPECT_EQ(release.date, "2026-11-20T08:00:00Z");
  EXPECT_EQ(release.body, "Faster charts");
  EXPECT_EQ(release.raw_json, nlohmann::json::parse(manifest));
  EXPECT_EQ(release.url, "http://127.0.0.1/pkg");
  // One check makes one request, and the caller's header has to be in it.
  ASSERT_EQ(server.request_heads().size(), 1u);
  EXPECT_NE(server.request_heads()[0].find("X-Channel: stable"), std::string::npos);

  // Overrides the platform whose entry is used. The url "a" comes back unchanged, so a check does
  // not test whether it can be downloaded.
  options.target = "linux-aarch64";
  EXPECT_EQ(service.check(options).value()->url, "a");
  // The target is validated too: a value shaped like a path is refused.
  options.target = "../etc";
  EXPECT_FALSE(service.check(options).ok());
  // Cleared so that the next failure can be due only to the header, whose line break would add a
  // second header line.
  options.target.reset();
  options.headers = {{"X-Bad", "one\r\nInjected: yes"}};
  EXPECT_FALSE(service.check(options).ok());
}

// closed_port() supplies a port that refuses connections, so the error has to tell an unreachable
// endpoint from one that answered with a bad status.
TEST(UpdateCheck, FailsWhenTheEndpointIsUnreachable) {
  const auto key = testing::create_key_pair();
  UpdateService service(
      create_settings("http://127.0.0.1:" + std::to_string(testing::closed_port()) + "/latest.json",
                      key),
      "/nonexistent");
  const auto result = service.check({});
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("could not be reached"), std::string::npos) << result.error();
}

TEST(UpdateInstall, ReplacesTheExecutableWhenTheSignatureIsGood) {
  const auto key = testing::create_key_pair();
  const std::string package = create_package();
  LoopbackServer server({{"/pkg", {200, package, "application/octet-stream"}},
                         {"/latest.json", {200, create_manifest("1.8.0", "", "")}}});
  Installation installation;
  UpdateService service(create_settings(server.url("/latest.json"), key),
                        installation.executable());
  // Only the URL and the signature are filled in, which is all that download and install need
  // here; the manifest is never fetched.
  UpdateRelease release;
  release.url = server.url("/pkg");
  release.signature = testing::sign(key, package);

  std::vector<nlohmann::json> progress;
  auto bytes =
      service.download(release, {}, [&](const nlohmann::json& m) { progress.push_back(m); });
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  ASSERT_GE(progress.size(), 3u);
  // Started carries the full length, which lets a receiver work out a percentage from the chunks
  // that follow.
  EXPECT_EQ(progress.front(),
            (nlohmann::json{{"event", "Started"}, {"contentLength", package.size()}}));
  EXPECT_EQ(progress.back(), (nlohmann::json{{"event", "Finished"}}));
  std::size_t total = 0;
  // Skips the first and last messages. The lengths in between are per chunk, not running totals,
  // so they must add up to the 204800 bytes of the package.
  for (std::size_t i = 1; i + 1 < progress.size(); ++i) {
    EXPECT_EQ(progress[i]["event"], "Progress");
    total += progress[i]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(total, package.size());

  const auto installed = service.install(release, bytes.value());
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(read_file(installation.executable()), package);
  struct stat st {};
  ASSERT_EQ(::stat(installation.executable().c_str(), &st), 0);
  // The mask drops the file type bits. The old file was created as plain data without execute
  // permission, so 0755 shows that the install sets the mode itself.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(installation.file_count(), 1u);
}

TEST(UpdateInstall, LeavesTheExecutableAloneWhenVerificationFails) {
  const auto key = testing::create_key_pair();
  const auto stranger = testing::create_key_pair();
  const std::string package = create_package();
  struct Case {
    const char* name;
    std::string signature;
    std::string package;
    const char* error;
  };
  // The first three rows break the signature in different ways: made over one extra byte, made
  // with another key, or not a signature at all. The last is correctly signed but is a script,
  // which shows that a good signature alone isn't enough.
  const Case cases[] = {
      {"signature of other bytes", testing::sign(key, package + "x"), package, "does not match"},
      {"signature by another key", testing::sign(stranger, package), package, "signed with key"},
      {"not a signature", "garbage", package, "neither a minisign signature"},
      {"signed, but not an executable", testing::sign(key, "#!/bin/sh\n"), "#!/bin/sh\n",
       "not a Linux executable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each row keeps one row's outcome from hiding another's.
    Installation installation;
    // The endpoint is never contacted, because install works on the bytes it is handed.
    UpdateService service(create_settings("http://127.0.0.1/", key), installation.executable());
    UpdateRelease release;
    release.signature = c.signature;
    const auto result = service.install(release, c.package);
    ASSERT_FALSE(result.ok());
    // Only part of the message is compared, as the rest may vary, for instance with the key.
    EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
    EXPECT_EQ(read_file(installation.executable()), "old version");
    EXPECT_EQ(installation.file_count(), 1u);
  }
}

// The server has no routes and answers 404. No progress may be reported then, so a receiver never
// sees a Started without a download behind it.
TEST(UpdateInstall, ReportsADownloadFailure) {
  const auto key = testing::create_key_pair();
  LoopbackServer server({});
  UpdateService service(create_settings(server.url("/latest.json"), key), "/nonexistent");
  UpdateRelease release;
  release.url = server.url("/missing-package");
  std::vector<nlohmann::json> progress;
  const auto bytes =
      service.download(release, {}, [&](const nlohmann::json& m) { progress.push_back(m); });
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), "the update download failed with HTTP status 404");
  EXPECT_TRUE(progress.empty());
}

// The bytes carry the ELF mark, so the refusal comes from the directory, which doesn't exist, and
// not from the content.
TEST(Installer, RefusesAnInstallationItCannotWrite) {
  const auto result = replace_executable("/nonexistent-crewdesk-dir/crewdesk",
                                         "\x7f"
                                         "ELF");
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("no write access"), std::string::npos) << result.error();
}

}  // namespace
}  // namespace crewdesk::host
