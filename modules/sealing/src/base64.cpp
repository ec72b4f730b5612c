/*
 * Converts between bytes and padded base64 text, three bytes to four characters at a time. Both
 * directions gather a group in a 24-bit value and split it again. The decoder looks characters up
 * in a reverse table built at compile time from the encoder's alphabet, so the two cannot drift
 * apart.
 */
#include "crewdesk/sealing/base64.h"

#include <array>

namespace crewdesk::sealing {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each byte in the alphabet, or kNotInAlphabet (no digit is above 63).
constexpr std::uint8_t kNotInAlphabet = 0xff;

constexpr std::array<std::uint8_t, 256> make_reverse() {
  std::array<std::uint8_t, 256> r{};
  for (auto& v : r) v = kNotInAlphabet;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    r[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return r;
}

constexpr auto kReverse = make_reverse();

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> data) {
  std::string out;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = data.size() - i;
  if (rest == 1) {
    // One byte fills the first digit and two bits of the second: 0x66 gives digits 25 and 32,
    // hence "Zg==".
    std::uint32_t v = data[i] << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=')
    pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      int d;
      // Accepts "=" only in the counted padding places of the last group. Elsewhere it falls
      // through to the table and is refused, as in "Z===", where the second character is not a
      // padding place.
      if (last && c == '=' && k >= 4 - pad) {
        d = 0;
      } else {
        d = kReverse[static_cast<unsigned char>(c)];
        if (d == kNotInAlphabet) return std::nullopt;
      }
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (!(last && pad == 2)) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (!(last && pad >= 1)) out.push_back(static_cast<std::uint8_t>(v));
    // Unused bits of the last group must be zero, or two texts would decode alike.
    if (last && pad == 2 && (v & 0xffff) != 0) return std::nullopt;
    // "Zm9=" leaves 0x40 in the low byte and is refused; "Zm8=" leaves zero.
    if (last && pad == 1 && (v & 0xff) != 0) return std::nullopt;
  }
  return out;
}

}  // namespace crewdesk::sealing
