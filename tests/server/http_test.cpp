// The service core over real sockets: envelope statuses, limits, CORS, the static web
// build, the update files, the registration page and the request log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "http/gzip.hpp"
#include "support/test_server.hpp"
#include "web/register_limit.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Checks the server's HTTP behaviour from the client's side: most tests start their own
// `TestServer`, some with a function that changes its settings or fills its folders first, then
// send requests and check status, headers and body. The gzip tests and the registration limit test
// call the code directly and need no server. Because each server belongs to one test, accounts,
// limits and files do not carry over from one test to another.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

/// A web build with an index, a script, a page, a nested index and a hidden stamp.
void create_web_build(const fs::path& web) {
  write_file(web / "index.html", "<!doctype html><title>index</title>");
  write_file(web / "assets" / "app-1234.js", "console.log('app')");
  write_file(web / "about.html", "about page");
  write_file(web / "docs" / "index.html", "docs index");
  // Empty, so a server that handed it out would answer 200 with an empty body, which the test on
  // hidden and outside files does not accept.
  write_file(web / ".stamp", "");
}

// A weight of zero is a refusal however it is written, and an entry that names gzip wins over the
// wildcard: "gzip;q=0, *" is refused although * alone would accept it.
TEST(Gzip, AcceptEncodingIsReadWithItsWeights) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"", false},
      {"gzip", true},
      {"GZip", true},
      {"x-gzip", true},
      {"gzip, deflate, br", true},
      {"br;q=1.0, gzip;q=0.8", true},
      {"deflate, br", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"*", true},
      {"*;q=0", false},
      {"gzip;q=0, *", false},
      {"identity, *;q=0.1", true},
  };
  for (const auto& [value, accepted] : cases)
    EXPECT_EQ(http::accepts_gzip(value), accepted) << "'" << value << "'";
}

TEST(Gzip, InflatesBackToTheBytes) {
  std::string bytes;
  // The bytes run from 0 to 250 and repeat, so the text holds NULs and values above 127; code that
  // stopped at a NUL or mixed up signed characters would not give the same bytes back.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i % 251);
  const auto packed = http::gzip(bytes);
  // Stops the test before the two index reads below if the output is too short. The casts are
  // needed because plain char may be signed, and 0x8b would then compare as a negative number.
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8b);
  EXPECT_EQ(gunzip(packed), bytes);
  EXPECT_EQ(gunzip(http::gzip("")), "");
}

TEST(Envelope, MalformedBodiesGet400WithAClearMessage) {
  TestServer server;
  struct Case {
    const char* name;
    std::string body;
    const char* message_part;
  };
  // The nested case is balanced and therefore valid JSON, and its outermost value is a list. Its
  // message must still speak of nesting, so the depth has to be refused before the check for an
  // object.
  const std::vector<Case> cases = {
      {"not JSON", "{\"username\": ", "not valid JSON"},
      {"a list", "[1, 2]", "JSON object"},
      {"a string", "\"text\"", "JSON object"},
      {"nested too deeply", std::string(100, '[') + std::string(100, ']'), "nested"},
      {"a wrong type", "{\"username\": 5}", "username"},
  };
  for (const auto& c : cases) {
    // Sends the body as raw text, since a broken body could not be built as a json value. The
    // valid client headers keep the access key from being the reason for the refusal.
    auto res = server.client()->request("POST", "/crewdesk-api/auth/login/pre-auth", c.body,
                                        server.client_headers());
    EXPECT_EQ(res.status, 400) << c.name;
    auto envelope = res.json();
    EXPECT_EQ(envelope["code"], 400) << c.name;
    EXPECT_NE(envelope["message"].get<std::string>().find(c.message_part), std::string::npos)
        << c.name << ": " << envelope["message"];
  }
}

TEST(Envelope, UnknownPathsAndMethods) {
  TestServer server;
  auto unknown = server.client()->get("/crewdesk-api/no/such/operation", server.client_headers());
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.json()["code"], 404);
  // A known path with the wrong method is told apart from an unknown path: 405 instead of 404,
  // with the permitted methods in the Allow header.
  auto wrong_method =
      server.client()->request("DELETE", "/crewdesk-api/user/history", "", server.client_headers());
  EXPECT_EQ(wrong_method.status, 405);
  EXPECT_EQ(wrong_method.header("allow"), "GET, HEAD");
  auto home = server.client()->get("/crewdesk-api/");
  EXPECT_EQ(home.status, 200);
  // The expected version is written out here, so it has to change together with the one the server
  // reports.
  EXPECT_EQ(home.json()["data"]["version"], "1.7.2");
}

// Covers both full tags such as ja-JP and bare ones such as ja. The unknown operation is named
// without its /crewdesk-api prefix, so the expected text ends in /no/such.
TEST(Envelope, MessagesForPeopleFollowTheClientsLanguage) {
  TestServer server;
  const struct {
    const char* accept;
    Headers headers;
    const char* target;
    int status;
    const char* message;
  } cases[] = {
      {"zh-CN", {}, "/crewdesk-api/no/such", 404, "未知的操作：/no/such"},
      {"ja-JP", {}, "/crewdesk-api/no/such", 404, "不明な操作です：/no/such"},
      {"en-US", {}, "/crewdesk-api/no/such", 404, "unknown operation: /no/such"},
      {"ja",
       {{"x-beta-api-key", "wrong"}},
       "/crewdesk-api/user/history",
       403,
       "クライアントアクセスキー（x-beta-api-key）が正しくありません"},
      {"zh", {}, "/crewdesk-api/auth/guest", 403, "此服务器未开放访客登录"},
  };
  for (const auto& c : cases) {
    // An empty header list means the valid client headers; only the case with the wrong key brings
    // its own, which is how it reaches the 403 about the key.
    Headers headers = c.headers.empty() ? server.client_headers() : c.headers;
    headers.emplace_back("Accept-Language", c.accept);
    const bool post = std::string_view(c.target).ends_with("/guest");
    auto res = post ? server.client()->post(c.target, json::object(), headers)
                    : server.client()->get(c.target, headers);
    EXPECT_EQ(res.status, c.status) << c.target << " " << c.accept;
    EXPECT_EQ(res.json()["message"], c.message) << c.target << " " << c.accept;
  }
}

TEST(Limits, OversizedBodyGets413AndOversizedHeader431) {
  // Both limits are lowered to 2048 bytes so that a padding of 4096 is enough to pass them.
  TestServer server([](Settings& s) {
    s.limits.body_bytes = 2048;
    s.limits.header_bytes = 2048;
  });
  auto big = server.client()->request("POST", "/crewdesk-api/user/history/add",
                                      "{\"item_id\":\"" + std::string(4096, 'x') + "\"}",
                                      server.client_headers());
  EXPECT_EQ(big.status, 413);
  EXPECT_EQ(big.json()["code"], 413);
  // This body is not JSON at all, yet the answer is 413 and not 400: the size is judged before the
  // content is parsed.
  auto from_browser =
      server.client()->request("POST", "/crewdesk-api/user/history/add", std::string(4096, 'x'),
                               server.client_headers({{"Origin", "crewdesk://localhost"}}));
  EXPECT_EQ(from_browser.status, 413);
  EXPECT_EQ(from_browser.header("access-control-allow-origin"), "crewdesk://localhost")
      << "a browser must be able to read the refusal";

  // The padding sits in a single header, and the request has no body, so only the header limit can
  // refuse it.
  auto header =
      server.client()->get("/crewdesk-api/health", {{"x-padding", std::string(4096, 'h')}});
  EXPECT_EQ(header.status, 431);
  EXPECT_EQ(header.json()["code"], 431);

  // The server keeps serving afterwards.
  EXPECT_EQ(server.client()->get("/crewdesk-api/health").status, 200);
}

TEST(Limits, GarbageOnTheWireGets400AndNoCrash) {
  TestServer server;
  auto reply = server.client()->raw("THIS IS NOT HTTP\r\n\r\n");
  EXPECT_NE(reply.find("400"), std::string::npos) << reply;
  // The request line and headers are valid here; the fault is in the body, where "zz" is not a
  // hexadecimal chunk size. This reaches the body reader, which the first message never gets to.
  auto chunked = server.client()->raw(
      "POST /crewdesk-api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: "
      "chunked\r\n\r\nzz\r\n");
  EXPECT_NE(chunked.find("400"), std::string::npos) << chunked;
  EXPECT_EQ(server.client()->get("/crewdesk-api/health").status, 200);
}

TEST(Connections, KeepAliveServesSeveralRequestsOnOneConnection) {
  TestServer server;
  // Kept for the whole loop, so that the three requests go through the same client. A "close" in
  // the Connection header would announce that the server ends the connection after that answer.
  auto client = server.client();
  for (int i = 0; i < 3; ++i) {
    auto res = client->get("/crewdesk-api/health");
    EXPECT_EQ(res.status, 200);
    EXPECT_NE(res.header("connection"), "close");
  }
}

TEST(Connections, AClientThatStallsIsDisconnected) {
  // The short timeout keeps the test quick: the server gives up after 200 ms of waiting.
  TestServer server([](Settings& s) { s.limits.read_timeout = std::chrono::milliseconds(200); });
  bool closed = false;
  // The blank line that ends the headers is left out, so the request never becomes complete and
  // the server can only wait for more. `closed` reports whether the server ended the connection.
  auto reply =
      server.client()->raw("GET /crewdesk-api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n", closed);
  EXPECT_TRUE(closed) << "the half-sent request must not hold the connection open";
  EXPECT_EQ(reply.find("200"), std::string::npos);
}

TEST(Cors, PreflightAndSimpleRequests) {
  TestServer server;
  struct Case {
    std::string origin;
    bool allowed;
  };
  // The server's own origins contain its port, so they are built at run time. "null" is what
  // browsers send for a page without a usable origin, such as a sandboxed frame, and must not be
  // taken for a missing header.
  const std::vector<Case> cases = {
      {"http://localhost:" + std::to_string(server.port()), true},
      {"http://127.0.0.1:" + std::to_string(server.port()), true},
      {"crewdesk://localhost", true},
      {"http://127.0.0.1:3515", true},
      {"http://localhost:3515", true},
      {"https://evil.example", false},
      {"null", false},
  };
  for (const auto& c : cases) {
    // The preflight asks for a header list in lower case, as browsers do. An origin that is not
    // allowed gets 403 here, while for the simple request only the absence of the permission
    // header is checked, which is what stops a browser from reading the answer.
    auto pre = server.client()->request(
        "OPTIONS", "/crewdesk-api/user/history", "",
        {{"Origin", c.origin},
         {"Access-Control-Request-Method", "GET"},
         {"Access-Control-Request-Headers", "authorization,x-beta-api-key"}});
    auto simple = server.client()->get("/crewdesk-api/health", {{"Origin", c.origin}});
    if (c.allowed) {
      EXPECT_EQ(pre.status, 204) << c.origin;
      EXPECT_EQ(pre.header("access-control-allow-origin"), c.origin);
      EXPECT_NE(pre.header("access-control-allow-headers").find("x-beta-api-key"),
                std::string::npos);
      // `find` is case-sensitive, and the request asked for "authorization" in lower case, so a
      // plain echo of the requested list would not pass.
      EXPECT_NE(pre.header("access-control-allow-headers").find("Authorization"),
                std::string::npos);
      EXPECT_NE(pre.header("access-control-allow-methods").find("POST"), std::string::npos);
      EXPECT_EQ(simple.header("access-control-allow-origin"), c.origin);
    } else {
      EXPECT_EQ(pre.status, 403) << c.origin;
      EXPECT_EQ(pre.header("access-control-allow-origin"), "") << c.origin;
      EXPECT_EQ(simple.header("access-control-allow-origin"), "") << c.origin;
    }
  }
}

TEST(WebBuild, ServesTheFallbackChain) {
  TestServer server([](Settings& s) { create_web_build(s.web_dir); });
  struct Case {
    std::string target;
    std::string body;
    std::string type_part;
  };
  // Walks the fallback chain: the exact file, then the name with .html added, then the folder's
  // index, and at last the root index. So /about gives about.html, /docs gives docs/index.html,
  // and /enroute/map, which matches no file, gives the root page so that the web app can handle
  // the path itself.
  const std::vector<Case> cases = {
      {"/", "<!doctype html><title>index</title>", "text/html"},
      {"/assets/app-1234.js", "console.log('app')", "javascript"},
      {"/about", "about page", "text/html"},
      {"/about.html", "about page", "text/html"},
      {"/docs", "docs index", "text/html"},
      {"/docs/", "docs index", "text/html"},
      {"/enroute/map", "<!doctype html><title>index</title>", "text/html"},
  };
  for (const auto& c : cases) {
    auto res = server.client()->get(c.target);
    EXPECT_EQ(res.status, 200) << c.target;
    EXPECT_EQ(res.body, c.body) << c.target;
    EXPECT_NE(res.header("content-type").find(c.type_part), std::string::npos) << c.target;
  }
  // "immutable" tells browsers not to ask again while their copy is fresh, so an asset whose
  // content changes needs a new file name.
  EXPECT_NE(server.client()->get("/assets/app-1234.js").header("cache-control").find("immutable"),
            std::string::npos);
  auto head = server.client()->request("HEAD", "/about");
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
}

TEST(WebBuild, NeverServesAnythingOutsideItsFolder) {
  TestServer server([](Settings& s) { create_web_build(s.web_dir); });
  auto web = server.app().settings().web_dir;
  write_file(server.dir() / "outside.txt", "outside secret");
  // Both links have names inside the web folder but lead out of it, so a check on the path text
  // alone would let them through; the real location has to be checked.
  fs::create_symlink(server.dir() / "outside.txt", web / "link.txt");
  fs::create_directory_symlink(server.dir(), web / "up");
  // Looked for in every answer, so that a leak is noticed whichever of the paths below caused it.
  const auto secrets = server.app().secrets().client_access_key;

  // The same way out in several spellings: plain dots, %2e for a dot, %2f for a slash, %5c for a
  // backslash and %00 for a NUL, besides the hidden file and the two links. A check made before
  // decoding would miss the encoded ones.
  for (std::string target :
       {"/../secrets.json", "/%2e%2e/secrets.json", "/docs/..%2f..%2fsecrets.json",
        "/..%5csecrets.json", "/.stamp", "/link.txt", "/up/outside.txt", "/up/secrets.json",
        "/%00index.html", "/assets/../../secrets.json"}) {
    auto res = server.client()->get(target);
    EXPECT_EQ(res.body.find("outside secret"), std::string::npos) << target;
    EXPECT_EQ(res.body.find(secrets), std::string::npos) << target;
    // The root index is also a correct answer, because a path that matches no file falls back to
    // it; any other page with status 200 fails.
    EXPECT_TRUE(res.status == 404 || res.status == 400 ||
                res.body == "<!doctype html><title>index</title>")
        << target << " -> " << res.status;
  }
}

TEST(Updates, ServesTheManifestOrSaysThereIsNone) {
  TestServer with(
      [](Settings& s) { write_file(s.update_dir / "latest.json", "{\"version\":\"1.7.3\"}"); });
  auto manifest = with.client()->get("/efb/crewdesk-update/latest.json");
  EXPECT_EQ(manifest.status, 200);
  EXPECT_EQ(manifest.json()["version"], "1.7.3");
  // Climbing out of the update folder has to fail as well, and here only 404 will do, since the
  // update files have no index page to fall back to.
  EXPECT_EQ(with.client()->get("/efb/crewdesk-update/../../secrets.json").status, 404);

  TestServer without;
  auto none = without.client()->get("/efb/crewdesk-update/latest.json");
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.json()["code"], 404);
}

// Takes the token out of the registration page, up to the next quote. It returns an empty string
// when the field is not found, so callers should check for that before posting. The marker has to
// match the page's markup exactly, including the order of the attributes.
std::string form_token(const std::string& html) {
  const std::string marker = "name=\"form_token\" value=\"";
  auto at = html.find(marker);
  if (at == std::string::npos) return {};
  at += marker.size();
  return html.substr(at, html.find('"', at) - at);
}

// Joins the values as they are, without encoding them, so the caller has to pass text that is
// already form-encoded.
std::string form_body(const std::string& user, const std::string& pw, const std::string& confirm,
                      const std::string& token) {
  return "username=" + user + "&password=" + pw + "&password_confirm=" + confirm +
         "&form_token=" + token;
}

TEST(Register, PageSpeaksTheBrowsersLanguage) {
  TestServer server;
  struct Case {
    std::string accept;
    std::string lang;
    std::string title;
  };
  // With no header, or with only languages the page does not have, the page is Chinese. In the
  // English case zh is offered too, but with the lower weight of 0.5, so English wins.
  const std::vector<Case> cases = {
      {"", "zh-CN", "注册 CrewDesk 账户"},
      {"ja-JP,ja;q=0.9", "ja-JP", "CrewDesk アカウント登録"},
      {"en-US,en;q=0.8,zh;q=0.5", "en-US", "Register a CrewDesk account"},
      {"fr-FR, de;q=0.8", "zh-CN", "注册 CrewDesk 账户"},
  };
  for (const auto& c : cases) {
    auto res =
        server.client()->get("/register?windowMode=autoclose", {{"Accept-Language", c.accept}});
    EXPECT_EQ(res.status, 200);
    EXPECT_NE(res.body.find("lang=\"" + c.lang + "\""), std::string::npos) << c.accept;
    EXPECT_NE(res.body.find(c.title), std::string::npos) << c.accept;
    // Keeps other sites from showing the form inside a frame.
    EXPECT_NE(res.header("content-security-policy").find("frame-ancestors 'none'"),
              std::string::npos);
  }
}

TEST(Register, CreatesAnAccountOnlyFromItsOwnForm) {
  TestServer server;
  auto origin = "http://127.0.0.1:" + std::to_string(server.port());
  auto page = server.client()->get("/register", {{"Accept-Language", "en-US"}});
  auto token = form_token(page.body);
  ASSERT_FALSE(token.empty());
  Headers form = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Origin", origin}};

  // The token is genuine, so the foreign Origin alone must be enough for the refusal. The next
  // request turns this round: the right origin with a made-up token.
  auto cross_site = server.client()->request(
      "POST", "/register", form_body("mallory", "password123", "password123", token),
      {{"Content-Type", "application/x-www-form-urlencoded"}, {"Origin", "https://evil.example"}});
  EXPECT_EQ(cross_site.status, 403);
  auto no_token = server.client()->request(
      "POST", "/register", form_body("mallory", "password123", "password123", "x.y.z"), form);
  EXPECT_EQ(no_token.status, 403);
  auto mismatch = server.client()->request(
      "POST", "/register", form_body("carol", "password123", "password124", token), form);
  EXPECT_EQ(mismatch.status, 400);
  auto bad_name = server.client()->request(
      "POST", "/register", form_body("-x", "password123", "password123", token), form);
  EXPECT_EQ(bad_name.status, 400);
  // None of the four refused posts may have left an account behind, including those that failed
  // only on the name or the password.
  EXPECT_TRUE(server.app().services().store.accounts().list().empty());

  auto created = server.client()->request(
      "POST", "/register", form_body("carol", "p%40ssword+123", "p%40ssword+123", token), form);
  EXPECT_EQ(created.status, 200) << created.body;
  EXPECT_NE(created.body.find("carol"), std::string::npos);
  // Form decoding turns %40 into @ and + into a space, so the password to sign in with is
  // "p@ssword 123" and not the text that was posted.
  EXPECT_EQ(server.sign_in("carol", "p@ssword 123").status, 200);

  // Differs from the existing name only in its capital letter, so 409 shows that names are
  // compared without regard to case. The token was already used for carol, and the answer is still
  // about the name.
  auto again = server.client()->request(
      "POST", "/register", form_body("Carol", "password123", "password123", token), form);
  EXPECT_EQ(again.status, 409);
}

TEST(Register, AFloodOfOtherAddressesDoesNotResetAnAddressAtItsLimit) {
  constexpr std::size_t kBound = 50;
  constexpr std::int64_t kHour = 3600, kStart = 1'000'000;
  // Three registrations an hour for each address, with at most 50 addresses remembered. The time
  // is passed in with each call, so the test can step past the hour without waiting.
  web::RegistrationLimit limit(3, kHour, kBound);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.allow("192.0.2.1", kStart));
  EXPECT_FALSE(limit.allow("192.0.2.1", kStart));
  limit.allow("192.0.2.2", kStart);  // below its limit, and seen long ago
  // 200 new addresses against room for 50 force old entries out. Each newcomer must still be let
  // in, and the entry at its limit must not be the one dropped, or that address could register
  // again by flooding the table.
  for (std::size_t i = 0; i < 4 * kBound; ++i)
    EXPECT_TRUE(limit.allow("198.51.100." + std::to_string(i), kStart + 1));
  EXPECT_LE(limit.tracked(), kBound);
  EXPECT_FALSE(limit.allow("192.0.2.1", kStart + 2)) << "still at its limit";
  // Its window passes.
  EXPECT_TRUE(limit.allow("192.0.2.1", kStart + kHour + 1));
}

// With registration off the page answers 404, the same as a path that does not exist.
TEST(Register, CanBeSwitchedOff) {
  TestServer server([](Settings& s) { s.register_mode = RegisterMode::disabled; });
  EXPECT_EQ(server.client()->get("/register").status, 404);
}

TEST(Logs, OneLinePerRequestWithoutTheQuery) {
  TestServer server;
  auto res = server.client()->get("/crewdesk-api/health?token=abc123");
  // The request id ties the answer to its log line, so lines from other events or requests cannot
  // be mistaken for it.
  auto rid = res.header("x-request-id");
  ASSERT_FALSE(rid.empty());
  bool found = false;
  for (const auto& text : server.log_lines()) {
    auto line = json::parse(text);
    // `value` with a default lets lines without these fields be skipped, where a plain lookup of a
    // missing field would fail.
    if (line.value("event", "") != "request" || line.value("rid", "") != rid) continue;
    found = true;
    EXPECT_EQ(line["method"], "GET");
    EXPECT_EQ(line["path"], "/crewdesk-api/health");
    EXPECT_EQ(line["status"], 200);
    EXPECT_TRUE(line["ms"].is_number());
    // Searches the whole line and not only the path, so the query must not turn up in any other
    // field either.
    EXPECT_EQ(text.find("abc123"), std::string::npos);
  }
  // Without this check the test would pass when no line matched and the loop checked nothing.
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace crewdesk::testing
