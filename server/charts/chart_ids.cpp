/*
 * Builds chart ids and takes them apart again. An id is the lower-case airport, a dash and a fixed
 * number of base-32 characters from a SHA-256 over airport, kind, identifier and revision, so
 * equal inputs give equal ids. The hash cannot be turned back, so parsing checks only the form and
 * returns the airport.
 */
#include "charts/chart_ids.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>

namespace crewdesk::charts {
namespace {

// Holds no dash, and its 32 characters take five bits each.
constexpr std::string_view kBase32 = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t kMinIcaoChars = 1;
constexpr std::size_t kMaxIcaoChars = 8;

std::array<unsigned char, crypto_hash_sha256_BYTES> sha256(std::string_view bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> out{};
  crypto_hash_sha256(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size());
  return out;
}

}  // namespace

std::string make_chart_id(std::string_view airport_icao, std::string_view kind,
                          std::string_view identifier, std::string_view revision) {
  std::string key;
  for (const std::string_view part : {airport_icao, kind, identifier, revision}) {
    // A separator that no part holds, so that ("AB", "C") and ("A", "BC") differ.
    key.append(part).push_back('\x1f');
  }
  const auto digest = sha256(key);
  std::string id;
  // Only the prefix is lower-cased; the hash covers the airport as passed.
  for (const char c : airport_icao)
    id.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  id.push_back('-');
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const unsigned char byte : digest) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    // Takes five bits at a time from the top: bytes 0xB5, 0x40 give 10110, 10101, 00000, or "wva",
    // with one bit left over. The digest's 256 bits yield at most 51 characters, which caps
    // kChartIdHashChars.
    while (bits >= 5 && id.size() < airport_icao.size() + 1 + kChartIdHashChars) {
      id.push_back(kBase32[(buffer >> (bits - 5)) & 31]);
      bits -= 5;
    }
  }
  return id;
}

// Upper-case letters are refused in both halves, so an id has a single accepted spelling. A result
// does not show that the chart exists.
std::optional<std::string> chart_id_airport(std::string_view chart_id) {
  const auto dash = chart_id.find('-');
  if (dash == std::string_view::npos || dash < kMinIcaoChars || dash > kMaxIcaoChars ||
      chart_id.size() != dash + 1 + kChartIdHashChars)
    return std::nullopt;
  std::string icao;
  for (const char c : chart_id.substr(0, dash)) {
    if (c >= 'a' && c <= 'z')
      icao.push_back(static_cast<char>(c - 'a' + 'A'));
    else if (c >= '0' && c <= '9')
      icao.push_back(c);
    else
      return std::nullopt;
  }
  for (const char c : chart_id.substr(dash + 1)) {
    if (kBase32.find(c) == std::string_view::npos) return std::nullopt;
  }
  return icao;
}

std::string sha256_hex(std::string_view bytes) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out;
  for (const unsigned char b : sha256(bytes)) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

}  // namespace crewdesk::charts
