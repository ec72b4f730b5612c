// Sign-in with the sealed record, tokens, refresh rotation, sign-out and the rate limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "auth/jwt.hpp"
#include "auth/password_queue.hpp"
#include "auth/sign_in_gate.hpp"
#include "crewdesk/sealing/base64.h"
#include "crewdesk/sealing/sha256.h"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;

constexpr const char* kLogin = "/crewdesk-api/auth/login/pre-auth";
constexpr const char* kRefresh = "/crewdesk-api/auth/refresh";
constexpr const char* kHistory = "/crewdesk-api/user/history";
constexpr const char* kPassword = " correct horse 7 ";  // spaces are part of the password

void allow_many_failures(Settings& s) {
  s.auth.max_failures_per_account_address = 1000;
  s.auth.max_failures_per_account = 1000;
  s.auth.max_failures_per_address = 1000;
}

HttpResult post_login(TestServer& server, const json& body) {
  return server.client()->post(kLogin, body, server.client_headers());
}

HttpResult refresh_with(TestServer& server, const std::string& refresh_token) {
  return server.client()->post(kRefresh, json::object(), server.bearer(refresh_token));
}

TEST(SignIn, SealedRecordBuiltLikeTheInterfaceIssuesTokens) {
  TestServer server;
  auto id = server.create_user("alice", kPassword);
  auto res = server.sign_in("  alice ", kPassword);
  ASSERT_EQ(res.status, 200) << res.body;
  auto data = res.json()["data"];
  EXPECT_EQ(res.json()["code"], 200);
  EXPECT_EQ(data["user"]["id"], id);
  EXPECT_EQ(data["user"]["username"], "alice");
  EXPECT_EQ(data["user_id"], id);
  EXPECT_EQ(data["expires_in"], 3600);
  ASSERT_TRUE(data["refresh_token"].is_string());
  auto access = data["access_token"].get<std::string>();
  auto claims = server.app().services().tokens.verify(access, server.app().clock().now_s());
  ASSERT_TRUE(claims.has_value());
  EXPECT_EQ(claims->user_id, id);

  auto history = server.client()->get(kHistory, server.bearer(access));
  EXPECT_EQ(history.status, 200) << history.body;
}

TEST(SignIn, UserNameIsMatchedWithoutRegardToCase) {
  TestServer server;
  server.create_user("Alice", kPassword);
  EXPECT_EQ(server.sign_in("alice", kPassword).status, 200);
}

TEST(SignIn, EveryFailureGetsTheSameAnswer) {
  TestServer server(allow_many_failures);
  server.create_user("alice", kPassword);
  const auto& sealer = server.sealer();
  auto now = server.app().clock().now_ms();
  auto parts = [&] { return create_record_parts("alice", kPassword, now); };
  auto bad_padding = [] {
    // One block whose last byte is 0: never valid PKCS#7.
    return crewdesk::sealing::base64_encode(std::vector<std::uint8_t>(16, 0));
  };

  struct Case {
    const char* name;
    std::function<json()> body;
  };
  const std::vector<Case> cases = {
      {"wrong password",
       [&] {
         auto p = parts();
         p.password = "wrong horse 7";
         return seal_record(sealer, p);
       }},
      {"password without its spaces",
       [&] {
         auto p = parts();
         p.password = "correct horse 7";
         return seal_record(sealer, p);
       }},
      {"unknown user",
       [&] {
         auto p = parts();
         p.username = "mallory";
         return seal_record(sealer, p);
       }},
      {"stale offset",
       [&] {
         auto p = parts();
         p.time_ms -= std::int64_t{6} * 60 * 1000;
         return seal_record(sealer, p);
       }},
      {"offset from the future",
       [&] {
         auto p = parts();
         p.time_ms += std::int64_t{6} * 60 * 1000;
         return seal_record(sealer, p);
       }},
      {"bad padding in key",
       [&] {
         auto b = seal_record(sealer, parts());
         b["key"] = bad_padding();
         return b;
       }},
      {"bad padding in certificate",
       [&] {
         auto b = seal_record(sealer, parts());
         b["certificate"] = bad_padding();
         return b;
       }},
      {"bad base64 in offset",
       [&] {
         auto b = seal_record(sealer, parts());
         b["offset"] = "%%%%";
         return b;
       }},
      {"bad base64 in certificate",
       [&] {
         auto b = seal_record(sealer, parts());
         b["certificate"] = b["certificate"].get<std::string>() + "=";
         return b;
       }},
      {"key seals another id",
       [&] {
         auto b = seal_record(sealer, parts());
         b["key"] = sealer.encrypt_data(parts().key_pair_id);
         return b;
       }},
      {"replayed record",
       [&] {
         auto b = seal_record(sealer, parts());
         EXPECT_EQ(post_login(server, b).status, 200) << "the first use signs in";
         return b;
       }},
      {"short key-pair id",
       [&] {
         auto p = parts();
         p.key_pair_id.pop_back();
         return seal_record(sealer, p);
       }},
      {"key-pair id with a symbol",
       [&] {
         auto p = parts();
         p.key_pair_id[3] = '-';
         return seal_record(sealer, p);
       }},
      {"kid of another record",
       [&] {
         auto p = parts();
         auto b = seal_record(sealer, p);
         b["certificate"] = sealer.encrypt_data(
             certificate_json(p.time_ms, p.password, b["key"], parts().key_pair_id, p.random));
         return b;
       }},
      {"k of another record",
       [&] {
         auto p = parts();
         auto b = seal_record(sealer, p);
         b["certificate"] = sealer.encrypt_data(
             certificate_json(p.time_ms, p.password, sealer.encrypt_data(parts().key_pair_id),
                              p.key_pair_id, p.random));
         return b;
       }},
      {"certificate time differs from offset",
       [&] {
         auto p = parts();
         auto b = seal_record(sealer, p);
         b["certificate"] = sealer.encrypt_data(
             certificate_json(p.time_ms + 1, p.password, b["key"], p.key_pair_id, p.random));
         return b;
       }},
      {"certificate password differs from sign",
       [&] {
         auto p = parts();
         auto b = seal_record(sealer, p);
         b["certificate"] = sealer.encrypt_data(
             certificate_json(p.time_ms, "wrong horse 7", b["key"], p.key_pair_id, p.random));
         return b;
       }},
      {"sign of another password",
       [&] {
         auto b = seal_record(sealer, parts());
         b["sign"] = crewdesk::sealing::sha256_hex("other");
         return b;
       }},
      {"certificate naming the password twice",
       [&] {
         auto p = parts();
         auto b = seal_record(sealer, p);
         auto text = certificate_json(p.time_ms, p.password, b["key"], p.key_pair_id, p.random);
         text.insert(1, R"("au":"another password",)");
         b["certificate"] = sealer.encrypt_data(text);
         return b;
       }},
      {"certificate not JSON",
       [&] {
         auto b = seal_record(sealer, parts());
         b["certificate"] = sealer.encrypt_data("time=1");
         return b;
       }},
      {"short random",
       [&] {
         auto p = parts();
         p.random = "abc";
         return seal_record(sealer, p);
       }},
  };

  std::optional<json> first;
  for (const auto& c : cases) {
    auto res = post_login(server, c.body());
    EXPECT_EQ(res.status, 401) << c.name << ": " << res.body;
    auto envelope = res.json();
    EXPECT_EQ(envelope["code"], 401) << c.name;
    EXPECT_TRUE(envelope["data"].is_null()) << c.name;
    if (!first) first = envelope;
    EXPECT_EQ(envelope, *first) << c.name;
  }
}

TEST(SignIn, ARecordIsAcceptedOnlyOnce) {
  TestServer server;
  server.create_user("alice", kPassword);
  auto body = seal_record(server.sealer(),
                          create_record_parts("alice", kPassword, server.app().clock().now_ms()));
  EXPECT_EQ(post_login(server, body).status, 200);
  auto replay = post_login(server, body);
  EXPECT_EQ(replay.status, 401);
}

TEST(SignIn, MissingOrMistypedFieldsAreNamed) {
  TestServer server;
  auto body = seal_record(server.sealer(),
                          create_record_parts("alice", kPassword, server.app().clock().now_ms()));
  for (const char* field : {"username", "key-pair-id", "key", "offset", "certificate", "sign"}) {
    auto without = body;
    without.erase(field);
    auto res = post_login(server, without);
    EXPECT_EQ(res.status, 400) << field;
    EXPECT_EQ(res.json()["data"]["field"], field);
    auto mistyped = body;
    mistyped[field] = 42;
    EXPECT_EQ(post_login(server, mistyped).status, 400) << field;
  }
}

TEST(SignIn, FailuresCountPerAccountAndAddressWithBackstops) {
  TestServer server([](Settings& s) {
    s.auth.max_failures_per_account_address = 2;
    s.auth.max_failures_per_account = 4;
    s.auth.max_failures_per_address = 3;
  });
  server.create_user("alice", kPassword);
  server.create_user("bob", kPassword);
  const std::string a = "127.0.0.2", b = "127.0.0.3", c = "127.0.0.4", d = "127.0.0.5";
  struct Step {
    const char* name;
    const char* password;
    std::string from;
    int status;
  };
  const std::vector<Step> steps = {
      {"alice", "wrong password", a, 401},
      {"alice", "wrong password", a, 401},
      // The pair is at its limit, even with the right password...
      {"alice", kPassword, a, 429},
      // ...but another address still signs in, and its success forgives only its own pair.
      {"alice", kPassword, b, 200},
      {"alice", kPassword, a, 429},
      // Two failures from a third address reach the account's backstop of 4.
      {"alice", "wrong password", c, 401},
      {"alice", "wrong password", c, 401},
      {"alice", kPassword, d, 429},
      // One address trying names: its third failure reaches the address limit.
      {"bob", "wrong password", d, 401},
      {"carol", "wrong password", d, 401},
      {"dave", "wrong password", d, 401},
      {"bob", kPassword, d, 429},
      {"bob", kPassword, b, 200},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto& st = steps[i];
    auto res = server.sign_in(st.name, st.password, st.from);
    EXPECT_EQ(res.status, st.status) << "step " << i << ": " << res.body;
    if (st.status == 429) {
      EXPECT_EQ(res.json()["message"], "too many failed sign-in attempts; try again later");
      EXPECT_GT(std::stoi(res.header("retry-after")), 0);
    }
  }
  // The window passes.
  server.app().clock().advance(std::int64_t{16} * 60 * 1000);
  EXPECT_EQ(server.sign_in("alice", kPassword, a).status, 200);
}

TEST(SignIn, FiveWrongPasswordsFromOneAddressDoNotLockTheAccountForAnother) {
  TestServer server;  // the default limits
  server.create_user("alice", kPassword);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(server.sign_in("alice", "wrong password", "127.0.0.2").status, 401);
  EXPECT_EQ(server.sign_in("alice", kPassword, "127.0.0.2").status, 429);
  EXPECT_EQ(server.sign_in("alice", kPassword, "127.0.0.3").status, 200);
}

TEST(SignIn, TheRateLimitSpeaksTheClientsLanguage) {
  TestServer server([](Settings& s) { s.auth.max_failures_per_account_address = 1; });
  server.create_user("alice", kPassword);
  EXPECT_EQ(server.sign_in("alice", "wrong password").status, 401);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"zh-CN,zh;q=0.9", "登录失败次数过多，请稍后再试"},
      {"ja", "サインインの失敗が続いたため、しばらくしてからもう一度お試しください"},
      {"fr-FR, ja;q=0.4, en;q=0.6", "too many failed sign-in attempts; try again later"},
      {"en-US", "too many failed sign-in attempts; try again later"},
      // A client that names none of the three languages gets English.
      {"fr-FR", "too many failed sign-in attempts; try again later"},
      {"", "too many failed sign-in attempts; try again later"},
  };
  for (const auto& [accept, text] : cases) {
    auto body = seal_record(server.sealer(),
                            create_record_parts("alice", kPassword, server.app().clock().now_ms()));
    auto res = server.client()->post(kLogin, body,
                                     accept.empty()
                                         ? server.client_headers()
                                         : server.client_headers({{"Accept-Language", accept}}));
    EXPECT_EQ(res.status, 429) << accept;
    EXPECT_EQ(res.json()["message"], text) << accept;
  }
}

/// `bodies` posted all at once, each on its own connection; their statuses in order.
std::vector<int> post_at_once(TestServer& server, const std::vector<json>& bodies,
                              const Headers& headers) {
  std::vector<int> statuses(bodies.size());
  std::vector<std::thread> attempts;
  for (std::size_t i = 0; i < bodies.size(); ++i)
    attempts.emplace_back(
        [&, i] { statuses[i] = server.client()->post(kLogin, bodies[i], headers).status; });
  for (auto& t : attempts) t.join();
  return statuses;
}

std::vector<json> records(TestServer& server, const std::string& password, int n) {
  std::vector<json> bodies;
  bodies.reserve(n);
  for (int i = 0; i < n; ++i)
    bodies.push_back(seal_record(
        server.sealer(), create_record_parts("alice", password, server.app().clock().now_ms())));
  return bodies;
}

TEST(SignIn, ABurstOfSimultaneousFailuresCannotPassTheLimit) {
  constexpr int kBurst = 8;
  TestServer server([](Settings& s) {
    s.auth.password.max_concurrent = kBurst;
    s.auth.max_failures_per_account_address = 2;
  });
  server.create_user("alice", kPassword);
  const auto statuses =
      post_at_once(server, records(server, "wrong password", kBurst), server.client_headers());
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 401), 2);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), kBurst - 2);
  EXPECT_EQ(server.sign_in("alice", kPassword).status, 429);
}

TEST(SignIn, ManySimultaneousCorrectSignInsAllSucceed) {
  constexpr int kSignIns = 60;
  // More hashes at once than the pair's limit of failures: attempts wait for their turn.
  TestServer server([](Settings& s) { s.auth.password.max_concurrent = 8; });
  server.create_user("alice", kPassword);
  const auto statuses =
      post_at_once(server, records(server, kPassword, kSignIns), server.client_headers());
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), kSignIns);
}

TEST(SignInGate, AnAttemptHeldOnlyByAttemptsInFlightIsNotCalledAFailure) {
  auth::SignInGate gate(auth::SignInLimits{1, 100, 20}, std::chrono::milliseconds(0));
  const auto none = [] { return store::FailureCounts{}; };
  auto first = gate.admit("alice", "127.0.0.2", none);
  ASSERT_TRUE(first.pass);
  const auto second = gate.admit("alice", "127.0.0.2", none);
  EXPECT_FALSE(second.pass);
  EXPECT_EQ(second.refusal, auth::SignInGate::Refusal::at_once);
  EXPECT_TRUE(gate.admit("alice", "127.0.0.3", none).pass) << "another pair is not held";
  first.pass.reset();
  EXPECT_TRUE(gate.admit("alice", "127.0.0.2", none).pass);
  const auto recorded = gate.admit("alice", "127.0.0.2", [] {
    store::FailureCounts c;
    c.account_address = 1;
    return c;
  });
  EXPECT_EQ(recorded.refusal, auth::SignInGate::Refusal::failures);
}

TEST(PasswordHashing, AQueueOfSignInsDelaysNeitherHealthNorOtherRoutes) {
  constexpr int kQueued = 12;
  TestServer server([](Settings& s) {
    // Real hashes, one at a time: the queue takes a while to drain.
    s.auth.password = PasswordCost{3, std::size_t{64} * 1024, 1, 64};
    s.threads = 2;
    s.auth.max_failures_per_account_address = 1000;
    s.auth.max_failures_per_address = 1000;
  });
  server.create_user("alice", kPassword);
  const std::string token = server.session("alice", kPassword)["access_token"];
  const auto bodies = records(server, "wrong password", kQueued);
  std::thread flood([&] { post_at_once(server, bodies, server.client_headers()); });
  auto& queue = server.app().services().password_queue;
  // Waits on the queue's state (a hang guard bounds the wait), not on time.
  constexpr std::size_t kWaiting = kQueued / 2;
  for (int i = 0; i < 60'000 && queue.held() < kWaiting; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GE(queue.held(), kWaiting) << "the sign-ins are queued";

  EXPECT_EQ(server.client()->get("/crewdesk-api/health").status, 200);
  EXPECT_EQ(server.client()->get(kHistory, server.bearer(token)).status, 200);
  EXPECT_GT(queue.held(), 0u) << "both were answered while sign-ins still waited";
  flood.join();
  EXPECT_EQ(queue.held(), 0u);
}

TEST(PasswordHashing, AFullQueueIsRefusedAtOnceWithRetryAfter) {
  constexpr int kAttempts = 10;
  TestServer server([](Settings& s) {
    s.auth.password = PasswordCost{3, std::size_t{64} * 1024, 1, 1};
    s.auth.max_failures_per_account_address = 1000;
  });
  server.create_user("alice", kPassword);
  std::vector<HttpResult> answers(kAttempts);
  const auto bodies = records(server, kPassword, kAttempts);
  std::vector<std::thread> attempts;
  attempts.reserve(kAttempts);
  for (int i = 0; i < kAttempts; ++i)
    attempts.emplace_back([&, i] {
      answers[i] = server.client()->post(kLogin, bodies[i],
                                         server.client_headers({{"Accept-Language", "ja"}}));
    });
  for (auto& t : attempts) t.join();
  int refused = 0;
  for (const auto& a : answers) {
    if (a.status == 200) continue;
    ++refused;
    EXPECT_EQ(a.status, 503) << a.body;
    EXPECT_EQ(a.header("retry-after"), "2");
    EXPECT_EQ(a.json()["message"],
              "確認待ちのサインインが多すぎます。少し待ってからもう一度お試しください");
  }
  EXPECT_GT(refused, 0) << "one hashing and one waiting: the rest are refused";
}

TEST(Tokens, RefreshRotatesAndReuseEndsTheFamily) {
  TestServer server;
  server.create_user("alice", kPassword);
  auto s1 = server.session("alice", kPassword);
  auto r1 = s1["refresh_token"].get<std::string>();

  auto first = refresh_with(server, r1);
  ASSERT_EQ(first.status, 200) << first.body;
  auto s2 = first.json()["data"];
  auto r2 = s2["refresh_token"].get<std::string>();
  EXPECT_NE(r2, r1);
  EXPECT_EQ(s2["user"]["username"], "alice");
  EXPECT_EQ(s2["expires_in"], 3600);
  EXPECT_EQ(server.client()->get(kHistory, server.bearer(s2["access_token"])).status, 200);

  auto second = refresh_with(server, r2);
  ASSERT_EQ(second.status, 200);
  auto r3 = second.json()["data"]["refresh_token"].get<std::string>();

  // r1 was rotated already: presenting it again ends every token of this sign-in.
  EXPECT_EQ(refresh_with(server, r1).status, 401);
  EXPECT_EQ(refresh_with(server, r3).status, 401);
  EXPECT_EQ(
      server.client()->get(kHistory, server.bearer(second.json()["data"]["access_token"])).status,
      401);

  // Another sign-in of the same user is a family of its own and unaffected.
  auto other = server.session("alice", kPassword);
  EXPECT_EQ(refresh_with(server, other["refresh_token"]).status, 200);
}

TEST(Tokens, AJustRotatedTokenPresentedAgainIsRotatedAgainWithinTheGrace) {
  TestServer server;
  server.create_user("alice", kPassword);
  auto r1 = server.session("alice", kPassword)["refresh_token"].get<std::string>();

  // Two windows refresh with the same token at once.
  HttpResult first, second;
  std::thread a([&] { first = refresh_with(server, r1); });
  std::thread b([&] { second = refresh_with(server, r1); });
  a.join();
  b.join();
  ASSERT_EQ(first.status, 200) << first.body;
  ASSERT_EQ(second.status, 200) << second.body;
  for (const auto* res : {&first, &second}) {
    const auto data = res->json()["data"];
    EXPECT_EQ(server.client()->get(kHistory, server.bearer(data["access_token"])).status, 200);
  }
  // Either successor carries the session on; once one is used the other branch's parent is
  // spent, so r1 now counts as stolen.
  auto r2 = first.json()["data"]["refresh_token"].get<std::string>();
  ASSERT_EQ(refresh_with(server, r2).status, 200);
  EXPECT_EQ(refresh_with(server, r1).status, 401);
}

TEST(Tokens, ARotatedTokenPresentedAfterTheGraceEndsTheSession) {
  TestServer server;
  server.create_user("alice", kPassword);
  auto r1 = server.session("alice", kPassword)["refresh_token"].get<std::string>();
  auto rotated = refresh_with(server, r1);
  ASSERT_EQ(rotated.status, 200);
  server.app().clock().advance(std::int64_t{31} * 1000);
  EXPECT_EQ(refresh_with(server, r1).status, 401);
  EXPECT_EQ(refresh_with(server, rotated.json()["data"]["refresh_token"]).status, 401);
}

TEST(Tokens, RefreshRejectsUnknownExpiredAndMissingTokens) {
  TestServer server;
  server.create_user("alice", kPassword);
  auto s = server.session("alice", kPassword);
  EXPECT_EQ(refresh_with(server, "not-a-token").status, 401);
  EXPECT_EQ(server.client()->post(kRefresh, json::object(), server.client_headers()).status, 401);
  server.app().clock().advance(31LL * 24 * 3600 * 1000);
  EXPECT_EQ(refresh_with(server, s["refresh_token"]).status, 401);
}

TEST(Tokens, HousekeepingKeepsEveryLiveSession) {
  TestServer server;
  server.create_user("alice", kPassword);
  auto old_session = server.session("alice", kPassword);
  auto& clock = server.app().clock();
  clock.advance(20LL * 24 * 3600 * 1000);
  auto refreshed = refresh_with(server, old_session["refresh_token"]);
  ASSERT_EQ(refreshed.status, 200);
  // The family is now older than the refresh lifetime but still holds a live token.
  clock.advance(15LL * 24 * 3600 * 1000);
  server.session("alice", kPassword);  // a sign-in tidies up old families
  EXPECT_EQ(refresh_with(server, refreshed.json()["data"]["refresh_token"]).status, 200);
}

TEST(Tokens, ExpiredForgedAndRevokedAccessTokensGet401) {
  TestServer server;
  auto id = server.create_user("alice", kPassword);
  auto s = server.session("alice", kPassword);
  auto good = s["access_token"].get<std::string>();
  const auto& tokens = server.app().services().tokens;
  auto now = server.app().clock().now_s();
  auto claims = *tokens.verify(good, now);

  auto other_key = std::vector<unsigned char>(32, 7);
  auth::TokenIssuer stranger(other_key, std::chrono::seconds(3600));
  auto header_none = auth::base64url_encode("{\"alg\":\"none\"}", 14);
  auto payload = json{{"user_id", id}, {"sid", claims.family_id}, {"exp", now + 3600}}.dump();
  auto body_b64 = auth::base64url_encode(payload.data(), payload.size());

  struct Case {
    const char* name;
    std::string token;
  };
  const std::vector<Case> cases = {
      {"expired", tokens.issue(id, claims.family_id, now - 7200)},
      {"signed with another key", stranger.issue(id, claims.family_id, now)},
      {"alg none", header_none + "." + body_b64 + "."},
      {"unknown family", tokens.issue(id, "no-such-family", now)},
      {"another user's id in the family", tokens.issue(id + 1, claims.family_id, now)},
      {"truncated", good.substr(0, good.size() - 3)},
      {"garbage", "abc.def"},
  };
  for (const auto& c : cases) {
    auto res = server.client()->get(kHistory, server.bearer(c.token));
    EXPECT_EQ(res.status, 401) << c.name;
    EXPECT_EQ(res.json()["code"], 401) << c.name;
  }
  EXPECT_EQ(server.client()->get(kHistory, server.client_headers()).status, 401) << "no token";

  // The access token's lifetime passes.
  server.app().clock().advance(std::int64_t{3601} * 1000);
  EXPECT_EQ(server.client()->get(kHistory, server.bearer(good)).status, 401);
}

TEST(Tokens, SignOutEndsTheSession) {
  TestServer server;
  server.create_user("alice", kPassword);
  auto s = server.session("alice", kPassword);
  auto out = server.client()->post("/crewdesk-api/auth/logout", json::object(),
                                   server.bearer(s["access_token"]));
  EXPECT_EQ(out.status, 200) << out.body;
  EXPECT_EQ(server.client()->get(kHistory, server.bearer(s["access_token"])).status, 401);
  EXPECT_EQ(refresh_with(server, s["refresh_token"]).status, 401);
}

TEST(SignIn, GuestAndOpenIdConnectAreDisabled) {
  TestServer server;
  for (const char* path : {"/crewdesk-api/auth/guest", "/crewdesk-api/auth/oidc/start",
                           "/crewdesk-api/auth/oidc/callback"}) {
    auto res =
        server.client()->post(path, json{{"code", "x"}, {"state", "y"}}, server.client_headers());
    EXPECT_EQ(res.status, 403) << path;
    EXPECT_EQ(res.json()["code"], 403) << path;
  }
}

TEST(ClientKey, MissingOrWrongKeyIsRefused) {
  TestServer server;
  auto missing = server.client()->post(kLogin, json::object());
  EXPECT_EQ(missing.status, 403);
  EXPECT_NE(missing.json()["message"].get<std::string>().find("x-beta-api-key"), std::string::npos);
  EXPECT_EQ(server.client()
                ->post(kLogin, json::object(), {{"x-beta-api-key", "0000-0000-wrongk"}})
                .status,
            403);
  EXPECT_EQ(server.client()->get("/crewdesk-api/health").status, 200) << "health needs no key";
}

TEST(Logs, NoSecretTokenOrPasswordIsEverLogged) {
  TestServer server([](Settings& s) { s.auth.max_failures_per_account = 2; });
  server.create_user("alice", kPassword);
  auto s = server.session("alice", kPassword);
  refresh_with(server, s["refresh_token"]);
  server.sign_in("alice", "wrong password 1");
  server.sign_in("alice", "wrong password 2");
  server.sign_in("alice", "wrong password 3");
  auto lines = server.log_lines();
  ASSERT_FALSE(lines.empty());
  const auto& secrets = server.app().secrets();
  for (const auto& line : lines) {
    for (const std::string& secret :
         {std::string("correct horse"), std::string("wrong password"),
          s["access_token"].get<std::string>(), s["refresh_token"].get<std::string>(),
          secrets.client_access_key, secrets.sealing_key_b64, secrets.sealing_iv_b64})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace crewdesk::testing
