// AES-256 (FIPS 197) and CBC mode (NIST SP 800-38A) with PKCS#7 padding, portable C++20.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace crewdesk::sealing {

/// One AES block.
using Block = std::array<std::uint8_t, 16>;

/// The AES-256 block cipher with an expanded key.
class Aes256 {
 public:
  explicit Aes256(std::span<const std::uint8_t, 32> key);
  ~Aes256();
  Aes256(const Aes256&) = default;
  Aes256& operator=(const Aes256&) = default;

  /// Encrypts one 16-byte block in place.
  void encrypt_block(std::uint8_t* block) const;
  /// Decrypts one 16-byte block in place.
  void decrypt_block(std::uint8_t* block) const;

 private:
  std::array<std::uint8_t, 240> round_keys_{};
};

/// CBC without padding; `data.size()` must be a multiple of 16.
std::vector<std::uint8_t> cbc_encrypt_raw(const Aes256& aes, const Block& iv,
                                          std::span<const std::uint8_t> data);
/// CBC without padding; `data.size()` must be a multiple of 16.
std::vector<std::uint8_t> cbc_decrypt_raw(const Aes256& aes, const Block& iv,
                                          std::span<const std::uint8_t> data);

/// CBC with PKCS#7 padding (1 to 16 bytes, always added).
std::vector<std::uint8_t> cbc_encrypt(const Aes256& aes, const Block& iv,
                                      std::span<const std::uint8_t> plain);
/// Reverses cbc_encrypt; nullopt when the length is not a positive multiple of 16 or the
/// padding is not valid PKCS#7.
std::optional<std::vector<std::uint8_t>> cbc_decrypt(const Aes256& aes, const Block& iv,
                                                     std::span<const std::uint8_t> cipher);

}  // namespace crewdesk::sealing
