// Opening the sealed credential record of a sign-in: every field is checked, and the
// result says only whether the record holds together (never why not, to the client).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "crewdesk/sealing/sealing.h"

namespace crewdesk::auth {

/// The record's fields as posted.
struct SealedRecord {
  std::string username;
  std::string key_pair_id;
  std::string key;
  std::string offset;
  std::string certificate;
  std::string sign;
};

/// Why a record was refused (for tests and debugging only; clients see one answer).
enum class RecordProblem {
  none,
  bad_key_pair_id,
  bad_key,
  bad_offset,
  stale_offset,
  bad_certificate,
  certificate_mismatch,
  bad_sign,
};

/// The outcome of opening a record.
struct OpenedRecord {
  RecordProblem problem = RecordProblem::none;
  /// Set when the key-pair id is well formed and `key` seals it: the id can be claimed.
  std::optional<std::string> key_pair_id;
  std::int64_t time_ms = 0;
  std::string password;  // when problem == none
  bool ok() const { return problem == RecordProblem::none; }
};

/// Length of the key-pair id and of the certificate's random text.
inline constexpr std::size_t kKeyPairIdLength = 24;
inline constexpr std::size_t kCertificateRandomLength = 16;

/// Checks, in order: the key-pair id (24 of A-Z a-z 0-9); `key` opens to it; `offset`
/// opens to a decimal time within `skew` of `now_ms`; the certificate opens to a JSON
/// object whose `time` equals that time, `k` equals `key`, `kid` equals the key-pair id,
/// `au` is a text and `random` 16 of A-Z a-z 0-9; `sign` is the hex SHA-256 of `au`.
OpenedRecord open_record(const SealedRecord& record, const sealing::Sealer& sealer,
                         std::int64_t now_ms, std::chrono::milliseconds skew);

/// A random text of `n` characters from A-Z a-z 0-9 (byte modulo 62, as the client does).
std::string random_alnum(std::size_t n);

}  // namespace crewdesk::auth
