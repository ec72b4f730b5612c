/*
 * Writes features into the protobuf form of a vector tile. A GeometryEncoder first turns the
 * integer points of one feature into command words. MvtLayer::add then replaces keys and values by
 * table indexes and appends the finished feature to a byte buffer. MvtLayer::message puts that
 * buffer together with the tables, so it covers only what was added before the call, and
 * encode_tile joins the layer messages.
 */
#include "map/tiles/mvt.hpp"

#include <protozero/pbf_writer.hpp>

namespace crewdesk::tiles {
namespace {

// Field numbers of vector_tile.proto (version 2.1).
constexpr protozero::pbf_tag_type kTileLayers = 3;
constexpr protozero::pbf_tag_type kLayerVersion = 15, kLayerName = 1, kLayerFeatures = 2,
                                  kLayerKeys = 3, kLayerValues = 4, kLayerExtent = 5;
constexpr protozero::pbf_tag_type kFeatureId = 1, kFeatureTags = 2, kFeatureType = 3,
                                  kFeatureGeometry = 4;
constexpr protozero::pbf_tag_type kValueString = 1, kValueDouble = 3, kValueInt = 4, kValueBool = 7;
constexpr std::uint32_t kLayerFormatVersion = 2;

constexpr std::uint32_t kMoveTo = 1, kLineTo = 2, kClosePath = 7;

// The low three bits hold the command and the rest its repeat count: one MoveTo is 1 | 1 << 3 = 9,
// three LineTo are 2 | 3 << 3 = 26.
std::uint32_t command(std::uint32_t id, std::uint32_t count) {
  return (id & 0x7) | (count << 3);
}
// Folds the sign into the lowest bit so that small negative steps stay short as varints: 0, -1, 1,
// -2 become 0, 1, 2, 3.
std::uint32_t zigzag(std::int32_t v) {
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}

}  // namespace

// Coordinates are written as steps from the cursor, which carries on from one part to the next. An
// encoder therefore serves a single feature; reusing it would keep the old commands and position.
void GeometryEncoder::move(const TilePoint& p) {
  commands_.push_back(zigzag(p.x - cursor_.x));
  commands_.push_back(zigzag(p.y - cursor_.y));
  cursor_ = p;
}

void GeometryEncoder::points(const std::vector<TilePoint>& pts) {
  // Returning before a command is written keeps the stream empty, which MvtLayer::add takes as
  // nothing to draw.
  if (pts.empty()) return;
  commands_.push_back(command(kMoveTo, static_cast<std::uint32_t>(pts.size())));
  for (const auto& p : pts) move(p);
}

void GeometryEncoder::line(const std::vector<TilePoint>& pts) {
  if (pts.size() < 2) return;
  commands_.push_back(command(kMoveTo, 1));
  move(pts[0]);
  commands_.push_back(command(kLineTo, static_cast<std::uint32_t>(pts.size() - 1)));
  for (std::size_t i = 1; i < pts.size(); ++i) move(pts[i]);
}

void GeometryEncoder::ring(const std::vector<TilePoint>& pts) {
  if (pts.size() < 3) return;
  commands_.push_back(command(kMoveTo, 1));
  move(pts[0]);
  commands_.push_back(command(kLineTo, static_cast<std::uint32_t>(pts.size() - 1)));
  for (std::size_t i = 1; i < pts.size(); ++i) move(pts[i]);
  // ClosePath has no coordinates and leaves the cursor on the last point, so a following ring is
  // measured from there and not from this ring's start.
  commands_.push_back(command(kClosePath, 1));
}

std::uint32_t MvtLayer::key_index(const char* key) {
  auto it = key_ids_.find(std::string_view(key));
  if (it != key_ids_.end()) return it->second;
  // The index is the key's position in `keys_`, so the list and the map must grow together and the
  // list must never be reordered.
  const auto id = static_cast<std::uint32_t>(keys_.size());
  keys_.emplace_back(key);
  key_ids_.emplace(key, id);
  return id;
}

std::uint32_t MvtLayer::value_index(const PropertyValue& v) {
  // Values of different types stay apart even when they look equal: the integer 1 and the double
  // 1.0 get separate entries.
  auto it = value_ids_.find(v);
  if (it != value_ids_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(values_.size());
  values_.push_back(v);
  value_ids_.emplace(v, id);
  return id;
}

void MvtLayer::add(GeomType type, const GeometryEncoder& geometry,
                   const std::vector<Property>& props, std::uint64_t id) {
  if (geometry.empty()) return;
  std::vector<std::uint32_t> tags;
  tags.reserve(props.size() * 2);
  for (const auto& p : props) {
    // An empty string drops the whole property before its key is entered, so tags stay in key and
    // value pairs.
    if (const auto* s = std::get_if<std::string>(&p.value); s && s->empty()) continue;
    tags.push_back(key_index(p.key));
    tags.push_back(value_index(p.value));
  }
  std::string buf;
  {
    protozero::pbf_writer f{buf};
    // An id of 0 means that the feature has none.
    if (id != 0) f.add_uint64(kFeatureId, id);
    if (!tags.empty()) f.add_packed_uint32(kFeatureTags, tags.begin(), tags.end());
    f.add_enum(kFeatureType, static_cast<std::int32_t>(type));
    f.add_packed_uint32(kFeatureGeometry, geometry.commands().begin(), geometry.commands().end());
  }
  protozero::pbf_writer layer{features_};
  layer.add_message(kLayerFeatures, buf);
  ++count_;
}

std::string MvtLayer::message() const {
  std::string out;
  protozero::pbf_writer w{out};
  w.add_uint32(kLayerVersion, kLayerFormatVersion);
  w.add_string(kLayerName, name_);
  // The buffered features already carry their field tags and lengths, so their bytes are appended
  // as they are.
  out.append(features_);
  for (const auto& k : keys_) w.add_string(kLayerKeys, k);
  for (const auto& v : values_) {
    std::string vb;
    protozero::pbf_writer vw{vb};
    if (const auto* s = std::get_if<std::string>(&v))
      vw.add_string(kValueString, *s);
    else if (const auto* d = std::get_if<double>(&v))
      vw.add_double(kValueDouble, *d);
    else if (const auto* i = std::get_if<std::int64_t>(&v))
      vw.add_int64(kValueInt, *i);
    else
      vw.add_bool(kValueBool, std::get<bool>(v));
    w.add_message(kLayerValues, vb);
  }
  w.add_uint32(kLayerExtent, extent_);
  return out;
}

std::string encode_tile(const std::vector<MvtLayer>& layers) {
  std::string out;
  protozero::pbf_writer tile{out};
  for (const auto& l : layers)
    if (l.size() > 0) tile.add_message(kTileLayers, l.message());
  return out;
}

}  // namespace crewdesk::tiles
