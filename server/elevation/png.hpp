// A minimal PNG encoder (8-bit RGB, no interlace) over zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crewdesk::elevation {

/// Encodes `rgb` (width x height x 3 bytes, rows top to bottom) as a PNG file.
std::string encode_png_rgb(const std::vector<std::uint8_t>& rgb, int width, int height);

}  // namespace crewdesk::elevation
