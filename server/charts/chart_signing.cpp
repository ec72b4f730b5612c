/*
 * Turns a chart file's id, format and expiry into an address ending in a signature, and checks
 * such an address when it comes back. Both directions build the same text with signed_text and run
 * it through mac with the same key, so nothing has to be stored per address. verify parses the
 * untrusted strings first, then compares signatures, and looks at the clock last.
 */
#include "charts/chart_signing.hpp"

#include <sodium.h>

#include <array>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "charts/chart_ids.hpp"

namespace crewdesk::charts {
namespace {

// Twelve digits stay far below the int64 limit, so parsing the expiry cannot overflow.
constexpr std::size_t kMaxExpiryDigits = 12;

// What the signature covers: the three fields with a separator no field holds.
std::string signed_text(const SignedFile& f) {
  // Changing this layout invalidates every address already given out.
  return f.chart_id + '\n' + f.format + '\n' + std::to_string(f.expires);
}

// The streaming calls accept a key of any length, where the one-shot function expects exactly
// crypto_auth_hmacsha256_KEYBYTES.
std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac(const std::vector<unsigned char>& key,
                                                            const std::string& text) {
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> out{};
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, key.data(), key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(text.data()),
                                text.size());
  crypto_auth_hmacsha256_final(&state, out.data());
  // The state is derived from the key, so it is wiped before the stack is reused.
  sodium_memzero(&state, sizeof state);
  return out;
}

}  // namespace

AddressSigner::AddressSigner(const std::vector<unsigned char>& key) : key_(key) {
  // A result of 1 means the library was already initialised, so only negative values are failures.
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  if (key_.size() < crypto_auth_hmacsha256_KEYBYTES)
    throw std::invalid_argument("the chart signing key is too short");
}

AddressSigner::~AddressSigner() {
  sodium_memzero(key_.data(), key_.size());
}

std::string AddressSigner::sign(const SignedFile& file) const {
  const auto m = mac(key_, signed_text(file));
  // The length includes a terminating NUL: 32 bytes give 43 characters plus one, and the resize
  // below cuts the string back to 43.
  std::string sig(sodium_base64_ENCODED_LEN(m.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                  '\0');
  sodium_bin2base64(sig.data(), sig.size(), m.data(), m.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  sig.resize(sig.find('\0'));
  return std::string(kChartFilePath) + file.chart_id + '.' + file.format +
         "?expires=" + std::to_string(file.expires) + "&sig=" + sig;
}

std::optional<SignedFile> AddressSigner::verify(std::string_view file_name,
                                                std::string_view expires,
                                                std::string_view signature,
                                                std::int64_t now_s) const {
  // Splitting at the last dot leaves earlier dots in the id, which chart_id_airport then judges.
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  SignedFile f{std::string(file_name.substr(0, dot)), std::string(file_name.substr(dot + 1)), 0};
  if (f.format != "png" && f.format != "pdf") return std::nullopt;
  if (!chart_id_airport(f.chart_id)) return std::nullopt;
  if (expires.empty() || expires.size() > kMaxExpiryDigits) return std::nullopt;
  const auto [end, ec] =
      std::from_chars(expires.data(), expires.data() + expires.size(), f.expires);
  // The number must fill the whole value: "17x" stops early and is refused, and "-5" parses but is
  // not positive.
  if (ec != std::errc() || end != expires.data() + expires.size() || f.expires <= 0)
    return std::nullopt;
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> given{};
  std::size_t len = 0;
  // A longer signature does not fit the buffer and fails to decode; a shorter one decodes but is
  // caught by the length check.
  if (sodium_base642bin(given.data(), given.size(), signature.data(), signature.size(), nullptr,
                        &len, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      len != given.size())
    return std::nullopt;
  const auto want = mac(key_, signed_text(f));
  // Constant time: how much of a forged signature matches says nothing.
  if (sodium_memcmp(given.data(), want.data(), want.size()) != 0) return std::nullopt;
  // The expiry second itself is too late: an address expiring at 1000 works at 999 and not at
  // 1000.
  if (f.expires <= now_s) return std::nullopt;
  return f;
}

}  // namespace crewdesk::charts
