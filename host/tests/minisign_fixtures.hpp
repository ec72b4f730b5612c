// Minisign keys and signatures made at test time with libsodium, in minisign's file formats.
#pragma once

#include <sodium.h>

#include <array>
#include <cstring>
#include <string>

#include "core/update/minisign.hpp"

namespace crewdesk::host::testing {

// Raw key bytes plus the 8-byte id that both files carry. The id is stored apart from the key, so
// a test can give two different keys the same id.
struct TestKeyPair {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
};

inline TestKeyPair create_key_pair() {
  // sodium_init returns 1 when it has already run, so only a negative value is a failure and
  // repeated calls are fine.
  if (sodium_init() < 0) std::abort();
  TestKeyPair pair;
  crypto_sign_keypair(pair.public_key.data(), pair.secret_key.data());
  randombytes_buf(pair.key_id.data(), pair.key_id.size());
  return pair;
}

// Takes an explicit length because the binary data may contain zero bytes.
inline std::string bytes_of(const unsigned char* data, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(data), n);
}

/// The text of the key pair's minisign public-key file.
inline std::string public_key_file(const TestKeyPair& pair) {
  // The blob is 2 bytes of algorithm, 8 of key id and 32 of key, 42 in all.
  const std::string blob =
      "Ed" + bytes_of(pair.key_id.data(), 8) + bytes_of(pair.public_key.data(), 32);
  return "untrusted comment: minisign public key " + key_id_hex(pair.key_id) + "\n" +
         base64_encode(blob) + "\n";
}

/// The text of a .minisig file for `message`.
inline std::string sign(
    const TestKeyPair& pair, const std::string& message, bool prehashed = true,
    const std::string& trusted_comment = "timestamp:1761350400\tfile:crewdesk\thashed") {
  unsigned char signature[crypto_sign_BYTES];
  // The prehashed form signs a 64-byte BLAKE2b digest, the legacy form the message itself.
  if (prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       nullptr, 0);
    crypto_sign_detached(signature, nullptr, digest, sizeof digest, pair.secret_key.data());
  } else {
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), pair.secret_key.data());
  }
  // The second signature covers the first one followed by the trusted comment, so neither can be
  // changed or exchanged alone.
  const std::string global_message = bytes_of(signature, sizeof signature) + trusted_comment;
  unsigned char global[crypto_sign_BYTES];
  crypto_sign_detached(global, nullptr,
                       reinterpret_cast<const unsigned char*>(global_message.data()),
                       global_message.size(), pair.secret_key.data());
  // The tag must match the branch taken above: "ED" for prehashed, "Ed" for legacy. The blob has 2
  // + 8 + 64 = 74 bytes.
  const std::string blob = std::string(prehashed ? "ED" : "Ed") + bytes_of(pair.key_id.data(), 8) +
                           bytes_of(signature, sizeof signature);
  return "untrusted comment: signature from minisign secret key\n" + base64_encode(blob) +
         "\ntrusted comment: " + trusted_comment + "\n" +
         base64_encode(bytes_of(global, sizeof global)) + "\n";
}

}  // namespace crewdesk::host::testing
