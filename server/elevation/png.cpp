/*
 * Builds a PNG in memory: the pixel rows, each led by a filter byte, are compressed with zlib into
 * a single data chunk, which goes between the header and end chunks behind the file signature.
 * Every chunk passes through one helper that adds its length and checksum.
 */
#include "elevation/png.hpp"

#include <zlib.h>

#include <stdexcept>

namespace crewdesk::elevation {
namespace {

// PNG integers are big-endian, so the highest byte goes first.
void put32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// The length counts the data alone, while the checksum covers the type and the data.
void chunk(std::string& out, const char type[5], const std::string& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                         static_cast<uInt>(out.size() - start));
  put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

// The caller must supply width * height * 3 bytes; the size is not checked here.
std::string encode_png_rgb(const std::vector<std::uint8_t>& rgb, int width, int height) {
  std::string raw;
  raw.reserve(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<std::size_t>(y) * width * 3,
               static_cast<std::size_t>(width) * 3);
  }
  // The worst-case size; compress2 replaces it with the real one, to which the buffer is then cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                6) != Z_OK)
    throw std::runtime_error("PNG compression failed");
  packed.resize(size);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put32(ihdr, static_cast<std::uint32_t>(width));
  put32(ihdr, static_cast<std::uint32_t>(height));
  // The explicit length is needed because the zero bytes would end a plain C string.
  ihdr +=
      std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  return out;
}

}  // namespace crewdesk::elevation
