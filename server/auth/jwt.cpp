/*
 * Builds and checks signed access tokens of the form header.payload.signature, each part in
 * unpadded base64url. Issuing turns the claims into JSON and signs the encoded header and payload
 * together; verifying computes the MAC over that same text as received and reads the claims only
 * once it matches. The key and lifetime are set in the constructor and not changed by the methods
 * here.
 */
#include "auth/jwt.hpp"

#include <sodium.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace crewdesk::auth {
namespace {

constexpr std::string_view kHeader = R"({"alg":"HS256","typ":"JWT"})";

}  // namespace

std::string base64url_encode(const void* data, std::size_t size) {
  // The length libsodium reports includes a terminating NUL, which the resize below cuts off.
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), static_cast<const unsigned char*>(data), size,
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(out.size() - 1);
  return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
  // Four characters carry three bytes, and the 3 extra cover the rounding: 43 characters give room
  // for 43 * 3 / 4 + 3 = 35 bytes, of which 32 are used.
  std::string out(text.size() * 3 / 4 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first foreign character and still reports
  // success. Comparing `end` with the end of the text is what refuses trailing characters.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

TokenIssuer::TokenIssuer(std::vector<unsigned char> key, std::chrono::seconds lifetime)
    : key_(std::move(key)), lifetime_(lifetime) {
  // The HMAC functions take the key as a bare pointer and read 32 bytes, so a shorter key would be
  // read past its end.
  if (key_.size() != crypto_auth_hmacsha256_KEYBYTES)
    throw std::invalid_argument("the token signing key must be 32 bytes");
}

std::string TokenIssuer::sign(std::string_view payload_json) const {
  auto signing_input = base64url_encode(kHeader.data(), kHeader.size()) + "." +
                       base64url_encode(payload_json.data(), payload_json.size());
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(signing_input.data()),
                         signing_input.size(), key_.data());
  return signing_input + "." + base64url_encode(mac, sizeof mac);
}

std::string TokenIssuer::issue(std::int64_t user_id, std::string_view family_id,
                               std::int64_t now) const {
  // `sub` carries the id as text, as JWT defines it; verify reads the numeric `user_id` instead.
  nlohmann::json payload = {
      {"sub", std::to_string(user_id)}, {"user_id", user_id}, {"sid", family_id}, {"iat", now},
      {"exp", now + lifetime_.count()},
  };
  return sign(payload.dump());
}

std::optional<AccessClaims> TokenIssuer::verify_ignoring_expiry(std::string_view token) const {
  // With the smallest possible time as now, practically no `exp` counts as past, while the
  // signature and all other claim checks still apply.
  return verify(token, std::numeric_limits<std::int64_t>::min());
}

std::optional<AccessClaims> TokenIssuer::verify(std::string_view token, std::int64_t now) const {
  auto dot1 = token.find('.');
  if (dot1 == std::string_view::npos) return std::nullopt;
  auto dot2 = token.find('.', dot1 + 1);
  // A third dot is refused, so the token has exactly three parts.
  if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos)
    return std::nullopt;
  auto signing_input = token.substr(0, dot2);
  auto mac = base64url_decode(token.substr(dot2 + 1));
  // The MAC check below reads 32 bytes whatever the text held, so the length has to be settled
  // first.
  if (!mac || mac->size() != crypto_auth_hmacsha256_BYTES) return std::nullopt;
  if (crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(mac->data()),
                                    reinterpret_cast<const unsigned char*>(signing_input.data()),
                                    signing_input.size(), key_.data()) != 0)
    return std::nullopt;
  // The signature is ours; still refuse any header but our own (no "none", no other alg).
  auto header = base64url_decode(token.substr(0, dot1));
  auto payload = base64url_decode(token.substr(dot1 + 1, dot2 - dot1 - 1));
  if (!header || !payload) return std::nullopt;
  // With exceptions switched off, malformed JSON yields a discarded value, which is not an object
  // and is refused below.
  auto h = nlohmann::json::parse(*header, nullptr, false);
  if (!h.is_object() || h.value("alg", "") != "HS256") return std::nullopt;
  auto p = nlohmann::json::parse(*payload, nullptr, false);
  if (!p.is_object()) return std::nullopt;
  auto uid = p.find("user_id"), sid = p.find("sid"), iat = p.find("iat"), exp = p.find("exp");
  if (uid == p.end() || !uid->is_number_integer() || sid == p.end() || !sid->is_string() ||
      exp == p.end() || !exp->is_number_integer())
    return std::nullopt;
  AccessClaims c;
  c.user_id = uid->get<std::int64_t>();
  c.family_id = sid->get<std::string>();
  c.expires_at = exp->get<std::int64_t>();
  // `iat` is optional: a missing or non-integer one becomes 0 and does not refuse the token.
  c.issued_at = iat != p.end() && iat->is_number_integer() ? iat->get<std::int64_t>() : 0;
  // The expiry second itself is already too late: with `exp` 1000, now 999 passes and now 1000
  // does not.
  if (c.user_id <= 0 || c.family_id.empty() || c.expires_at <= now) return std::nullopt;
  return c;
}

}  // namespace crewdesk::auth
