// SHA-256 (FIPS 180-4).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace crewdesk::sealing {

/// An incremental SHA-256.
class Sha256 {
 public:
  Sha256();
  /// Adds bytes.
  void update(std::span<const std::uint8_t> data);
  /// Adds the bytes of a text.
  void update(std::string_view text);
  /// The digest; the object must not be updated afterwards.
  std::array<std::uint8_t, 32> finish();

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> h_{};
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};

/// The digest of `text` as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view text);

}  // namespace crewdesk::sealing
