// Full-resolution shorelines from GSHHG as Debian packages it (gmt-gshhg-full): GMT writes the
// shoreline segments of each one-degree bin (`gmt coast -M -W`), land on their left, and the
// import closes them along the bin's edges into land polygons with their lakes as holes and
// the islands in the lakes as land again. Stored beside the base map and used for land and
// water from zoom 8 on, with GSHHG's permanent rivers (`gmt coast -M -Ir`).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "map/basemap/topojson.hpp"
#include "store/map_store.hpp"

namespace crewdesk::sqlite {
class Pool;
}

namespace crewdesk::basemap {

/// The first zoom of a river of each class (1 to 4); later classes are left out.
inline constexpr int kRiverMinZoom[] = {8, 8, 8, 9, 10};
/// The first zoom that draws the full shoreline (Natural Earth below).
inline constexpr int kShorelineMinZoom = 8;
/// The revision of the shoreline conversion (an older one is not current).
inline constexpr std::string_view kShorelineRevision = "shoreline conversion 1";
/// Where Debian installs the GSHHG files.
inline constexpr const char* kDebianGshhgDir = "/usr/share/gmt-gshhg";
/// The command an operator runs to import the shoreline.
inline constexpr const char* kShorelineImportCommand =
    "crewdesk-server import shoreline [GSHHG_DIR]";

/// One shoreline or river segment of a bin as GMT writes it.
struct ShoreSegment {
  int bin = 0;  ///< GMT's bin number: rows of 360 one-degree bins from the north
  /// Shoreline: 1 land, 2 lake, 3 island in a lake, 4 pond. River: its class (1 and 2 major
  /// rivers, 3 other rivers, 4 minor ones).
  int level = 0;
  bool river = false;
  std::vector<Position> points;
};

/// Reads GMT's multisegment text ("> Shore Bin # N, Level L" or "> River Bin # N, Level L"
/// headers, "lon lat" rows) and
/// hands over each segment; throws naming the line when a row is not two numbers.
void read_shore_segments(std::istream& in, const std::function<void(ShoreSegment&&)>& visit);

/// The land of one bin (west and south edge in degrees, one degree square) from its segments:
/// polygons (outer ring anticlockwise, holes after it) in degrees. `dry_without_shore` says
/// whether a bin whose segments decide nothing (none, or only rings inside it) is land.
std::vector<Polygon> assemble_bin(double west, double south,
                                  const std::vector<ShoreSegment>& segments,
                                  bool dry_without_shore);

/// What the conversion made.
struct ShorelineConverted {
  store::ShorelineInfo info;
  std::vector<store::BasemapRow> rows;
};

/// Converts a whole dump. `dry_bins` are the bins without shoreline that are land (every other
/// bin without shoreline is water).
ShorelineConverted convert_shoreline(std::istream& dump, const std::set<int>& dry_bins,
                                     const std::string& edition,
                                     const std::function<void(const std::string&)>& progress);

/// `import shoreline`: `path` is a GSHHG folder (binned_GSHHS_f.nc; GMT writes it out), or a
/// file GMT wrote with `gmt coast -Rd -Df -M -W -A0/1/4` and, optionally, `-Ir` after it (bins
/// without shoreline count as water then). Stored in one transaction; answers the features stored;
/// throws on failure (the stored shoreline stays as it was).
std::size_t import_shoreline(sqlite::Pool& pool, const std::filesystem::path& path,
                             const std::function<void(const std::string&)>& progress);

/// True when the store holds a shoreline of the current conversion.
bool has_current_shoreline(sqlite::Pool& pool);

/// The shoreline for the list of data sources: nullopt when none is imported.
struct ShorelineSource {
  std::string name;     ///< "GSHHG"
  std::string url;      ///< https://www.soest.hawaii.edu/pwessel/gshhg/
  std::string edition;  ///< the GSHHG version, such as "2.3.7"
  std::string imported_at;
  std::string licence;  ///< "LGPL-3.0-or-later"
};
std::optional<ShorelineSource> shoreline_source(sqlite::Pool& pool);

}  // namespace crewdesk::basemap
