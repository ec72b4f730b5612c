// Brotli decoding of a built-in resource to exactly its recorded length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace crewdesk::host {

/// Decompresses a Brotli stream whose decompressed length is known to be `size` bytes.
Result<std::string> brotli_decompress(std::string_view compressed, std::size_t size);

}  // namespace crewdesk::host
