// Settings, secrets and the schema: the parts that decide whether the server may start.
#include "core/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "core/secrets.hpp"
#include "store/sqlite_store.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

TEST(ListenAddress, ParsesHostAndPort) {
  struct Case {
    std::string text;
    bool ok;
    std::string host;
    int port;
    bool loopback;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:6590", true, "127.0.0.1", 6590, true},
      {"localhost:80", true, "localhost", 80, true},
      {"[::1]:6590", true, "::1", 6590, true},
      {"0.0.0.0:443", true, "0.0.0.0", 443, false},
      {"192.168.1.5:8080", true, "192.168.1.5", 8080, false},
      {"127.0.0.1", false, "", 0, false},
      {"127.0.0.1:", false, "", 0, false},
      {":6590", false, "", 0, false},
      {"127.0.0.1:65536", false, "", 0, false},
      {"127.0.0.1:-1", false, "", 0, false},
      {"::1:6590", false, "", 0, false},
  };
  for (const auto& c : cases) {
    auto a = ListenAddress::parse(c.text);
    // ASSERT, not EXPECT: a wrong outcome ends the test here, and the next line skips the refused
    // texts, so an empty result is never dereferenced.
    ASSERT_EQ(a.has_value(), c.ok) << c.text;
    if (!a) continue;
    EXPECT_EQ(a->host, c.host) << c.text;
    EXPECT_EQ(a->port, c.port) << c.text;
    EXPECT_EQ(a->is_loopback(), c.loopback) << c.text;
  }
}

// The message must name the key by its full dotted path, so that "limits.body_byte" points into
// the right section. Some cases have the right type and fail on their value, such as body_bytes 1
// or fetch_workers 0.
TEST(SettingsFile, RefusesUnknownKeysAndWrongTypesByName) {
  struct Case {
    // In nlohmann::json a braced list whose elements are all pairs starting with a string becomes
    // an object, so {{"listne", "x"}} is an object with one member, not an array.
    json doc;
    std::string message_part;
  };
  const std::vector<Case> cases = {
      {{{"listne", "127.0.0.1:1"}}, "listne"},
      {{{"limits", {{"body_byte", 10}}}}, "limits.body_byte"},
      {{{"limits", {{"body_bytes", "big"}}}}, "limits.body_bytes"},
      {{{"limits", {{"body_bytes", 1}}}}, "limits.body_bytes"},
      {{{"auth", {{"access_token_ttl_s", -5}}}}, "auth.access_token_ttl_s"},
      {{{"register_page", "sometimes"}}, "register_page"},
      {{{"listen", "nowhere"}}, "listen"},
      {{{"cors_origins", "crewdesk://localhost"}}, "cors_origins"},
      {{{"read_only", "yes"}}, "read_only"},
      {{{"io_threads", 5000}}, "io_threads"},
      {{{"map", {{"auto_basemap", "yes"}}}}, "map.auto_basemap"},
      {{{"charts", {{"fetch_workers", 0}}}}, "charts.fetch_workers"},
      {{{"charts", {{"provider", {{"base_url", "ftp://charts.example"}}}}}},
       "charts.provider.base_url"},
      {{{"charts", {{"provider", {{"token", "x"}}}}}}, "charts.provider.token"},
  };
  for (const auto& c : cases) {
    // Fresh settings for each case, so that nothing a refused document may have set reaches the
    // next one.
    Settings s;
    try {
      apply_settings_json(s, c.doc);
      ADD_FAILURE() << "accepted " << c.doc.dump();
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
}

TEST(SettingsFile, ChartFetchTasksHaveTwoWorkersAndNoProviderUnlessSet) {
  Settings s;
  EXPECT_EQ(s.charts.fetch_workers, 2u);
  EXPECT_TRUE(s.charts.provider_base_url.empty());
  // Applied to the settings whose defaults were just checked, which shows that a document is laid
  // over what is already there.
  apply_settings_json(
      s,
      {{"charts", {{"fetch_workers", 4}, {"provider", {{"base_url", "https://charts.example"}}}}}});
  EXPECT_EQ(s.charts.fetch_workers, 4u);
  EXPECT_EQ(s.charts.provider_base_url, "https://charts.example");
}

TEST(SettingsFile, ReadsValuesAndResolvesPathsAgainstItsFolder) {
  TempDir dir;
  std::ofstream(dir.path() / "s.json") << R"({
    "listen": "127.0.0.1:7000", "web_dir": "web", "data_dir": "/srv/crewdesk",
    "limits": {"body_bytes": 4096, "read_timeout_ms": 2000},
    "auth": {"access_token_ttl_s": 5, "password": {"opslimit": 2}},
    "register_page": "disabled", "bench_ceiling": true, "threads": 3, "io_threads": 2,
    "map": {"auto_basemap": true}, "read_only": true })";
  // A relative path is joined to the folder of the settings file, not to the working directory:
  // "web" becomes the web folder inside the temporary one, while the absolute "/srv/crewdesk"
  // stays as written.
  auto s = load_settings_file(dir.path() / "s.json");
  EXPECT_EQ(s.listen.port, 7000);
  EXPECT_EQ(s.web_dir, dir.path() / "web");
  EXPECT_EQ(s.data_dir, "/srv/crewdesk");
  EXPECT_EQ(s.limits.body_bytes, 4096u);
  EXPECT_EQ(s.limits.read_timeout.count(), 2000);
  EXPECT_EQ(s.auth.access_token_ttl.count(), 5);
  EXPECT_EQ(s.auth.password.opslimit, 2u);
  // The file sets only opslimit inside "password", so its sibling must still have the default of
  // 64 * 1024 KiB, which is 64 MiB.
  EXPECT_EQ(s.auth.password.memlimit_kib, 64u * 1024) << "untouched members keep their defaults";
  EXPECT_EQ(s.register_mode, RegisterMode::disabled);
  EXPECT_TRUE(s.bench_ceiling);
  EXPECT_TRUE(s.read_only);
  EXPECT_EQ(s.threads, 3u);
  EXPECT_EQ(s.io_threads, 2u);
  EXPECT_TRUE(s.map.auto_basemap_given) << "accepted from older files, only to be warned about";

  Settings defaults;
  defaults.data_dir = "/tmp/unused";
  finalize_settings(defaults);
  // hardware_concurrency() may return 0 when the count is unknown, hence the lower bound of one
  // thread.
  EXPECT_EQ(defaults.threads, std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(defaults.io_threads, defaults.threads) << "both one per core";
}

TEST(SettingsFile, PublicListenerNeedsTlsOrAnExplicitChoice) {
  Settings s;
  s.data_dir = "/tmp/unused";
  s.listen = *ListenAddress::parse("0.0.0.0:6590");
  EXPECT_THROW(finalize_settings(s), SettingsError);
  s.allow_insecure_public_listen = true;
  EXPECT_NO_THROW(finalize_settings(s));
  // A second object without allow_insecure_public_listen, so that only the certificate and key can
  // make the public address acceptable.
  Settings t;
  t.data_dir = "/tmp/unused";
  t.listen = *ListenAddress::parse("0.0.0.0:6590");
  t.tls_certificate = "/etc/cert.pem";
  EXPECT_THROW(finalize_settings(t), SettingsError) << "a certificate without its key";
  t.tls_private_key = "/etc/key.pem";
  EXPECT_NO_THROW(finalize_settings(t));
}

TEST(Secrets, CreatedOnceWithMode0600InTheExpectedFormats) {
  TempDir dir;
  // The "nested" folder does not exist yet, so creating the secrets must also create their folder.
  auto file = dir.path() / "nested" / "secrets.json";
  auto first = load_or_create_secrets(file);
  EXPECT_TRUE(first.created);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions alone.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  auto doc = json::parse(std::ifstream(file));
  EXPECT_TRUE(std::regex_match(doc["clientAccessKey"].get<std::string>(),
                               std::regex("^[0-9]{4}-[0-9]{4}-[a-z]{6}$")));
  // Base64 turns every 3 bytes, the last group padded, into 4 characters: 32 bytes give 11 groups
  // and 44 characters, 16 bytes give 6 groups and 24. The signing key is checked again below in
  // its decoded form of 32 bytes.
  EXPECT_EQ(doc["sealingKey"].get<std::string>().size(), 44u);
  EXPECT_EQ(doc["sealingIv"].get<std::string>().size(), 24u);
  EXPECT_EQ(doc["tokenSigningKey"].get<std::string>().size(), 44u);
  EXPECT_EQ(first.secrets.token_signing_key.size(), 32u);

  // A second load must return the stored values and report nothing as created; new keys at each
  // start would not match those used before it.
  auto second = load_or_create_secrets(file);
  EXPECT_FALSE(second.created);
  EXPECT_EQ(second.secrets.client_access_key, first.secrets.client_access_key);
  EXPECT_EQ(second.secrets.sealing_key_b64, first.secrets.sealing_key_b64);
}

TEST(Secrets, CompletesAPartialFileAndKeepsOtherMembers) {
  TempDir dir;
  auto file = dir.path() / "local.json";
  std::ofstream(file)
      << R"({"clientAccessKey": "1234-5678-abcdef", "sealingKey": "short", "updatePublicKey": "keep-me"})";
  ::chmod(file.c_str(), 0644);
  // One call has to do two repairs: fill in the members that are missing or malformed, and narrow
  // the mode from 0644 to 0600. The valid access key must come through unchanged.
  auto loaded = load_or_create_secrets(file);
  EXPECT_TRUE(loaded.completed);
  EXPECT_TRUE(loaded.tightened);
  EXPECT_EQ(loaded.secrets.client_access_key, "1234-5678-abcdef");
  EXPECT_EQ(loaded.secrets.sealing_key_b64.size(), 44u) << "a malformed member is replaced";
  // Read back from disk, because a member the loader does not use must survive the rewriting of
  // the file, not just the load.
  auto doc = json::parse(std::ifstream(file));
  EXPECT_EQ(doc["updatePublicKey"], "keep-me");
  struct stat st {};
  ::stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  // Opening the stream truncates the file, so this text is all it holds. Text that does not parse
  // is an error, unlike a missing member, which is filled in.
  std::ofstream(file) << "{ not json";
  EXPECT_THROW(load_or_create_secrets(file), SecretsError) << "a broken file is never overwritten";
}

TEST(Schema, MigratesOnceAndRefusesANewerDatabase) {
  TempDir dir;
  auto file = dir.path() / "crewdesk.db";
  {
    store::SqliteStore first(file, 1);
    sqlite::Connection c(file);
    // Read through a connection of its own, so the version comes from the file. Comparing with
    // back() relies on the newest migration being last in the list.
    EXPECT_EQ(store::schema_version(c), store::migrations().back().version);
  }
  { store::SqliteStore again(file, 1); }  // a second start applies nothing and keeps the data
  {
    // The scope closes this connection before the store opens the file again. Version 9999 stands
    // for a migration that this program does not have.
    sqlite::Connection c(file);
    c.exec_script(
        "INSERT INTO schema_migrations (version, name, applied_at) VALUES (9999, 'future', 'x')");
  }
  EXPECT_THROW(store::SqliteStore(file, 1), store::SchemaError);
}

}  // namespace
}  // namespace crewdesk::testing
