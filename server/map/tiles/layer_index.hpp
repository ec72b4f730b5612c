// The features of one tile layer with a spatial index per minimum zoom, so that a tile at a
// low zoom never visits the features that only appear further in.
#pragma once

#include <map>
#include <vector>

#include "map/tiles/feature.hpp"
#include "map/tiles/rtree.hpp"

namespace crewdesk::tiles {

/// An immutable set of features, searchable by box and zoom.
class LayerIndex {
 public:
  LayerIndex() = default;
  /// Takes the features (their boxes must be set) and indexes them.
  explicit LayerIndex(std::vector<Feature> features);

  /// Appends the features shown at `zoom` whose boxes meet `box`.
  void query(int zoom, const Box& box, std::vector<const Feature*>& out) const;
  std::size_t size() const { return features_.size(); }
  const std::vector<Feature>& features() const { return features_; }

 private:
  struct Bucket {
    int min_zoom;
    std::vector<std::uint32_t> items;
    PackedRTree tree;
  };
  std::vector<Feature> features_;
  std::vector<Bucket> buckets_;  ///< by ascending minimum zoom
};

}  // namespace crewdesk::tiles
