#include "search/ngram_index.hpp"

#include <algorithm>

namespace crewdesk::search {

void NgramIndex::add(std::uint32_t doc, std::string_view text) {
  for (size_t i = 0; i + 3 <= text.size(); ++i) {
    pairs_.push_back((static_cast<std::uint64_t>(key(text, i)) << 32) | doc);
  }
}

void NgramIndex::finish() {
  std::sort(pairs_.begin(), pairs_.end());
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
  keys_.clear();
  offsets_.clear();
  docs_.clear();
  docs_.reserve(pairs_.size());
  for (const std::uint64_t p : pairs_) {
    const auto k = static_cast<std::uint32_t>(p >> 32);
    if (keys_.empty() || keys_.back() != k) {
      keys_.push_back(k);
      offsets_.push_back(static_cast<std::uint32_t>(docs_.size()));
    }
    docs_.push_back(static_cast<std::uint32_t>(p & 0xffffffffu));
  }
  offsets_.push_back(static_cast<std::uint32_t>(docs_.size()));
  pairs_.clear();
  pairs_.shrink_to_fit();
}

std::vector<std::uint32_t> NgramIndex::candidates(std::string_view q) const {
  struct List {
    const std::uint32_t* begin;
    const std::uint32_t* end;
  };
  std::vector<List> lists;
  for (size_t i = 0; i + 3 <= q.size(); ++i) {
    const std::uint32_t k = key(q, i);
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), k);
    if (it == keys_.end() || *it != k) return {};
    const size_t idx = static_cast<size_t>(it - keys_.begin());
    lists.push_back({docs_.data() + offsets_[idx], docs_.data() + offsets_[idx + 1]});
  }
  if (lists.empty()) return {};
  std::sort(lists.begin(), lists.end(),
            [](const List& a, const List& b) { return a.end - a.begin < b.end - b.begin; });
  std::vector<std::uint32_t> out(lists[0].begin, lists[0].end);
  for (size_t l = 1; l < lists.size() && !out.empty(); ++l) {
    std::vector<std::uint32_t> next;
    next.reserve(out.size());
    const std::uint32_t* p = lists[l].begin;
    for (const std::uint32_t d : out) {
      p = std::lower_bound(p, lists[l].end, d);
      if (p == lists[l].end) break;
      if (*p == d) next.push_back(d);
    }
    out.swap(next);
  }
  return out;
}

}  // namespace crewdesk::search
