// Every route family through the one request runner: the router's rules, the token rule on
// every route that takes a token, the one mapping of store failures, HEAD, and the worker
// pool that keeps blocking work off the network threads.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <future>
#include <thread>

#include "api/endpoint.hpp"
#include "api/messages.hpp"
#include "auth/jwt.hpp"
#include "http/router.hpp"
#include "map/basemap/basemap_import.hpp"
#include "map/glyphs/glyph_service.hpp"
#include "map/map_services.hpp"
#include "store/failures.hpp"
#include "store/sqlite_store.hpp"
#include "support/stub_upstream.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;
using Verb = boost::beast::http::verb;
namespace fs = std::filesystem;

constexpr const char* kPassword = "route test pass";

std::string allow_text(const std::vector<Verb>& verbs) {
  std::string out;
  for (auto v : verbs) out += (out.empty() ? "" : ", ") + std::string(to_string(v));
  return out;
}

std::vector<std::string> segments_of(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 1;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) out.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}

TEST(Router, TheMostSpecificPatternDecides) {
  http::Router<int> router;
  router.add(Verb::get, "/a/{x}", 1);
  router.add(Verb::get, "/a/b", 2);
  router.add(Verb::post, "/a/b", 3);
  router.add(Verb::get, "/files/{*rest}", 4);
  router.add_any_method("/api/{*rest}", 5);
  router.add(Verb::get, "/api/items", 6);
  router.add(Verb::get, "/{*path}", 7);
  struct Case {
    Verb method;
    std::string path;
    int value;  // 0: no match
    std::string allowed;
    std::string rest;
  };
  const std::vector<Case> cases = {
      {Verb::get, "/a/z", 1, "", ""},
      {Verb::get, "/a/b", 2, "", ""},
      {Verb::head, "/a/b", 2, "", ""},
      {Verb::post, "/a/b", 3, "", ""},
      {Verb::delete_, "/a/b", 0, "GET, HEAD, POST", ""},
      {Verb::get, "/files", 4, "", ""},
      {Verb::get, "/files/x/y", 4, "", "x/y"},
      {Verb::put, "/api/other/thing", 5, "", "other/thing"},
      {Verb::get, "/api", 5, "", ""},
      // The more specific pattern claims its path from the catch-all.
      {Verb::put, "/api/items", 0, "GET, HEAD", ""},
      {Verb::get, "/elsewhere/deep", 7, "", "elsewhere/deep"},
      {Verb::post, "/elsewhere", 0, "GET, HEAD", ""},
  };
  for (const auto& c : cases) {
    const auto what = std::string(to_string(c.method)) + " " + c.path;
    const auto m = router.match(c.method, segments_of(c.path));
    EXPECT_EQ(m.value ? *m.value : 0, c.value) << what;
    EXPECT_EQ(allow_text(m.allowed), c.allowed) << what;
    std::string rest;
    for (const auto& s : m.rest) rest += (rest.empty() ? "" : "/") + s;
    EXPECT_EQ(rest, c.rest) << what;
  }
  EXPECT_EQ(router.match(Verb::get, {"a", "q"}).params.at("x"), "q");
  EXPECT_THROW(router.add(Verb::get, "/a/b", 8), std::logic_error);
  EXPECT_THROW(router.add(Verb::get, "/x/{*rest}/y", 9), std::logic_error);
}

TEST(StoreFailures, KindsFromTheResultCodeAndTheSystemError) {
  struct Case {
    int code;
    int system_errno;
    store::FailureKind kind;
  };
  const Case cases[] = {
      {SQLITE_BUSY, 0, store::FailureKind::busy},
      {SQLITE_BUSY_SNAPSHOT, 0, store::FailureKind::busy},
      {SQLITE_LOCKED, 0, store::FailureKind::busy},
      {SQLITE_LOCKED_SHAREDCACHE, 0, store::FailureKind::busy},
      {SQLITE_FULL, 0, store::FailureKind::disk_full},
      {SQLITE_IOERR_WRITE, ENOSPC, store::FailureKind::disk_full},
      {SQLITE_IOERR_TRUNCATE, EDQUOT, store::FailureKind::disk_full},
      {SQLITE_READONLY, 0, store::FailureKind::read_only},
      {SQLITE_IOERR_WRITE, EROFS, store::FailureKind::read_only},
      {SQLITE_IOERR_READ, EIO, store::FailureKind::other},
      {SQLITE_CORRUPT, 0, store::FailureKind::other},
      {SQLITE_ERROR, 0, store::FailureKind::other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store::failure_kind(c.code, c.system_errno), c.kind)
        << sqlite3_errstr(c.code) << " errno " << c.system_errno;
}

void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

/// A server whose every family has something to answer: a web build, an update manifest,
/// the registration page and the map (fonts as installed).
std::unique_ptr<TestServer> create_family_server() {
  return std::make_unique<TestServer>([](Settings& s) {
    write_file(s.web_dir / "index.html", "<!doctype html><title>index</title>");
    write_file(s.update_dir / "latest.json", "{\"version\":\"1.7.3\"}");
  });
}

/// One GET of each route family, and its status when all is well.
struct Family {
  const char* name;
  std::string target;
  bool client_key;
  int ok_status = 200;
};

std::vector<Family> families(TestServer& server) {
  // A range of an installed face; on a machine without fonts, an unknown face's 404.
  auto fonts = server.app().services().map->glyphs().font_names();
  std::string face = fonts.empty() ? "No Such Face" : fonts.front();
  for (auto at = face.find(' '); at != std::string::npos; at = face.find(' '))
    face.replace(at, 1, "%20");
  return {
      {"API", "/crewdesk-api/weather/airsegmet", true},
      {"API user data", "/crewdesk-api/user/favorites", true},
      {"tiles", "/tiles/basemap.json", false},
      {"glyphs", "/glyphs/" + face + "/0-255.pbf", false, fonts.empty() ? 404 : 200},
      {"navdata service", "/navdata/version.json", false},
      {"register", "/register", false},
      {"web build", "/enroute/map", false},
      {"update files", "/efb/crewdesk-update/latest.json", false},
  };
}

Headers family_headers(const TestServer& server, const Family& f, Headers extra = {}) {
  return f.client_key ? server.client_headers(std::move(extra)) : extra;
}

TEST(TokenRule, AnInvalidTokenGetsTheOne401OnEveryFamily) {
  auto server = create_family_server();
  const auto id = server->create_user("alice", kPassword);
  const auto live = server->session("alice", kPassword);
  const auto signed_out = server->session("alice", kPassword);
  ASSERT_EQ(server->client()
                ->post("/crewdesk-api/auth/logout", json::object(),
                       server->bearer(signed_out["access_token"]))
                .status,
            200);
  const auto& tokens = server->app().services().tokens;
  const auto now = server->app().clock().now_s();
  const auto family = tokens.verify(live["access_token"].get<std::string>(), now)->family_id;
  auth::TokenIssuer stranger(std::vector<unsigned char>(32, 7), std::chrono::seconds(3600));
  const std::pair<const char*, std::string> bad_tokens[] = {
      {"expired", tokens.issue(id, family, now - 7200)},
      {"forged", stranger.issue(id, family, now)},
      {"revoked", signed_out["access_token"]},
  };

  for (const auto& f : families(*server)) {
    const auto bearer = [&](const std::string& t) {
      return family_headers(*server, f, {{"Authorization", "Bearer " + t}});
    };
    for (const auto& [kind, token] : bad_tokens) {
      const auto res = server->client()->get(f.target, bearer(token));
      EXPECT_EQ(res.status, 401) << f.name << ", " << kind;
      EXPECT_EQ(res.header("www-authenticate"), "Bearer") << f.name << ", " << kind;
      const auto envelope = res.json();
      EXPECT_EQ(envelope["code"], 401) << f.name << ", " << kind;
      const char* expected = std::string(kind) == "revoked" ? "access token revoked"
                                                            : "access token expired or invalid";
      EXPECT_EQ(envelope["message"], expected) << f.name << ", " << kind;
    }
    const auto with_token = server->client()->get(f.target, bearer(live["access_token"]));
    EXPECT_EQ(with_token.status, f.ok_status) << f.name << ": " << with_token.body;
  }
}

TEST(TokenRule, RoutesThatReadTheirOwnBearerKeepTakingIt) {
  TestServer server;
  const auto id = server.create_user("alice", kPassword);
  const auto first = server.session("alice", kPassword);
  const auto refreshed = server.client()->post("/crewdesk-api/auth/refresh", json::object(),
                                               server.bearer(first["refresh_token"]));
  EXPECT_EQ(refreshed.status, 200) << "a refresh token is the bearer of a refresh";

  const auto second = server.session("alice", kPassword);
  const auto& tokens = server.app().services().tokens;
  const auto now = server.app().clock().now_s();
  const auto family = tokens.verify(second["access_token"].get<std::string>(), now)->family_id;
  const auto expired = tokens.issue(id, family, now - 7200);
  EXPECT_EQ(server.client()
                ->post("/crewdesk-api/auth/logout", json::object(), server.bearer(expired))
                .status,
            200)
      << "an expired access token still signs its session out";
  EXPECT_EQ(server.client()
                ->get("/tiles/basemap.json",
                      {{"Authorization", "Bearer " + second["access_token"].get<std::string>()}})
                .status,
            401)
      << "the session it signed out no longer works on any family";
}

TEST(StoreFailures, EveryFamilyMapsThemTheSameWay) {
  auto server = create_family_server();
  server->create_user("alice", kPassword);
  const auto token = server->session("alice", kPassword)["access_token"].get<std::string>();
  auto& pool = server->app().store().pool();
  const std::pair<const char*, Lang> languages[] = {
      {"zh-CN", Lang::zh_cn}, {"en-US", Lang::en_us}, {"ja-JP", Lang::ja_jp}};

  std::size_t n = 0;
  for (const auto& f : families(*server)) {
    const auto& [accept, lang] = languages[n++ % std::size(languages)];
    const auto headers = family_headers(
        *server, f, {{"Authorization", "Bearer " + token}, {"Accept-Language", accept}});

    pool.inject_failure(SQLITE_BUSY);
    const auto busy = server->client()->get(f.target, headers);
    pool.inject_failure(SQLITE_IOERR_READ);
    const auto broken = server->client()->get(f.target, headers);
    pool.inject_failure(SQLITE_OK);

    EXPECT_EQ(busy.status, 503) << f.name;
    EXPECT_EQ(busy.header("retry-after"), "1") << f.name;
    EXPECT_EQ(busy.json()["code"], 503) << f.name;
    EXPECT_EQ(busy.json()["message"], api::message(lang, api::Message::service_busy)) << f.name;

    EXPECT_EQ(broken.status, 500) << f.name;
    EXPECT_EQ(broken.header("retry-after"), "") << f.name;
    EXPECT_EQ(broken.json()["message"], api::message(lang, api::Message::internal_error)) << f.name;
    const auto rid = broken.header("x-request-id");
    bool cause_logged = false;
    for (const auto& text : server->log_lines()) {
      const auto line = json::parse(text);
      if (line.value("event", "") == "store_failed" && line.value("rid", "") == rid)
        cause_logged = line.value("what", "").find("disk I/O error") != std::string::npos;
    }
    EXPECT_TRUE(cause_logged) << f.name << ": the cause, under the request id " << rid;

    EXPECT_EQ(server->client()->get(f.target, headers).status, f.ok_status)
        << f.name << " serves again once the store does";
  }
}

TEST(StoreFailures, SearchesAreAnsweredFromMemoryAlone) {
  // They run on the network threads, so they must never wait for the store.
  TestServer server;
  server.app().store().pool().inject_failure(SQLITE_BUSY);
  for (const char* target : {"/crewdesk-api/search/text?keyword=EDDF",
                             "/crewdesk-api/map/search/by-location?lat=50&lon=8"})
    EXPECT_EQ(server.client()->get(target, server.client_headers()).status, 200) << target;
  server.app().store().pool().inject_failure(SQLITE_OK);
}

TEST(Head, AnswersLikeGetWithoutTheBody) {
  TestServer server;
  for (const char* target : {"/crewdesk-api/weather/airsegmet", "/crewdesk-api/"}) {
    const auto get = server.client()->get(target, server.client_headers());
    const auto head = server.client()->request("HEAD", target, "", server.client_headers());
    ASSERT_EQ(get.status, 200) << target;
    EXPECT_EQ(head.status, 200) << target;
    EXPECT_TRUE(head.body.empty()) << target;
    EXPECT_EQ(head.header("content-length"), std::to_string(get.body.size())) << target;
    EXPECT_EQ(head.header("content-type"), get.header("content-type")) << target;
  }
  const auto post = server.client()->post("/crewdesk-api/weather/airsegmet", json::object(),
                                          server.client_headers());
  EXPECT_EQ(post.status, 405);
  EXPECT_EQ(post.header("allow"), "GET, HEAD");
}

TEST(WorkerPool, ABlockedHandlerDelaysNeitherOtherRequestsNorTheOrderOfAnswers) {
  const std::string metar = "EDDF 151150Z 27010KT 9999 FEW030 15/10 Q1015";
  StubUpstream upstream("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                            std::to_string(metar.size()) + "\r\nConnection: close\r\n\r\n" + metar,
                        StubUpstream::Answers::held);
  TestServer server([&](Settings& s) {
    // One network thread: a handler blocking on it would hold up every other request.
    s.io_threads = 1;
    s.threads = 2;
    s.weather.live_base_url = upstream.url();
    s.weather.live_timeout = std::chrono::milliseconds(120'000);  // a hang guard
  });
  const auto key = server.app().secrets().client_access_key;
  // Two requests on one connection: the weather request, whose handler waits for the
  // upstream, and health behind it.
  std::string pipelined;
  std::thread client([&] {
    pipelined = server.client()->raw(
        "GET /crewdesk-api/weather/metar?ids=EDDF HTTP/1.1\r\nHost: 127.0.0.1\r\nx-beta-api-key: " +
        key +
        "\r\n\r\nGET /crewdesk-api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
        "close\r\n\r\n");
  });
  ASSERT_TRUE(upstream.wait_for_request());

  auto health =
      std::async(std::launch::async, [&] { return server.client()->get("/crewdesk-api/health"); });
  // A hang guard, not a measure: health must come back before the upstream is released.
  const bool answered = health.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  EXPECT_TRUE(answered) << "health waited for the blocked weather handler";
  EXPECT_EQ(upstream.answered(), 0);

  upstream.release();
  EXPECT_EQ(health.get().status, 200);
  client.join();
  const auto weather_at = pipelined.find("\"rawOb\":\"" + metar + "\"");
  const auto health_at = pipelined.find("\"database\":\"ok\"");
  ASSERT_NE(weather_at, std::string::npos) << pipelined;
  ASSERT_NE(health_at, std::string::npos) << pipelined;
  EXPECT_LT(weather_at, health_at) << "answers in the order of their requests";
}

TEST(BaseMap, TheServerNeverConvertsItItself) {
  TestServer server([](Settings& s) { s.map.auto_basemap_given = true; });
  EXPECT_FALSE(basemap::has_current_basemap(server.app().store().pool()));
  bool ignored = false, missing = false;
  for (const auto& text : server.log_lines()) {
    const auto line = json::parse(text);
    if (line.value("event", "") == "setting_ignored")
      ignored = line["setting"] == "map.auto_basemap" &&
                line["run"].get<std::string>().starts_with("crewdesk-server import basemap");
    if (line.value("event", "") == "basemap_missing") missing = line["level"] == "warn";
  }
  EXPECT_TRUE(ignored) << "the old setting says what to run instead";
  EXPECT_TRUE(missing) << "a server without a base map says so";
}

}  // namespace
}  // namespace crewdesk::testing
