/*
 * Groups features by minimum zoom and builds one box tree per group, so a query searches only the
 * groups its zoom has reached.
 */
#include "map/tiles/layer_index.hpp"

namespace crewdesk::tiles {

LayerIndex::LayerIndex(std::vector<Feature> features) : features_(std::move(features)) {
  std::map<int, std::vector<std::uint32_t>> by_zoom;
  for (std::uint32_t i = 0; i < features_.size(); ++i) by_zoom[features_[i].min_zoom].push_back(i);
  for (auto& [zoom, items] : by_zoom) {
    std::vector<Box> boxes;
    boxes.reserve(items.size());
    for (auto i : items) boxes.push_back(features_[i].bbox);
    buckets_.push_back(Bucket{zoom, std::move(items), PackedRTree(boxes)});
  }
}

// The pointers handed out refer into `features_`, so they must not outlive it.
void LayerIndex::query(int zoom, const Box& box, std::vector<const Feature*>& out) const {
  for (const auto& b : buckets_) {
    // Buckets were filled from an ordered map, so the later ones start at higher zooms still.
    if (b.min_zoom > zoom) break;
    b.tree.search(box, [&](std::uint32_t i) {
      const Feature& f = features_[b.items[i]];
      if (f.max_zoom >= zoom) out.push_back(&f);
    });
  }
}

}  // namespace crewdesk::tiles
