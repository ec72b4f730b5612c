// Signed distance fields from coverage bitmaps, with the exact Euclidean distance transform
// of Felzenszwalb and Huttenlocher (squared distances, one dimension at a time).
#pragma once

#include <cstdint>
#include <vector>

namespace crewdesk::glyphs {

/// Squared Euclidean distance transform in place: `grid` holds 0 at feature cells and a large
/// value elsewhere; afterwards each cell holds the squared distance to the nearest feature.
void squared_distance_transform(std::vector<double>& grid, int width, int height);

/// Parameters of the glyph distance field (MapLibre's glyph format).
struct SdfParams {
  int buffer = 3;        ///< pixels added on each side
  double radius = 8;     ///< distance (pixels) spread over the value range
  double cutoff = 0.25;  ///< where the edge sits in the range: value 255 * (1 - cutoff) = 192
};

/// The distance field of an 8-bit coverage bitmap (`width` by `height`), grown by the buffer:
/// (width + 2 buffer) by (height + 2 buffer) bytes, 192 on the outline, higher inside.
std::vector<std::uint8_t> signed_distance_field(const std::uint8_t* coverage, int width, int height,
                                                int pitch, const SdfParams& params = {});

}  // namespace crewdesk::glyphs
