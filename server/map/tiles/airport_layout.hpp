// Reads the layout rows of an airport (apt.dat 1000 and later) into drawable geometry:
// pavement polygons with their Bezier curves (110-116), painted lines (120 and pavement
// edges), the airport boundary (130), legacy taxiway rectangles (10), taxi routing edges
// with their names (1201/1202), start-up locations (15, 1300/1301) and taxiway signs (20).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::tiles {

/// A position in degrees.
struct LonLat {
  double lon = 0, lat = 0;
};

/// What one airport's layout holds.
struct AirportLayout {
  struct Area {
    std::vector<std::vector<LonLat>> rings;  ///< outer ring first, then holes
    std::string kind;                        ///< "apron", "taxiway" or "boundary"
    int surface = 0;                         ///< the apt.dat surface code (0 when none)
  };
  struct Marking {
    std::vector<LonLat> points;
    int line_type = 0;  ///< apt.dat line type (1 solid yellow, 2 broken yellow, ...)
  };
  struct TaxiEdge {
    LonLat from, to;
    std::string name;
    bool runway = false;
  };
  struct Stand {
    LonLat position;
    double heading = 0;
    std::string type;  ///< "gate", "hangar", "tie_down", "misc" (row 15: "misc")
    std::string name;
    std::optional<char> width_class;  ///< ICAO code letter A-F (row 1301)
  };
  std::vector<Area> areas;
  std::vector<Marking> markings;
  std::vector<TaxiEdge> taxi_edges;
  struct Sign {
    LonLat position;
    double heading = 0;
    std::string text;  ///< the front face as plain text (see sign_text)
  };
  std::vector<Stand> stands;
  std::vector<Sign> signs;
  std::size_t skipped_rows = 0;  ///< rows that could not be read
};

/// Points per Bezier segment.
inline constexpr int kBezierSteps = 8;

/// The front face of a taxiway sign's code as it reads: the characters outside the braces,
/// the braces' arrows as arrow characters, a space where a new colour starts another panel,
/// other glyphs left out, and the back face (after {@@}) dropped; "{@Y,^l}B1" reads "←B1",
/// "{@L}P{@R}10R-28L" "P 10R-28L". Empty when nothing is readable.
std::string sign_text(std::string_view code);

/// Parses the stored layout text (one row per line).
AirportLayout parse_airport_layout(std::string_view text);

}  // namespace crewdesk::tiles
