// gzip for compressible answers, and what a client's Accept-Encoding allows.
#pragma once

#include <string>
#include <string_view>

namespace crewdesk::http {

/// `bytes` as a gzip member (zlib, its fastest level).
std::string gzip(std::string_view bytes);

/// True when an Accept-Encoding value accepts gzip: "gzip", "x-gzip" or "*" without q=0, and
/// gzip not refused by name.
bool accepts_gzip(std::string_view accept_encoding);

}  // namespace crewdesk::http
