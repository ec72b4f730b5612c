// Chart ids: opaque, URL-safe and stable for the same data, so that a pinned chart or a signed
// file address made before a restart still names the same chart. The airport leads the id, so
// that an id is resolved by building that one airport's chart list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crewdesk::charts {

/// Characters of the hash part of an id.
inline constexpr std::size_t kChartIdHashChars = 20;

/// The id of a chart: the airport (lower case), a hyphen and a truncated SHA-256, in base32,
/// of the airport, the kind ("APT", "SID", ...), the identifier within the kind and the
/// revision of the data it is made from.
std::string make_chart_id(std::string_view airport_icao, std::string_view kind,
                          std::string_view identifier, std::string_view revision);

/// The airport (upper case) of a well-formed chart id; nullopt for anything else, so that no
/// other text reaches a lookup or a file name.
std::optional<std::string> chart_id_airport(std::string_view chart_id);

/// Lower-case hex of the SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

}  // namespace crewdesk::charts
