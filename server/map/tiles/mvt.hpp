// Mapbox Vector Tile 2.1 encoding with protozero: layers with shared key and value tables
// and features with command-encoded integer geometry.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "map/tiles/feature.hpp"

namespace crewdesk::tiles {

/// A point in tile coordinates (0..extent, y down).
struct TilePoint {
  std::int32_t x = 0, y = 0;
  friend bool operator==(const TilePoint&, const TilePoint&) = default;
};

/// Builds the command stream of one feature's geometry.
class GeometryEncoder {
 public:
  /// MoveTo for each point (a multi-point).
  void points(const std::vector<TilePoint>& pts);
  /// MoveTo the first point, LineTo the rest (at least two points).
  void line(const std::vector<TilePoint>& pts);
  /// A ring without its closing point: MoveTo, LineTo, ClosePath (at least three points).
  void ring(const std::vector<TilePoint>& pts);
  const std::vector<std::uint32_t>& commands() const { return commands_; }
  bool empty() const { return commands_.empty(); }

 private:
  void move(const TilePoint& p);
  std::vector<std::uint32_t> commands_;
  TilePoint cursor_{};
};

/// One layer being written: its features and the key and value tables they share.
class MvtLayer {
 public:
  explicit MvtLayer(std::string name, std::uint32_t extent = 4096)
      : name_(std::move(name)), extent_(extent) {}

  /// Adds a feature with already encoded geometry.
  void add(GeomType type, const GeometryEncoder& geometry, const std::vector<Property>& props,
           std::uint64_t id = 0);
  std::size_t size() const { return count_; }
  const std::string& name() const { return name_; }
  /// The layer message (without the tile's field tag).
  std::string message() const;

 private:
  std::uint32_t key_index(const char* key);
  std::uint32_t value_index(const PropertyValue& v);

  std::string name_;
  std::uint32_t extent_;
  std::size_t count_ = 0;
  std::string features_;  ///< the encoded feature fields, in order
  std::vector<std::string> keys_;
  std::map<std::string, std::uint32_t, std::less<>> key_ids_;
  std::vector<PropertyValue> values_;
  std::map<PropertyValue, std::uint32_t> value_ids_;
};

/// Joins layers into a tile; empty layers are left out.
std::string encode_tile(const std::vector<MvtLayer>& layers);

}  // namespace crewdesk::tiles
