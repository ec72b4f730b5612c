/*
 * Opens the sealed fields of a sign-in record and yields the password only if they all agree with
 * each other. The steps run from the key-pair id through the key, the time and the certificate to
 * the signature, and the first failure ends the work with its problem. Each later step relies on
 * values that the earlier ones have established.
 */
#include "auth/pre_auth.hpp"

#include <sodium.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "auth/session_tokens.hpp"
#include "core/strict_json.hpp"
#include "crewdesk/sealing/sha256.h"

namespace crewdesk::auth {
namespace {

constexpr std::string_view kAlnum =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool is_alnum_text(std::string_view s, std::size_t n) {
  return s.size() == n && s.find_first_not_of(kAlnum) == std::string_view::npos;
}

std::optional<std::int64_t> parse_ms(std::string_view s) {
  // Sixteen digits at most stay far below the 64-bit limit of about 9.2e18, so the conversion
  // cannot overflow. Signs and spaces are refused as well.
  if (s.empty() || s.size() > 16 || s.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string random_alnum(std::size_t n) {
  std::string out(n, 'A');
  for (auto& c : out) {
    unsigned char b;
    randombytes_buf(&b, 1);
    // 62 is the length of kAlnum, so the index stays in range: byte 200 gives 200 - 186 = 14, the
    // letter O.
    c = kAlnum[b % 62];
  }
  return out;
}

OpenedRecord open_record(const SealedRecord& r, const sealing::Sealer& sealer, std::int64_t now_ms,
                         std::chrono::milliseconds skew) {
  OpenedRecord out;
  if (!is_alnum_text(r.key_pair_id, kKeyPairIdLength)) {
    out.problem = RecordProblem::bad_key_pair_id;
    return out;
  }
  auto key = sealer.decrypt_data(r.key);
  if (!key.ok || !constant_time_equal(key.text, r.key_pair_id)) {
    out.problem = RecordProblem::bad_key;
    return out;
  }
  // Set before the remaining checks, so a record refused further on still hands its id to the
  // caller.
  out.key_pair_id = r.key_pair_id;

  auto offset = sealer.decrypt_data(r.offset);
  auto time_ms = offset.ok ? parse_ms(offset.text) : std::nullopt;
  if (!time_ms) {
    out.problem = RecordProblem::bad_offset;
    return out;
  }
  out.time_ms = *time_ms;
  // Taking the smaller from the larger treats clocks that run ahead and behind alike. With a skew
  // of 60000 and now at 1000000, a time of 940000 passes and 939999 is stale.
  auto diff = *time_ms > now_ms ? *time_ms - now_ms : now_ms - *time_ms;
  if (diff > skew.count()) {
    out.problem = RecordProblem::stale_offset;
    return out;
  }

  auto cert_text = sealer.decrypt_data(r.certificate);
  // A member named twice (two passwords, two key ids) is no certificate of one sign-in.
  auto parsed = cert_text.ok ? parse_strict_json(cert_text.text) : StrictJson{};
  const auto& cert = parsed.value;
  if (!parsed.ok() || !cert.is_object()) {
    out.problem = RecordProblem::bad_certificate;
    return out;
  }
  auto time = cert.find("time"), au = cert.find("au"), k = cert.find("k"), kid = cert.find("kid"),
       random = cert.find("random");
  // Types are tested here because the typed reads below would throw on a member of another kind.
  bool shaped = time != cert.end() && time->is_number_integer() && au != cert.end() &&
                au->is_string() && k != cert.end() && k->is_string() && kid != cert.end() &&
                kid->is_string() && random != cert.end() && random->is_string() &&
                is_alnum_text(random->get_ref<const std::string&>(), kCertificateRandomLength);
  if (!shaped) {
    out.problem = RecordProblem::bad_certificate;
    return out;
  }
  // Ties the certificate to this very record: `k` is compared with the sealed key text as posted,
  // not with what it opens to. A certificate taken from another record therefore does not fit.
  if (time->get<std::int64_t>() != *time_ms || k->get_ref<const std::string&>() != r.key ||
      kid->get_ref<const std::string&>() != r.key_pair_id) {
    out.problem = RecordProblem::certificate_mismatch;
    return out;
  }
  const auto& password = au->get_ref<const std::string&>();
  if (!constant_time_equal(sealing::sha256_hex(password), r.sign)) {
    out.problem = RecordProblem::bad_sign;
    return out;
  }
  // Filled in only after the last check, so a refused record carries no password.
  out.password = password;
  return out;
}

}  // namespace crewdesk::auth
