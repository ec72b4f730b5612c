// Access tokens: JWT with HS256 (HMAC-SHA-256 through libsodium).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::auth {

/// The claims this server puts into an access token.
struct AccessClaims {
  std::int64_t user_id = 0;
  std::string family_id;  // the sign-in session (token family) it belongs to
  std::int64_t issued_at = 0;
  std::int64_t expires_at = 0;
};

/// Issues and checks access tokens with one signing key.
class TokenIssuer {
 public:
  /// `key` must be 32 bytes.
  TokenIssuer(std::vector<unsigned char> key, std::chrono::seconds lifetime);

  /// A token for the user and family, valid from `now` (seconds) for the lifetime.
  std::string issue(std::int64_t user_id, std::string_view family_id, std::int64_t now) const;
  /// The claims of a well-formed, correctly signed, unexpired token; nullopt otherwise.
  std::optional<AccessClaims> verify(std::string_view token, std::int64_t now) const;
  /// The claims of a well-formed, correctly signed token, expired or not (for sign-out).
  std::optional<AccessClaims> verify_ignoring_expiry(std::string_view token) const;
  /// Signs an arbitrary payload (tests craft expired or odd tokens with it).
  std::string sign(std::string_view payload_json) const;
  std::chrono::seconds lifetime() const { return lifetime_; }

 private:
  std::vector<unsigned char> key_;
  std::chrono::seconds lifetime_;
};

/// base64url without padding.
std::string base64url_encode(const void* data, std::size_t size);
/// Strict base64url (no padding, no other characters); nullopt when malformed.
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace crewdesk::auth
