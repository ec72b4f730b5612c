// An inverted index of three-byte substrings: finds the documents that may contain a text of
// three or more bytes without scanning them all.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace crewdesk::search {

/// Trigram postings over documents numbered 0..n-1.
class NgramIndex {
 public:
  /// Adds the trigrams of `text` (already normalised) to document `doc`; documents are added in
  /// increasing order.
  void add(std::uint32_t doc, std::string_view text);
  /// Sorts the postings; call once after the last `add`.
  void finish();
  /// The documents that contain every trigram of `q` (a superset of those containing `q`),
  /// ascending. `q` must have at least three bytes.
  std::vector<std::uint32_t> candidates(std::string_view q) const;

 private:
  static std::uint32_t key(std::string_view s, size_t i) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 1])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 2]));
  }

  std::vector<std::uint64_t> pairs_;  // (key << 32 | doc) while building
  std::vector<std::uint32_t> keys_;   // distinct keys, ascending
  std::vector<std::uint32_t>
      offsets_;  // postings of keys_[i] are docs_[offsets_[i] .. offsets_[i+1])
  std::vector<std::uint32_t> docs_;
};

}  // namespace crewdesk::search
