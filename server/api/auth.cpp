#include <sodium.h>

#include <algorithm>

#include "api/groups.hpp"
#include "api/messages.hpp"
#include "api/validate.hpp"
#include "auth/jwt.hpp"
#include "auth/password.hpp"
#include "auth/pre_auth.hpp"
#include "auth/session_tokens.hpp"
#include "auth/sign_in_gate.hpp"
#include "core/log.hpp"

namespace crewdesk::api {
namespace {

/// Longest accepted field of a sealed record, in characters.
constexpr std::size_t kMaxRecordField = 8192;
constexpr std::size_t kMaxBearerToken = 4096;
constexpr std::string_view kLoginFailed = "incorrect username or password";
// The attempts being checked finish within a few hashes.
constexpr std::int64_t kRetryAtOnceS = 1;

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string trimmed(std::string_view s) {
  auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

std::optional<std::string_view> bearer(const ApiRequest& req) {
  auto token = bearer_token(req.header("authorization"));
  if (token && token->size() > kMaxBearerToken) return std::nullopt;
  return token;
}

json session_data(Services& s, std::int64_t user_id, const std::string& username,
                  const std::string& family, const std::string& refresh, std::int64_t now) {
  return {{"access_token", s.tokens.issue(user_id, family, now)},
          {"refresh_token", refresh},
          {"token_type", "Bearer"},
          {"expires_in", s.tokens.lifetime().count()},
          {"user", {{"id", user_id}, {"username", username}}},
          {"user_id", user_id}};
}

const char* problem_name(auth::RecordProblem p) {
  switch (p) {
    case auth::RecordProblem::none:
      return "none";
    case auth::RecordProblem::bad_key_pair_id:
      return "key_pair_id";
    case auth::RecordProblem::bad_key:
      return "key";
    case auth::RecordProblem::bad_offset:
      return "offset";
    case auth::RecordProblem::stale_offset:
      return "stale_offset";
    case auth::RecordProblem::bad_certificate:
      return "certificate";
    case auth::RecordProblem::certificate_mismatch:
      return "certificate_mismatch";
    case auth::RecordProblem::bad_sign:
      return "sign";
  }
  return "unknown";
}

// 429 for an attempt the gate did not admit, saying which of the two reasons it was.
[[noreturn]] void refuse_sign_in(const Call& call, const auth::SignInGate::Admission& admission,
                                 std::int64_t now, std::int64_t window) {
  const auto lang = call.request.language();
  if (admission.refusal == auth::SignInGate::Refusal::at_once) {
    log::info("sign_in_refused", {{"rid", call.request.request_id()}, {"reason", "at_once"}});
    ApiError e(429, message(lang, Message::sign_in_at_once), json{{"retry_after", kRetryAtOnceS}});
    e.headers.emplace_back("Retry-After", std::to_string(kRetryAtOnceS));
    throw e;
  }
  const auto& counts = admission.recorded;
  std::int64_t until = 0;
  if (admission.account_address_limited)
    until = std::max(until, counts.oldest_account_address_at + window);
  if (admission.account_limited) until = std::max(until, counts.oldest_account_at + window);
  if (admission.address_limited) until = std::max(until, counts.oldest_address_at + window);
  const auto retry = std::max<std::int64_t>(1, until - now);
  const char* limit = admission.account_address_limited ? "account_address"
                      : admission.account_limited       ? "account"
                                                        : "address";
  log::info("sign_in_refused",
            {{"rid", call.request.request_id()}, {"reason", "failure_limit"}, {"limit", limit}});
  ApiError e(429, message(lang, Message::sign_in_rate_limited), json{{"retry_after", retry}});
  e.headers.emplace_back("Retry-After", std::to_string(retry));
  throw e;
}

ApiResponse login_pre_auth(Call& call) {
  const auto& body = call.request.body();
  auth::SealedRecord r;
  r.username = trimmed(require_text(body, "username", kMaxRecordField));
  r.key_pair_id = require_text(body, "key-pair-id", kMaxRecordField);
  r.key = require_text(body, "key", kMaxRecordField);
  r.offset = require_text(body, "offset", kMaxRecordField);
  r.certificate = require_text(body, "certificate", kMaxRecordField);
  r.sign = require_text(body, "sign", kMaxRecordField);

  auto& s = call.services;
  const auto& cfg = s.settings.auth;
  auto now_ms = s.clock.now_ms();
  auto now = now_ms / 1000;
  auto window = static_cast<std::int64_t>(cfg.failure_window.count());
  auto account = ascii_lower(r.username);
  const auto& address = call.request.client_address();

  auto admission = s.sign_ins.admit(account, address, [&] {
    return s.store.sessions().failures(account, address, now - window);
  });
  if (!admission.pass) refuse_sign_in(call, admission, now, window);

  auto opened = auth::open_record(
      r, s.sealer, now_ms, std::chrono::duration_cast<std::chrono::milliseconds>(cfg.clock_skew));
  auto user = s.store.accounts().find_by_name(r.username);
  // Exactly one Argon2 verification on every path (a dummy hash when the record or the
  // account is missing), so the time taken does not tell the failures apart.
  bool usable = opened.ok() && user.has_value();
  bool password_ok = s.passwords.verify(
      usable ? std::string_view(user->password_hash) : std::string_view(),
      opened.ok() ? std::string_view(opened.password) : std::string_view(r.sign));

  store::LoginAttempt a;
  a.account = account;
  a.address = address;
  a.now = now;
  a.key_pair_id = opened.key_pair_id;
  a.key_pair_expires_at =
      std::max(now, opened.time_ms / 1000) + static_cast<std::int64_t>(cfg.clock_skew.count()) + 1;
  a.verified = usable && password_ok;
  a.forget_before = now - window;
  a.forget_families_before = now - static_cast<std::int64_t>(cfg.refresh_token_ttl.count());
  std::string refresh;
  if (a.verified) {
    a.user_id = user->id;
    a.family_id = auth::new_family_id();
    refresh = auth::new_refresh_token();
    a.refresh_hash = auth::refresh_token_hash(refresh);
    a.refresh_expires_at = now + static_cast<std::int64_t>(cfg.refresh_token_ttl.count());
    if (s.passwords.needs_rehash(user->password_hash))
      a.rehashed_password = s.passwords.hash(opened.password);
  }
  sodium_memzero(opened.password.data(), opened.password.size());

  auto result = s.store.sessions().finish_login(a);
  if (result != store::LoginResult::issued) {
    const char* reason = !opened.ok()   ? problem_name(opened.problem)
                         : !user        ? "unknown_user"
                         : !password_ok ? "password"
                                        : "replayed";
    log::info("sign_in_refused", {{"rid", call.request.request_id()}, {"reason", reason}});
    throw ApiError(401, std::string(kLoginFailed));
  }
  log::info("signed_in", {{"rid", call.request.request_id()}, {"user_id", user->id}});
  return ok(session_data(s, user->id, user->username, a.family_id, refresh, now));
}

ApiResponse refresh(Call& call) {
  auto& s = call.services;
  auto token = bearer(call.request);
  if (!token) throw unauthorized("missing refresh token");
  auto now = s.clock.now_s();
  auto next = auth::new_refresh_token();
  const auto& cfg = s.settings.auth;
  auto result = s.store.sessions().rotate_refresh(
      auth::refresh_token_hash(*token), auth::refresh_token_hash(next), now,
      now + static_cast<std::int64_t>(cfg.refresh_token_ttl.count()),
      now - static_cast<std::int64_t>(cfg.refresh_repeat_grace.count()));
  switch (result.status) {
    case store::RotateStatus::rotated:
      return ok(session_data(s, result.user_id, result.username, result.family_id, next, now));
    case store::RotateStatus::reused:
      log::warn("refresh_token_reused",
                {{"rid", call.request.request_id()}, {"user_id", result.user_id}});
      throw unauthorized("refresh token already used; the session has been ended");
    case store::RotateStatus::expired:
      throw unauthorized("refresh token expired");
    case store::RotateStatus::revoked:
    case store::RotateStatus::unknown:
      break;
  }
  throw unauthorized("refresh token invalid");
}

ApiResponse logout(Call& call) {
  auto& s = call.services;
  auto token = bearer(call.request);
  if (!token) throw unauthorized("missing token");
  auto now = s.clock.now_s();
  bool revoked = false;
  if (auto claims = s.tokens.verify_ignoring_expiry(*token)) {
    s.store.sessions().revoke_family(claims->family_id, now);
    revoked = true;
  } else {
    revoked = s.store.sessions().revoke_by_refresh(auth::refresh_token_hash(*token), now);
  }
  if (!revoked) throw unauthorized("token invalid");
  return ok(json{{"signed_out", true}});
}

ApiResponse guest(Call& call) {
  throw ApiError(403, message(call.request.language(), Message::guest_disabled));
}

ApiResponse oidc(Call& call) {
  throw ApiError(403, message(call.request.language(), Message::oidc_disabled));
}

}  // namespace

void register_auth_routes(ApiRoutes& routes) {
  routes.add(Verb::post, "/auth/login/pre-auth",
             RouteOptions{.access = Access::client, .run_on = RunOn::password_hashing},
             login_pre_auth);
  // These two take another token as bearer and read it themselves: refresh a refresh token,
  // sign-out a refresh token or an access token that may have expired.
  constexpr RouteOptions kOwnBearer{.access = Access::client, .bearer = Bearer::read_by_handler};
  routes.add(Verb::post, "/auth/refresh", kOwnBearer, refresh);
  routes.add(Verb::post, "/auth/logout", kOwnBearer, logout);
  routes.add(Verb::post, "/auth/guest", Access::client, guest);
  routes.add(Verb::post, "/auth/oidc/start", Access::client, oidc);
  routes.add(Verb::post, "/auth/oidc/callback", Access::client, oidc);
}

}  // namespace crewdesk::api
