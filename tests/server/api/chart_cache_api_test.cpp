// The chart cache's administration through the real server over a chart cache in memory: the
// operator role on every route, fetch tasks from start to end, the batch's checks and the
// chart provider's tokens with their file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "charts/fetch_tasks.hpp"
#include "store/sqlite_store.hpp"
#include "support/fake_chart_cache.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;

constexpr const char* kPassword = "pilot password 1";
constexpr const char* kBase = "/crewdesk-api/charts/jeppesen/cache";
const std::string kAccessToken =
    "eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjE3OTg3NjE1OTl9.c2lnbmF0dXJlLXBhcnQ";
const std::string kRefreshToken = "rt-0123456789abcdefghijklmnopqrstuvwxyz";

/// A server with an operator and a plain user signed in; charts come from `cache` once
/// use_cache() is called.
struct Console {
  TestServer server;
  FakeChartCache cache;
  std::unique_ptr<charts::FetchTasks> tasks;
  std::string op;
  std::string user;

  Console() {
    server.create_user("opal", kPassword);
    server.create_user("ursa", kPassword);
    EXPECT_TRUE(server.app().store().accounts().grant_role("opal", "operator", 1));
    op = server.session("opal", kPassword)["access_token"];
    user = server.session("ursa", kPassword)["access_token"];
  }
  ~Console() {
    // The tasks' threads use the cache: they stop first.
    if (tasks) tasks->stop();
  }
  void use_cache(charts::FetchTaskLimits limits = {}) {
    tasks = std::make_unique<charts::FetchTasks>(cache, limits,
                                                 [this] { return server.app().clock().now_s(); });
    auto& s = server.app().services();
    s.chart_cache = &cache;
    s.fetch_tasks = tasks.get();
  }
  // As a server assembled without charts answers.
  void without_charts() {
    auto& s = server.app().services();
    s.chart_cache = nullptr;
    s.fetch_tasks = nullptr;
  }
  HttpResult call(const std::string& method, const std::string& path, const std::string& token,
                  const std::string& body = "", const std::string& language = "en-US") {
    Headers h = token.empty() ? server.client_headers() : server.bearer(token);
    h.emplace_back("Accept-Language", language);
    if (method == "POST") h.emplace_back("Content-Type", "application/json");
    return server.client()->request(method, kBase + path, body, h);
  }
  json data(const HttpResult& r) {
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json()["data"];
  }
  // The task once it has ended (or as it stands after the hang guard).
  json finished_task(const std::string& id, const std::string& language = "en-US") {
    const auto until = std::chrono::steady_clock::now() + FakeChartCache::kWaitLimit;
    json task;
    do {
      task = data(call("GET", "/task/" + id, op, "", language));
      if (task["status"] == "completed" || task["status"] == "failed") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    return task;
  }
  json add_token(const std::string& query = "") {
    json body = {{"access_token", kAccessToken},
                 {"refresh_token", kRefreshToken},
                 {"expire_time", "2026-12-31T23:59:59Z"},
                 {"note", "primary"}};
    return data(call("POST", "/auth/tokens" + query, op, body.dump()));
  }
};

TEST(ChartCacheAccess, EveryRouteNeedsALiveOperator) {
  Console t;
  t.use_cache();
  t.cache.add_airport("KXAA", 1);
  t.add_token("?effective=1");
  struct Route {
    const char* method;
    std::string path;
    std::string body;
  };
  // Delete last: the operator's call removes the token the routes before it use.
  const std::vector<Route> routes = {
      {"GET", "/airports", ""},
      {"GET", "/airports/KXAA", ""},
      {"POST", "/fetch/KXAA", "{}"},
      {"POST", "/fetch/batch", R"({"icaos":["KXAA"]})"},
      {"GET",
       "/task/" + t.data(t.call("POST", "/fetch/KXAA", t.op, "{}"))["task_id"].get<std::string>(),
       ""},
      {"GET", "/auth/tokens", ""},
      {"POST", "/auth/tokens",
       json{{"access_token", "a-token"},
            {"refresh_token", "r-token"},
            {"expire_time", "2027-01-01T00:00:00Z"}}
           .dump()},
      {"GET", "/auth/tokens/effective", ""},
      {"GET", "/auth/tokens/1", ""},
      {"POST", "/auth/tokens/1/activate", "{}"},
      {"POST", "/auth/tokens/2/delete", "{}"},
  };
  for (const auto& r : routes) {
    SCOPED_TRACE(std::string(r.method) + " " + r.path);
    EXPECT_EQ(t.call(r.method, r.path, "", r.body).status, 401);
    auto refused = t.call(r.method, r.path, t.user, r.body, "zh-CN");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json()["message"], "此操作需要操作员（operator）角色");
    EXPECT_EQ(t.call(r.method, r.path, t.user, r.body, "ja-JP").json()["message"],
              "この操作にはオペレーター（operator）ロールが必要です");
    EXPECT_EQ(t.call(r.method, r.path, t.op, r.body).status, 200);
  }

  // The same token, the role taken away: refused from the next request on.
  ASSERT_TRUE(t.server.app().store().accounts().revoke_role("opal", "operator"));
  for (const auto& r : routes) {
    auto refused = t.call(r.method, r.path, t.op, r.body);
    EXPECT_EQ(refused.status, 403) << r.path;
    EXPECT_EQ(refused.json()["message"], "this operation needs the operator role") << r.path;
  }
}

TEST(ChartCacheAccess, WithoutAChartServiceTheCacheIsUnavailableAndTokensStillWork) {
  Console t;
  t.without_charts();
  for (const auto& [method, path] :
       std::vector<std::pair<std::string, std::string>>{{"GET", "/airports"},
                                                        {"GET", "/airports/KXAA"},
                                                        {"POST", "/fetch/KXAA"},
                                                        {"POST", "/fetch/batch"},
                                                        {"GET", "/task/x"}}) {
    auto r = t.call(method, path, t.op, "{}", "zh-CN");
    EXPECT_EQ(r.status, 503) << path;
    EXPECT_EQ(r.json()["message"], "此服务器未提供航图") << path;
  }
  EXPECT_EQ(t.add_token()["pk_id"], 1);
}

TEST(FetchTask, ReportsProgressUntilEveryChartIsFilled) {
  Console t;
  t.use_cache();
  t.cache.add_airport("KXAA", 3);
  t.cache.hold("KXAA-2");
  auto task = t.data(t.call("POST", "/fetch/KXAA", t.op, "{}"));
  EXPECT_EQ(task["icao"], "KXAA");
  EXPECT_EQ(task["task_id"].get<std::string>().size(), 36u);

  // Each call comes on a connection of its own: the one that started the task is gone.
  ASSERT_TRUE(t.cache.wait_until_holding());
  auto midway = t.data(t.call("GET", "/task/" + task["task_id"].get<std::string>(), t.op));
  EXPECT_EQ(midway["status"], "running");
  EXPECT_EQ(midway["progress"], 1);
  EXPECT_EQ(midway["total"], 3);
  EXPECT_TRUE(midway["error"].is_null());

  t.cache.release();
  auto done = t.finished_task(task["task_id"]);
  EXPECT_EQ(done["status"], "completed");
  EXPECT_EQ(done["progress"], 3);
  EXPECT_EQ(t.cache.filled(), (std::vector<std::string>{"KXAA-1", "KXAA-2", "KXAA-3"}));
  EXPECT_EQ(done["created_at"].get<std::string>().size(), 20u) << done["created_at"];

  // What the cache now holds.
  auto status = t.data(t.call("GET", "/airports/KXAA", t.op));
  EXPECT_EQ(status["summary"], (json{{"total_charts", 3},
                                     {"cached_charts", 3},
                                     {"total_size", 3 * FakeChartCache::kPngBytes}}));
  EXPECT_EQ(status["charts"][0]["chart_id"], "KXAA-1");
  EXPECT_EQ(status["charts"][0]["has_png"], true);
  auto airports = t.data(t.call("GET", "/airports", t.op))["airports"];
  ASSERT_EQ(airports.size(), 1u);
  EXPECT_EQ(airports[0]["cached_charts"], 3);
  EXPECT_EQ(t.call("GET", "/airports/ZZZZ", t.op).status, 404);
}

TEST(FetchTask, FailsWithTheReasonAtTheFirstChartThatFails) {
  Console t;
  t.use_cache();
  t.cache.add_airport("KXAA", 3);
  t.cache.fail_on("KXAA-2", "chart KXAA-2 cannot be drawn: its procedure has no legs");
  struct Case {
    const char* icao;
    const char* language;
    int progress;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"KXAA", "en-US", 1, "chart KXAA-2 cannot be drawn: its procedure has no legs"},
      {"ZZZZ", "en-US", 0, "no chart data for airport ZZZZ"},
      {"ZZZZ", "ja-JP", 0, "空港 ZZZZ のチャートデータがありません"},
  };
  for (const auto& c : cases) {
    auto id = t.data(t.call("POST", std::string("/fetch/") + c.icao, t.op, "{}"))["task_id"];
    auto task = t.finished_task(id, c.language);
    EXPECT_EQ(task["status"], "failed") << c.icao;
    EXPECT_EQ(task["progress"], c.progress) << c.icao;
    EXPECT_EQ(task["error"], c.error) << c.icao;
  }
  // The task stopped at the failure: the chart after it was never filled.
  EXPECT_EQ(t.cache.filled(), std::vector<std::string>{"KXAA-1"});
  EXPECT_EQ(t.call("GET", "/task/00000000-0000-4000-8000-000000000000", t.op).status, 404);
}

TEST(FetchTask, BatchChecksEveryCodeBeforeStartingAny) {
  Console t;
  t.use_cache();
  t.cache.add_airport("KXAA", 1);
  json too_many = json::array();
  for (int i = 0; i < 201; ++i) too_many.push_back("KXAA");
  const std::vector<json> bodies = {
      json::object(),
      {{"icaos", "KXAA"}},
      {{"icaos", json::array()}},
      too_many,
      {{"icaos", {"KXAA", "zsam"}}},
      {{"icaos", {"KXAA", "ZS1M"}}},
      {{"icaos", {"KXAAA"}}},
      {{"icaos", {42}}},
  };
  for (const auto& body : bodies) {
    const auto sent = body.is_array() ? json{{"icaos", body}} : body;
    auto r = t.call("POST", "/fetch/batch", t.op, sent.dump());
    EXPECT_EQ(r.status, 400) << sent.dump();
    EXPECT_EQ(r.json()["data"]["field"], "icaos") << sent.dump();
  }
  EXPECT_EQ(t.call("POST", "/fetch/KXA1", t.op, "{}").status, 400);
  EXPECT_TRUE(t.cache.filled().empty()) << "no task started";

  auto tasks =
      t.data(t.call("POST", "/fetch/batch", t.op, R"({"icaos":["KXAA","ZZZZ"]})"))["tasks"];
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(t.finished_task(tasks[0]["task_id"])["status"], "completed");
  EXPECT_EQ(t.finished_task(tasks[1]["task_id"])["status"], "failed");
}

TEST(FetchTask, AFullQueueIsAnsweredWithRetryAfter) {
  Console t;
  t.use_cache({.workers = 1, .max_queued = 2});
  t.cache.add_airport("KXAA", 1);
  t.cache.hold("KXAA-1");
  t.data(t.call("POST", "/fetch/KXAA", t.op, "{}"));
  ASSERT_TRUE(t.cache.wait_until_holding());
  // Two wait; a batch that does not fit whole starts nothing.
  EXPECT_EQ(t.call("POST", "/fetch/batch", t.op, R"({"icaos":["KXAA","KXAA","KXAA"]})").status,
            503);
  t.data(t.call("POST", "/fetch/batch", t.op, R"({"icaos":["KXAA","KXAA"]})"));
  auto full = t.call("POST", "/fetch/KXAA", t.op, "{}");
  EXPECT_EQ(full.status, 503);
  EXPECT_FALSE(full.header("retry-after").empty());
  t.cache.release();
}

TEST(ProviderTokens, StoredPrivatelyAndListedMasked) {
  Console t;
  const mode_t old_mask = ::umask(0);
  auto created = t.add_token("?effective=true");
  ::umask(old_mask);
  EXPECT_EQ(created["access_token"], kAccessToken);
  EXPECT_EQ(created["refresh_token"], "rt-0…wxyz");
  EXPECT_EQ(created["is_effective"], true);

  struct stat st {};
  ASSERT_EQ(
      ::stat((t.server.app().settings().data_dir / "chart-provider-tokens.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto second = t.data(t.call("POST", "/auth/tokens?effective=0", t.op,
                              json{{"access_token", "short"},
                                   {"refresh_token", "tiny"},
                                   {"expire_time", "2027-01-01 08:00+08:00"}}
                                  .dump()));
  EXPECT_EQ(second["expire_time"], "2027-01-01T00:00:00Z");
  auto list = t.data(t.call("GET", "/auth/tokens", t.op))["tokens"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["access_token"],
            kAccessToken.substr(0, 12) + "…" + kAccessToken.substr(kAccessToken.size() - 6));
  EXPECT_EQ(list[0]["refresh_token"], "rt-0…wxyz");
  EXPECT_EQ(list[1]["access_token"], "…") << "a short secret shows nothing";
  EXPECT_EQ(list[1]["refresh_token"], "…");

  // One token in effect at most.
  t.data(t.call("POST", "/auth/tokens/2/activate", t.op, "{}"));
  EXPECT_EQ(t.data(t.call("GET", "/auth/tokens/effective", t.op))["pk_id"], 2);
  EXPECT_EQ(t.data(t.call("GET", "/auth/tokens/1", t.op))["is_effective"], false);
  t.data(t.call("POST", "/auth/tokens/2/delete", t.op, "{}"));
  EXPECT_EQ(t.call("GET", "/auth/tokens/effective", t.op).status, 404);
  EXPECT_EQ(t.call("GET", "/auth/tokens/2", t.op).status, 404);
  EXPECT_EQ(t.call("POST", "/auth/tokens/2/activate", t.op, "{}").status, 404);

  for (const auto& line : t.server.log_lines()) {
    EXPECT_EQ(line.find(kAccessToken.substr(20)), std::string::npos) << line;
    EXPECT_EQ(line.find(kRefreshToken.substr(8)), std::string::npos) << line;
  }
}

TEST(ProviderTokens, InvalidTokensNameTheField) {
  Console t;
  const json good = {{"access_token", "a-token"},
                     {"refresh_token", "r-token"},
                     {"expire_time", "2027-01-01T00:00:00Z"}};
  auto with = [&](const char* field, json value) {
    json b = good;
    if (value.is_discarded())
      b.erase(field);
    else
      b[field] = std::move(value);
    return b;
  };
  struct Case {
    json body;
    std::string query;
    const char* field;
  };
  const std::vector<Case> cases = {
      {with("access_token", json(json::value_t::discarded)), "", "access_token"},
      {with("refresh_token", json(json::value_t::discarded)), "", "refresh_token"},
      {with("expire_time", json(json::value_t::discarded)), "", "expire_time"},
      {with("access_token", std::string(8193, 'a')), "", "access_token"},
      {with("access_token", "two words"), "", "access_token"},
      {with("refresh_token", 7), "", "refresh_token"},
      {with("expire_time", "tomorrow"), "", "expire_time"},
      {with("expire_time", "2027-02-29T00:00:00Z"), "", "expire_time"},
      {with("note", std::string(501, 'n')), "", "note"},
      {good, "?effective=yes", "effective"},
  };
  for (const auto& c : cases) {
    auto r = t.call("POST", "/auth/tokens" + c.query, t.op, c.body.dump());
    EXPECT_EQ(r.status, 400) << c.field << " " << r.body;
    EXPECT_EQ(r.json()["data"]["field"], c.field) << r.body;
  }
  EXPECT_TRUE(t.data(t.call("GET", "/auth/tokens", t.op))["tokens"].empty()) << "nothing stored";
  EXPECT_EQ(t.data(t.call("POST", "/auth/tokens", t.op,
                          with("note", std::string(500, 'n')).dump()))["pk_id"],
            1);
}

}  // namespace
}  // namespace crewdesk::testing
