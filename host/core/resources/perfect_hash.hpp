// Hash-and-displace perfect hashing, shared by the table generator and the run-time lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// tools/resgen places the keys and the host finds them with these functions, so both sides
// must compute exactly the same slots.
namespace crewdesk::host::phf {

/// Average number of keys per displacement bucket the generator aims for.
inline constexpr std::size_t kKeysPerBucket = 4;

/// The three 32-bit hashes that place one key.
struct KeyHashes {
  std::uint32_t bucket;
  std::uint32_t f1;
  std::uint32_t f2;
};

/// The displacement pair chosen for one bucket.
struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

constexpr std::uint64_t mix64(std::uint64_t h) noexcept {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}

/// A 64-bit hash of `key` under `seed`, word at a time (usable in constant expressions).
constexpr std::uint64_t hash64(std::string_view key, std::uint64_t seed) noexcept {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = mix64(seed ^ (key.size() * kMul));
  std::size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    std::uint64_t w = 0;
    for (std::size_t b = 0; b < 8; ++b) {
      w |= std::uint64_t(static_cast<unsigned char>(key[i + b])) << (8 * b);
    }
    h = (h ^ mix64(w)) * kMul;
    h = (h << 29) | (h >> 35);
  }
  std::uint64_t tail = 0;
  for (std::size_t b = 0; i + b < key.size(); ++b) {
    tail |= std::uint64_t(static_cast<unsigned char>(key[i + b])) << (8 * b);
  }
  return mix64(h ^ mix64(tail ^ 0x5851F42D4C957F2Dull));
}

constexpr KeyHashes key_hashes(std::string_view key, std::uint64_t seed) noexcept {
  const std::uint64_t h = hash64(key, seed);
  const std::uint64_t h2 = mix64(h ^ 0xD6E8FEB86659FD93ull);
  return {static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(h >> 32),
          static_cast<std::uint32_t>(h2 >> 32)};
}

/// Maps a 32-bit hash onto [0, n) with a multiply and a shift instead of a division.
constexpr std::uint32_t reduce(std::uint32_t hash, std::uint32_t n) noexcept {
  return static_cast<std::uint32_t>((std::uint64_t(hash) * n) >> 32);
}

/// The bucket of a key among `buckets` displacement buckets.
constexpr std::uint32_t bucket_of(const KeyHashes& h, std::uint32_t buckets) noexcept {
  return reduce(h.bucket, buckets);
}

/// The slot of a key in a table of `slots` entries, given its bucket's displacement.
constexpr std::uint32_t slot_of(const KeyHashes& h, Displacement d, std::uint32_t slots) noexcept {
  // Unsigned 32-bit arithmetic wraps on purpose; the generator relies on the same wrap. The
  // modulo (not reduce()) lets each step of d2 move a key to the next slot.
  return (h.f1 + d.d1 * h.f2 + d.d2) % slots;
}

}  // namespace crewdesk::host::phf
