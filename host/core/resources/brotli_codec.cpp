#include "core/resources/brotli_codec.hpp"

#include <brotli/decode.h>

#include <cstdint>

namespace crewdesk::host {

Result<std::string> brotli_decompress(std::string_view compressed, std::size_t size) {
  std::string out(size, '\0');
  std::size_t out_size = size;
  // One spare byte would let a longer stream than announced go unnoticed, so give exactly `size`.
  const BrotliDecoderResult r = BrotliDecoderDecompress(
      compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()), &out_size,
      reinterpret_cast<std::uint8_t*>(out.data()));
  if (r != BROTLI_DECODER_RESULT_SUCCESS)
    return fail("resource data is corrupt (Brotli decoding failed)");
  if (out_size != size) return fail("resource data is corrupt (unexpected decompressed length)");
  return out;
}

}  // namespace crewdesk::host
