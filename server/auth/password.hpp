// Password hashing with Argon2id (libsodium's crypto_pwhash_str).
#pragma once

#include <semaphore>
#include <string>
#include <string_view>

#include "core/settings.hpp"

namespace crewdesk::auth {

/// Hashes and verifies passwords at one cost, with a bound on concurrent hashing.
class PasswordHasher {
 public:
  explicit PasswordHasher(const PasswordCost& cost);

  /// The encoded Argon2id hash of `password`.
  std::string hash(std::string_view password);
  /// True when `password` matches `stored`. An empty `stored` (no such account) is
  /// checked against a dummy hash so that the answer takes the same time.
  bool verify(std::string_view stored, std::string_view password);
  /// True when `stored` was made with other settings than the current ones.
  bool needs_rehash(std::string_view stored) const;

 private:
  unsigned long long opslimit_;
  std::size_t memlimit_;
  std::counting_semaphore<PasswordCost::kMaxConcurrentLimit> slots_;
  std::string dummy_;
};

}  // namespace crewdesk::auth
