// The `charts` settings: their defaults, their bounds, and that an unknown key is refused by
// name; and the chart signing key kept with the other per-install secrets.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/secrets.hpp"
#include "core/settings.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;

TEST(ChartSettings, DefaultsBoundsAndUnknownKeys) {
  const Settings defaults;
  EXPECT_EQ(defaults.charts.url_ttl.count(), 600);
  EXPECT_EQ(defaults.charts.cache_bytes, std::uint64_t{512} << 20);

  Settings s;
  apply_settings_json(s, json::parse(R"({"charts": {"url_ttl_s": 120, "cache_bytes": 33554432}})"));
  EXPECT_EQ(s.charts.url_ttl.count(), 120);
  EXPECT_EQ(s.charts.cache_bytes, 33554432u);

  struct Case {
    const char* doc;
    const char* names;
  };
  for (const auto& c : std::vector<Case>{
           {R"({"charts": {"url_ttl_s": 10}})", "charts.url_ttl_s"},
           {R"({"charts": {"url_ttl_s": 100000}})", "charts.url_ttl_s"},
           {R"({"charts": {"cache_bytes": 1024}})", "charts.cache_bytes"},
           {R"({"charts": {"url_ttl": 600}})", "charts.url_ttl"},
           {R"({"charts": 5})", "charts"},
       }) {
    SCOPED_TRACE(c.doc);
    Settings t;
    try {
      apply_settings_json(t, json::parse(c.doc));
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
  }
}

TEST(ChartSettings, TheSigningKeyIsAddedToAnOlderSecretsFileAndKept) {
  TempDir dir;
  const auto file = dir.path() / "secrets.json";
  const auto first = load_or_create_secrets(file).secrets;
  EXPECT_EQ(first.chart_signing_key.size(), 32u);
  // A file written before the key existed gets one, and keeps what it had.
  json doc = json::parse(std::ifstream(file));
  doc.erase("chartSigningKey");
  std::ofstream(file) << doc.dump();
  const auto completed = load_or_create_secrets(file);
  EXPECT_TRUE(completed.completed);
  EXPECT_EQ(completed.secrets.client_access_key, first.client_access_key);
  EXPECT_EQ(completed.secrets.token_signing_key, first.token_signing_key);
  EXPECT_EQ(completed.secrets.chart_signing_key.size(), 32u);
  EXPECT_EQ(load_or_create_secrets(file).secrets.chart_signing_key,
            completed.secrets.chart_signing_key);
}

}  // namespace
}  // namespace crewdesk::testing
