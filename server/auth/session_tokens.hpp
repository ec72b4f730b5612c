// Opaque refresh tokens and token-family ids.
#pragma once

#include <string>
#include <string_view>

namespace crewdesk::auth {

/// A fresh refresh token: 32 random bytes, base64url.
std::string new_refresh_token();
/// A fresh token-family id: 16 random bytes, base64url.
std::string new_family_id();
/// The stored form of a refresh token: its SHA-256 as 64 lower-case hex digits.
std::string refresh_token_hash(std::string_view token);
/// Compares two texts in time that depends only on their lengths.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace crewdesk::auth
