// The stored form of a base-map feature's geometry: type, parts and points in world units.
#pragma once

#include <string>
#include <string_view>

#include "map/tiles/feature.hpp"

namespace crewdesk::basemap {

/// Packs the type and parts of `f` (little-endian: u8 type, u32 parts, per part u32 count and
/// the x, y doubles).
std::string encode_geometry(const tiles::Feature& f);
/// Unpacks into `f` (type, parts, box); false when the bytes are not a packed geometry.
bool decode_geometry(std::string_view bytes, tiles::Feature& f);

}  // namespace crewdesk::basemap
