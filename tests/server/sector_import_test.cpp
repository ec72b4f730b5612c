// Reading sector outlines: a control character in a line, a FIR name or a GeoJSON name fails
// the import naming the file and line, as any other broken line does.
#include "atc/sector_import.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Binary mode writes the bytes unchanged, NULs included, and replaces a file of the same name, so
// the cases can share one folder. The temporary stream closes at the end of its statement, before
// the path is returned.
fs::path create_file(const fs::path& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name, std::ios::binary) << text;
  return dir / name;
}

TEST(SectorImport, RefusesControlCharactersNamingFileAndLine) {
  TempDir tmp;
  // The 4 in the header line matches the four point lines after it. The outline itself must stay
  // valid, since the last check expects one row from it.
  const std::string outline = "XAAA|0|0|4|45|5|50|10|47.5|7.5\n45|5\n45|10\n50|10\n50|5\n";
  const struct Case {
    const char* name;
    // These are std::string so that the NUL case, written with the s suffix, keeps what follows
    // its NUL. Columns count from 1: in the FIR name case "XAAA|Alpha" is ten characters, so the
    // DEL is in column 11.
    std::string boundaries_name, boundaries, names;
    // The GeoJSON case holds a JSON escape in a raw string, so the control character appears only
    // after decoding. Its column is therefore counted within the name: 6, after the five letters
    // of Alpha.
    const char* error_part;
  } cases[] = {
      {"NUL in an identifier", "FIRBoundaries.dat", "XA\0A|0|0|3|45|5|50|10|47|7\n"s, "",
       "FIRBoundaries.dat:1: control character 0x00 in column 3"},
      {"escape in a point", "FIRBoundaries.dat", "XAAA|0|0|3|45|5|50|10|47|7\n45|5\x1b\n", "",
       "FIRBoundaries.dat:2: control character 0x1B in column 5"},
      {"DEL in a FIR name", "FIRBoundaries.dat", outline,
       "[Countries]\nTest\x7Fland|XA|Center\n[FIRs]\nXAAA|Alpha\x7F Control|XAL|XAAA\n",
       "VATSpy.dat:4: control character 0x7F in column 11"},
      {"control character in a GeoJSON name", "sectors.geojson",
       R"({"type": "FeatureCollection", "features": [{"type": "Feature",
           "properties": {"id": "XAAA", "name": "Alpha\u0007"},
           "geometry": {"type": "Polygon",
                        "coordinates": [[[5, 45], [10, 45], [10, 50], [5, 45]]]}}]})",
       "", "the name of sector XAAA has a control character 0x07 in column 6"},
  };
  for (const Case& c : cases) {
    const fs::path boundaries = create_file(tmp.path(), c.boundaries_name, c.boundaries);
    const fs::path names =
        c.names.empty() ? fs::path() : create_file(tmp.path(), "VATSpy.dat", c.names);
    try {
      atc::read_sectors(boundaries, names, "2026-01-01T00:00:00Z");
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error_part), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
  // The same files without the control characters are read.
  EXPECT_EQ(atc::read_sectors(create_file(tmp.path(), "FIRBoundaries.dat", outline), {},
                              "2026-01-01T00:00:00Z")
                .rows.size(),
            1u);
}

}  // namespace
}  // namespace crewdesk::testing
