/*
 * Makes the random texts for refresh tokens and family ids, and provides the hash and the
 * comparison that go with secrets. The texts are opaque: nothing can be read back from them.
 */
#include "auth/session_tokens.hpp"

#include <sodium.h>

#include "auth/jwt.hpp"

namespace crewdesk::auth {
namespace {

std::string random_b64url(std::size_t n) {
  // `n` may be at most 64; the callers pass 32 and 16, which encode to 43 and 22 characters.
  unsigned char bytes[64];
  randombytes_buf(bytes, n);
  auto out = base64url_encode(bytes, n);
  sodium_memzero(bytes, sizeof bytes);
  return out;
}

}  // namespace

std::string new_refresh_token() {
  return random_b64url(32);
}

std::string new_family_id() {
  return random_b64url(16);
}

std::string refresh_token_hash(std::string_view token) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  // Two digits for each of the 32 bytes plus the terminating NUL, 65 in all.
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace crewdesk::auth
