// Base64 with the standard alphabet ("+", "/") and "=" padding (RFC 4648, section 4).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::sealing {

/// Encodes with padding.
std::string base64_encode(std::span<const std::uint8_t> data);

/// Strict decoding: length a multiple of 4, only the alphabet, at most two "=" and only at
/// the end, and unused bits zero (so each byte string has exactly one accepted text).
/// nullopt otherwise.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace crewdesk::sealing
