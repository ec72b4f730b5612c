// ATC sector outlines from the common FIR boundary text format (FIRBoundaries.dat: a header
// line "ICAO|IsOceanic|IsExtension|PointCount|MinLat|MinLon|MaxLat|MaxLon|CenterLat|CenterLon"
// followed by PointCount "lat|lon" lines) or a GeoJSON feature collection, with the FIR names
// of a VATSpy.dat when one is given.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "store/map_store.hpp"

namespace crewdesk::atc {

/// Most sectors and points accepted from one file.
inline constexpr std::size_t kMaxSectors = 20000;
inline constexpr std::size_t kMaxPointsPerSector = 200000;

/// What an import read.
struct SectorImport {
  std::vector<store::SectorRow> rows;  ///< by icao
  store::SectorInfo info;
};

/// Reads `boundaries` (.dat or .geojson/.json) and, optionally, `names` (VATSpy.dat). Each
/// outline becomes a record whose `icao` is the callsign of the position that controls it:
/// the FIR's callsign prefix (from the names file) or its identifier, then "_FSS" for an
/// oceanic FIR or "_CTR"; identifiers that already hold "_" are kept. Throws
/// std::runtime_error naming the file and line of the first problem.
SectorImport read_sectors(const std::filesystem::path& boundaries,
                          const std::filesystem::path& names, const std::string& imported_at);

}  // namespace crewdesk::atc
