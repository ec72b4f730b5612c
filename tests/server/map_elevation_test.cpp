// Importing an elevation grid: a failed import leaves the grid that was there.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "elevation/elevation_grid.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

namespace fs = std::filesystem;

// A 2 x 2 grid of `metres` at 10 E, 45 N.
fs::path create_grid(const fs::path& dir, const std::string& name, double metres) {
  fs::path file = dir / name;
  std::ofstream out(file);
  out << "ncols 2\nnrows 2\nxllcorner 10\nyllcorner 45\ncellsize 0.5\n";
  out << metres << " " << metres << "\n" << metres << " " << metres << "\n";
  return file;
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ElevationImport, AGridWhoseFilesCannotBeWrittenLeavesTheOldOne) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "elevation";
  elevation::import_ascii_grid(create_grid(tmp.path(), "old.asc", 100), dir);
  const std::string old_grid = contents(dir / "grid.f32");
  const std::string old_info = contents(dir / "grid.json");
  ASSERT_FALSE(old_grid.empty());
  ASSERT_FALSE(old_info.empty());

  // Each file that is written aside goes to a full disk in turn.
  for (const char* part : {"grid.f32.part", "grid.json.part"}) {
    fs::create_symlink("/dev/full", dir / part);
    EXPECT_THROW(elevation::import_ascii_grid(create_grid(tmp.path(), "new.asc", 200), dir),
                 std::runtime_error)
        << part;
    EXPECT_EQ(contents(dir / "grid.f32"), old_grid) << part;
    EXPECT_EQ(contents(dir / "grid.json"), old_info) << part;
    EXPECT_FALSE(fs::is_symlink(dir / "grid.json")) << part;
    std::error_code ec;
    fs::remove(dir / part, ec);
  }
}

}  // namespace
}  // namespace crewdesk::testing
