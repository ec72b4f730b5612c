/*
 * Serves the registration form and takes its posts through one method, handle, which the GET and
 * POST routes reach by way of registration_page. A post passes the origin, form token, password
 * match and rate checks in that order before auth::create_account runs. The outcome becomes a
 * status and a text key, and the same method then renders either the success page or the form
 * again with a fresh token. Form tokens are judged by signature and age under a key computed once
 * in the constructor, so none are stored.
 */
#include "web/register_page.hpp"

#include <sodium.h>

#include "auth/accounts.hpp"
#include "auth/jwt.hpp"
#include "auth/session_tokens.hpp"
#include "web/register_texts.hpp"
#include "web/routes.hpp"

namespace crewdesk::web {
namespace bhttp = boost::beast::http;

namespace {

// Hashed under the token signing key to give the form key. Changing it changes that key, and forms
// already open in a browser are then refused with error_token.
constexpr std::string_view kFormKeyLabel = "crewdesk register form v1";
// The window in which kRegistrationsPerHour counts.
constexpr std::int64_t kAttemptWindowS = 3600;
// A form token may come from a process whose clock runs this far ahead.
constexpr std::int64_t kFormClockSkewS = 60;
// Has to match the spelling in the text tables: fill returns a pattern without it unchanged, and
// the page would then omit the name.
constexpr std::string_view kUsernamePlaceholder = "{{username}}";

// Covers both quote characters because the result also goes into quoted attribute values. A single
// pass keeps the ampersands it writes from being escaped again, and UTF-8 text passes through
// because the bytes of a multi-byte character never equal these ASCII ones.
std::string escape_html(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Escapes the name but not the pattern, so a text used here must already be valid HTML. Only the
// first placeholder is replaced.
std::string fill(std::string_view pattern, std::string_view username) {
  std::string s(pattern);
  auto at = s.find(kUsernamePlaceholder);
  if (at != std::string::npos) s.replace(at, kUsernamePlaceholder.size(), escape_html(username));
  return s;
}

// The form's own length check, from the account rules.
std::string length_attributes(std::size_t min, std::size_t max) {
  // The leading space separates the result from the attribute written before it.
  return " minlength=\"" + std::to_string(min) + "\" maxlength=\"" + std::to_string(max) + "\"";
}

// A header the request lacks arrives as an empty view and becomes an empty string, which is how
// handle sees that no Origin was sent.
std::string sv(boost::beast::string_view v) {
  return std::string(v.data(), v.size());
}

// A problem without a case of its own, including one added to the enum later, shows the message
// about characters.
Text name_error(auth::NameProblem p) {
  switch (p) {
    case auth::NameProblem::too_short:
      return Text::error_name_short;
    case auth::NameProblem::too_long:
      return Text::error_name_long;
    default:
      return Text::error_name_chars;
  }
}

Text password_error(auth::PasswordProblem p) {
  switch (p) {
    case auth::PasswordProblem::too_short:
      return Text::error_password_short;
    case auth::PasswordProblem::too_long:
      return Text::error_password_long;
    default:
      return Text::error_password_invalid;
  }
}

// Goes into the style element unescaped, so it must not contain a closing style tag.
constexpr std::string_view kStyle = R"css(
body{margin:0;font-family:system-ui,"Noto Sans CJK SC","Noto Sans CJK JP",sans-serif;background:#0f172a;color:#e2e8f0;display:flex;min-height:100vh;align-items:center;justify-content:center}
main{background:#1e293b;border-radius:12px;padding:28px 32px;width:min(360px,90vw);box-shadow:0 10px 30px rgba(0,0,0,.4)}
h1{font-size:1.3rem;margin:0 0 6px}p{margin:0 0 16px;color:#94a3b8;font-size:.9rem}
label{display:block;font-size:.85rem;margin:12px 0 4px}
input{box-sizing:border-box;width:100%;padding:9px 10px;border-radius:8px;border:1px solid #334155;background:#0f172a;color:#e2e8f0;font-size:1rem}
small{display:block;color:#94a3b8;font-size:.75rem;margin-top:4px}
button{margin-top:20px;width:100%;padding:10px;border:0;border-radius:8px;background:#2563eb;color:#fff;font-size:1rem;cursor:pointer}
.error{background:#7f1d1d;color:#fecaca;padding:8px 10px;border-radius:8px;font-size:.85rem;margin-bottom:8px}
)css";

}  // namespace

RegisterPage::RegisterPage(api::Services& services, const Secrets& secrets)
    : services_(services),
      form_key_(crypto_auth_hmacsha256_BYTES),
      attempts_(kRegistrationsPerHour, kAttemptWindowS, kMaxTrackedAddresses) {
  // A key of its own, derived from the token signing key so that every process of one
  // installation accepts the others' forms.
  crypto_auth_hmacsha256_state st;
  // The multi-part calls accept a key of any length, while the one-shot call needs exactly 32
  // bytes. Their 32-byte result then serves as the key of the one-shot calls in make_token and
  // token_valid.
  crypto_auth_hmacsha256_init(&st, secrets.token_signing_key.data(),
                              secrets.token_signing_key.size());
  crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(kFormKeyLabel.data()),
                                kFormKeyLabel.size());
  crypto_auth_hmacsha256_final(&st, form_key_.data());
}

// A token reads time.nonce.mac, with the MAC computed over "time.nonce". The time travels in the
// token itself, so its age can be checked without stored state, and the random nonce makes tokens
// issued in the same second differ.
std::string RegisterPage::make_token(std::int64_t now) const {
  unsigned char nonce[12];
  randombytes_buf(nonce, sizeof nonce);
  auto body = std::to_string(now) + "." + auth::base64url_encode(nonce, sizeof nonce);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                         form_key_.data());
  return body + "." + auth::base64url_encode(mac, sizeof mac);
}

bool RegisterPage::token_valid(std::string_view token, std::int64_t now) const {
  // Base64url has no dot in its alphabet, so the last dot always starts the MAC.
  auto dot = token.rfind('.');
  if (dot == std::string_view::npos) return false;
  auto body = token.substr(0, dot);
  auto mac = auth::base64url_decode(token.substr(dot + 1));
  // The length must be checked before the verify call, which reads 32 bytes from the pointer
  // whatever the decoded size is.
  if (!mac || mac->size() != crypto_auth_hmacsha256_BYTES) return false;
  // Runs before the time is parsed, so the number read below was written by a holder of the key.
  // The comparison takes constant time.
  if (crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(mac->data()),
                                    reinterpret_cast<const unsigned char*>(body.data()),
                                    body.size(), form_key_.data()) != 0)
    return false;
  auto first = body.find('.');
  std::int64_t issued = 0;
  try {
    issued = std::stoll(std::string(body.substr(0, first)));
  } catch (...) {
    return false;
  }
  // A token issued at 1000 is accepted while this clock reads from 940 to 4600, both ends
  // included.
  return issued <= now + kFormClockSkewS && now - issued <= kTokenLifetime.count();
}

http::Response RegisterPage::handle(const http::Request& req, const http::QueryParams& query,
                                    const http::Peer& peer) {
  // Read once, so the token check, the attempt count, the new account and the next token all use
  // the same time.
  auto now = services_.clock.now_s();
  // A person's page: Chinese, the product's first language, unless the browser asks otherwise.
  Lang lang = choose_language(sv(req[bhttp::field::accept_language]), Lang::zh_cn);
  bool autoclose = http::first_value(query, "windowMode").value_or("") == "autoclose";

  bhttp::status status = bhttp::status::ok;
  std::optional<Text> error;
  std::string username;
  bool created = false;

  if (req.method() == bhttp::verb::post) {
    // A body that cannot be parsed counts as an empty form; its missing token then fails
    // token_valid, which finds no dot.
    auto form = http::parse_query(req.body()).value_or(http::QueryParams{});
    username = std::string(http::first_value(form, "username").value_or(""));
    auto password = std::string(http::first_value(form, "password").value_or(""));
    auto confirm = std::string(http::first_value(form, "password_confirm").value_or(""));
    auto token = http::first_value(form, "form_token").value_or("");
    // The form posts to /register without a query, so the hidden field carries the windowMode of
    // the first GET through each retry.
    if (http::first_value(form, "window_mode").value_or("") == "autoclose") autoclose = true;
    auto expected = std::string(peer.tls ? "https://" : "http://") + sv(req[bhttp::field::host]);
    auto origin = sv(req[bhttp::field::origin]);
    auto referer = sv(req[bhttp::field::referer]);
    // Referer counts only when Origin is absent, and a request with neither is refused. The added
    // slash keeps a longer host name that merely begins with this one from matching.
    bool same_origin = !origin.empty() ? origin == expected : referer.rfind(expected + "/", 0) == 0;
    // The order matters: allow records an attempt, so it comes after the checks that cost nothing,
    // and a mistyped confirmation uses up none of the address's ten. A taken or invalid name does
    // use one, since create_account runs later.
    if (!same_origin) {
      status = bhttp::status::forbidden, error = Text::error_origin;
    } else if (!token_valid(token, now)) {
      status = bhttp::status::forbidden, error = Text::error_token;
    } else if (password != confirm) {
      status = bhttp::status::bad_request, error = Text::error_mismatch;
    } else if (!attempts_.allow(peer.address, now)) {
      status = bhttp::status::too_many_requests, error = Text::error_rate;
    } else {
      auto out = auth::create_account(services_.store.accounts(), services_.passwords, username,
                                      password, now);
      using S = auth::CreateOutcome::Status;
      switch (out.status) {
        case S::created:
          created = true;
          break;
        case S::name_taken:
          status = bhttp::status::conflict, error = Text::error_taken;
          break;
        case S::bad_name:
          status = bhttp::status::bad_request, error = name_error(out.name_problem);
          break;
        case S::bad_password:
          status = bhttp::status::bad_request, error = password_error(out.password_problem);
          break;
      }
    }
    sodium_memzero(password.data(), password.size());
    sodium_memzero(confirm.data(), confirm.size());
  }

  // Fresh for each response. The style and script elements and the Content-Security-Policy header
  // must carry the same value, or the browser ignores the inline code.
  unsigned char nonce_bytes[16];
  randombytes_buf(nonce_bytes, sizeof nonce_bytes);
  auto nonce = auth::base64url_encode(nonce_bytes, sizeof nonce_bytes);
  auto t = [&](Text k) { return std::string(text(lang, k)); };

  std::string html = "<!doctype html><html lang=\"" + std::string(language_tag(lang)) +
                     "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                     "content=\"width=device-width,initial-scale=1\"><title>" +
                     escape_html(t(Text::title)) + "</title><style nonce=\"" + nonce + "\">" +
                     std::string(kStyle) + "</style></head><body><main>";
  if (created) {
    html += "<h1>" + escape_html(t(Text::success_title)) + "</h1><p>" +
            fill(text(lang, Text::success), username) + "</p><p>" +
            escape_html(t(autoclose ? Text::success_close_soon : Text::success_close)) + "</p>";
    // The delay of 2.5 seconds leaves time to read the message before the window closes.
    if (autoclose)
      html +=
          "<script nonce=\"" + nonce + "\">setTimeout(function(){window.close();},2500);</script>";
  } else {
    html +=
        "<h1>" + escape_html(t(Text::heading)) + "</h1><p>" + escape_html(t(Text::intro)) + "</p>";
    if (error) html += "<div class=\"error\" role=\"alert\">" + escape_html(t(*error)) + "</div>";
    // After an error the user name is filled in again, escaped because it is the client's input,
    // while the password fields come back empty. The length attributes only help in the browser;
    // create_account decides.
    html +=
        "<form method=\"post\" action=\"/register\" autocomplete=\"on\">"
        "<input type=\"hidden\" name=\"form_token\" value=\"" +
        escape_html(make_token(now)) +
        "\">"
        "<input type=\"hidden\" name=\"window_mode\" value=\"" +
        std::string(autoclose ? "autoclose" : "") +
        "\">"
        "<label for=\"username\">" +
        escape_html(t(Text::username)) +
        "</label>"
        "<input id=\"username\" name=\"username\" required" +
        length_attributes(auth::kUsernameMin, auth::kUsernameMax) +
        " autocomplete=\"username\" autocapitalize=\"off\" spellcheck=\"false\" value=\"" +
        escape_html(username) + "\"><small>" + escape_html(t(Text::username_hint)) +
        "</small>"
        "<label for=\"password\">" +
        escape_html(t(Text::password)) +
        "</label>"
        "<input id=\"password\" name=\"password\" type=\"password\" required" +
        length_attributes(auth::kPasswordMin, auth::kPasswordMax) +
        " autocomplete=\"new-password\"><small>" + escape_html(t(Text::password_hint)) +
        "</small>"
        "<label for=\"password_confirm\">" +
        escape_html(t(Text::password_confirm)) +
        "</label>"
        "<input id=\"password_confirm\" name=\"password_confirm\" type=\"password\" required" +
        length_attributes(auth::kPasswordMin, auth::kPasswordMax) +
        " autocomplete=\"new-password\">"
        "<button type=\"submit\">" +
        escape_html(t(Text::submit)) + "</button></form>";
  }
  html += "</main></body></html>";

  http::Response res{status, req.version()};
  res.set(bhttp::field::content_type, "text/html; charset=utf-8");
  // The page holds a form token and possibly a user name, so no cache may keep it.
  res.set(bhttp::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  res.set("X-Frame-Options", "DENY");
  // Lets the browser send Referer with the form's own post, which the origin check needs when
  // Origin is absent.
  res.set("Referrer-Policy", "same-origin");
  // Everything not listed is blocked, so an image, font or external script added to the page needs
  // a directive of its own here.
  res.set("Content-Security-Policy",
          "default-src 'none'; style-src 'nonce-" + nonce + "'; script-src 'nonce-" + nonce +
              "'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
  res.body() = std::move(html);
  return res;
}

namespace {

// register_page is null when the server offers no registration, and both methods then answer 404.
api::ApiResponse registration_page(api::Call& call) {
  auto* page = call.services.register_page;
  if (page == nullptr) throw api::not_found("registration is not offered on this server");
  const auto& r = call.request;
  return api::document(page->handle(r.raw(), r.query_params(), r.peer()));
}

api::ApiResponse not_offered(api::Call&) {
  throw api::not_found("registration is not offered on this server");
}

}  // namespace

void register_registration_routes(api::Routes& routes) {
  // Open access, since someone registering has no account to sign in with yet.
  constexpr http::RouteOptions kPage{.access = http::Access::open};
  routes.add(api::Verb::get, "/register", kPage, registration_page);
  // A registration hashes the new password.
  constexpr http::RouteOptions kForm{.access = http::Access::open,
                                     .run_on = http::RunOn::password_hashing};
  routes.add(api::Verb::post, "/register", kForm, registration_page);
  // Without this route, a GET below /register would reach the web build's catch-all and could be
  // answered with its index page.
  routes.add_any_method("/register/{*rest}", kPage, not_offered);
}

}  // namespace crewdesk::web
