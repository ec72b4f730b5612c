// The built-in resource table: Brotli-compressed files keyed by absolute path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/resources/perfect_hash.hpp"

namespace crewdesk::host {

/// One built-in resource: its absolute path key ("/index.html") and its Brotli-compressed bytes.
struct ResourceEntry {
  std::string_view key;
  std::string_view compressed;
  std::size_t size;  ///< length of the decompressed bytes
};

/// Read-only access to a set of resources keyed by absolute path.
class ResourceTable {
 public:
  virtual ~ResourceTable() = default;
  /// The entry whose key is exactly `key`, or nullptr.
  virtual const ResourceEntry* find(std::string_view key) const noexcept = 0;
  /// Every entry, in no particular order.
  virtual std::span<const ResourceEntry> entries() const noexcept = 0;
};

/// The compile-time perfect-hash table the generator emits: one hash, one key compare.
class PerfectHashTable final : public ResourceTable {
 public:
  constexpr PerfectHashTable(std::span<const ResourceEntry> slots,
                             std::span<const phf::Displacement> displacements,
                             std::uint64_t seed) noexcept
      : slots_(slots), displacements_(displacements), seed_(seed) {}

  const ResourceEntry* find(std::string_view key) const noexcept override {
    if (slots_.empty() || displacements_.empty()) return nullptr;
    const phf::KeyHashes h = phf::key_hashes(key, seed_);
    const phf::Displacement d =
        displacements_[phf::bucket_of(h, static_cast<std::uint32_t>(displacements_.size()))];
    const ResourceEntry& entry =
        slots_[phf::slot_of(h, d, static_cast<std::uint32_t>(slots_.size()))];
    return entry.key == key ? &entry : nullptr;
  }

  std::span<const ResourceEntry> entries() const noexcept override { return slots_; }

 private:
  std::span<const ResourceEntry> slots_;
  std::span<const phf::Displacement> displacements_;
  std::uint64_t seed_;
};

}  // namespace crewdesk::host
