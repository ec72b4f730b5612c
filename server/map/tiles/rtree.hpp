// A packed, static R-tree over boxes (sort-tile-recursive), built once and then only searched.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "map/tiles/geo.hpp"

namespace crewdesk::tiles {

/// Finds the items whose boxes intersect a query box.
class PackedRTree {
 public:
  /// Children per node.
  static constexpr std::size_t kNodeSize = 16;

  PackedRTree() = default;
  /// Indexes `boxes`; search reports positions in this vector.
  explicit PackedRTree(const std::vector<Box>& boxes) { build(boxes); }

  /// Calls `visit(item)` for every item whose box intersects `query`.
  template <class Visit>
  void search(const Box& query, Visit&& visit) const {
    if (levels_.empty()) return;
    // Each level holds the node boxes; node i of a level covers children i*kNodeSize.. of the level
    // below.
    struct Entry {
      std::size_t level, index;
    };
    std::vector<Entry> stack;
    const std::size_t top = levels_.size() - 1;
    for (std::size_t i = 0; i < levels_[top].size(); ++i) stack.push_back({top, i});
    while (!stack.empty()) {
      const Entry e = stack.back();
      stack.pop_back();
      if (!levels_[e.level][e.index].intersects(query)) continue;
      if (e.level == 0) {
        visit(order_[e.index]);
        continue;
      }
      const std::size_t first = e.index * kNodeSize;
      const std::size_t last = std::min(first + kNodeSize, levels_[e.level - 1].size());
      for (std::size_t c = first; c < last; ++c) stack.push_back({e.level - 1, c});
    }
  }

  std::size_t size() const { return order_.size(); }

 private:
  void build(const std::vector<Box>& boxes) {
    const std::size_t n = boxes.size();
    if (n == 0) return;
    order_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) order_[i] = i;
    // Sort-tile-recursive: vertical slices by x, then each slice by y.
    auto cx = [&](std::uint32_t i) { return boxes[i].min_x + boxes[i].max_x; };
    auto cy = [&](std::uint32_t i) { return boxes[i].min_y + boxes[i].max_y; };
    std::sort(order_.begin(), order_.end(), [&](auto a, auto b) { return cx(a) < cx(b); });
    const std::size_t leaves = (n + kNodeSize - 1) / kNodeSize;
    const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
    const std::size_t per_slice = slices * kNodeSize;
    for (std::size_t s = 0; s < n; s += per_slice)
      std::sort(order_.begin() + static_cast<std::ptrdiff_t>(s),
                order_.begin() + static_cast<std::ptrdiff_t>(std::min(n, s + per_slice)),
                [&](auto a, auto b) { return cy(a) < cy(b); });
    std::vector<Box> level(n);
    for (std::size_t i = 0; i < n; ++i) level[i] = boxes[order_[i]];
    levels_.push_back(std::move(level));
    while (levels_.back().size() > kNodeSize) {
      const auto& below = levels_.back();
      std::vector<Box> up((below.size() + kNodeSize - 1) / kNodeSize);
      for (std::size_t i = 0; i < below.size(); ++i) up[i / kNodeSize].expand(below[i]);
      levels_.push_back(std::move(up));
    }
  }

  std::vector<std::uint32_t> order_;
  std::vector<std::vector<Box>> levels_;
};

}  // namespace crewdesk::tiles
