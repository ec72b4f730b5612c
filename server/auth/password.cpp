/*
 * Hashes and checks passwords with Argon2id while a semaphore limits how many run at once. Both
 * hash and verify hold a slot for the costly call, so a caller blocks while all slots are taken.
 * The constructor also prepares a dummy hash, which verify uses when there is no stored one.
 */
#include "auth/password.hpp"

#include <sodium.h>

#include <new>
#include <stdexcept>

namespace crewdesk::auth {
namespace {

/// Holds one hashing slot for its lifetime.
class SlotGuard {
 public:
  explicit SlotGuard(std::counting_semaphore<PasswordCost::kMaxConcurrentLimit>& s) : s_(s) {
    // Blocks until a slot is free; the destructor returns it even when hashing throws.
    s_.acquire();
  }
  ~SlotGuard() { s_.release(); }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

 private:
  std::counting_semaphore<PasswordCost::kMaxConcurrentLimit>& s_;
};

}  // namespace

// The memory cost is given in KiB and kept in bytes: 65536 becomes 67108864. A concurrency of 0 is
// raised to 1, because with no slot the hash() call below would wait forever.
PasswordHasher::PasswordHasher(const PasswordCost& cost)
    : opslimit_(cost.opslimit),
      memlimit_(cost.memlimit_kib * 1024),
      slots_(static_cast<std::ptrdiff_t>(std::min(PasswordCost::kMaxConcurrentLimit,
                                                  std::max<std::size_t>(1, cost.max_concurrent)))) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  if (opslimit_ < crypto_pwhash_argon2id_OPSLIMIT_MIN ||
      memlimit_ < crypto_pwhash_argon2id_MEMLIMIT_MIN)
    throw std::invalid_argument("password hashing cost is below Argon2id's minimum");
  unsigned char random[32];
  randombytes_buf(random, sizeof random);
  // Comes last because hash() needs libsodium initialised and the costs checked. Using the same
  // costs makes the dummy as slow to check as a new hash.
  dummy_ = hash(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
}

std::string PasswordHasher::hash(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  SlotGuard slot(slots_);
  // Fails chiefly when the memory for the hash cannot be obtained, hence bad_alloc.
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), opslimit_, memlimit_,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::bad_alloc();
  return out;
}

bool PasswordHasher::verify(std::string_view stored, std::string_view password) {
  bool known = !stored.empty();
  std::string encoded(known ? stored : std::string_view(dummy_));
  SlotGuard slot(slots_);
  // The costs are read from the encoded hash, so hashes made with earlier settings still verify.
  bool match = crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
  return known && match;
}

bool PasswordHasher::needs_rehash(std::string_view stored) const {
  std::string encoded(stored);
  return crypto_pwhash_str_needs_rehash(encoded.c_str(), opslimit_, memlimit_) != 0;
}

}  // namespace crewdesk::auth
