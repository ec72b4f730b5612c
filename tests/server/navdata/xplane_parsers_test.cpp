#include "navdata/xplane_parsers.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace crewdesk::navdata {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) {
  return std::string(CREWDESK_XPLANE_FIXTURES) + "/" + name;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch directory that disappears with the test.
struct TempDir {
  fs::path path;
  TempDir() {
    path =
        fs::temp_directory_path() / ("crewdesk-xp-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

std::string create_gzip(const fs::path& path, const std::string& content) {
  gzFile gz = gzopen(path.c_str(), "wb");
  gzwrite(gz, content.data(), static_cast<unsigned>(content.size()));
  gzclose(gz);
  return path.string();
}

std::string create_text(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

struct AptResult {
  bool ok = false;
  std::string error;
  FileHeader header;
  std::map<std::string, Airport> airports;
  ParseReport report;
};

AptResult read_apt(const std::string& path) {
  AptResult r;
  auto reader = LineReader::open(path, r.error);
  if (!reader) return r;
  auto header = read_header(*reader, r.error);
  if (!header) return r;
  r.header = *header;
  r.ok = parse_apt(
      *reader, *header, r.report, [&](Airport&& a) { r.airports[a.ident] = std::move(a); }, {},
      r.error);
  return r;
}

TEST(XPlaneApt, ReadsAirportsAndReportsBrokenLinesWithTheirNumbers) {
  const AptResult r = read_apt(fixture("apt.dat"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.header.version, 1000);
  EXPECT_EQ(r.header.cycle_text, "2013.10");
  EXPECT_EQ(r.header.build, "20131335");
  ASSERT_TRUE(r.header.cycle.has_value());
  EXPECT_EQ(r.header.cycle->name(), "1310");

  EXPECT_EQ(r.airports.size(), 9u);  // every header but the broken one
  EXPECT_FALSE(r.airports.contains("XBAD"));

  std::map<size_t, std::string> lines;
  for (const auto& issue : r.report.first_malformed()) {
    EXPECT_EQ(issue.file, fixture("apt.dat"));
    lines[issue.line] = issue.reason;
  }
  EXPECT_EQ(r.report.malformed_count(), 6u);
  EXPECT_EQ(lines[4], "row 100 before the first airport header");
  EXPECT_EQ(lines[14], "land runway row needs 26 fields, has 20");
  EXPECT_EQ(lines[16], "frequency is not a whole number: 1218O");
  EXPECT_EQ(lines[41], "row 111 has a bad position");
  EXPECT_EQ(lines[53], "airport header needs elevation and identifier");
  EXPECT_EQ(lines[56], "row code is not a number: XX");
  EXPECT_EQ(r.report.skipped_by_kind().at("row of an airport whose header was malformed"), 1u);
}

TEST(XPlaneApt, KeepsRunwaysFrequenciesHelipadsAndLayout) {
  const AptResult r = read_apt(fixture("apt.dat"));
  ASSERT_TRUE(r.ok) << r.error;

  const Airport& zspd = r.airports.at("ZSPD");
  EXPECT_EQ(zspd.name, "PUDONG");
  EXPECT_EQ(zspd.elevation_ft, 13.0);
  ASSERT_EQ(zspd.runways.size(), 1u);  // the second runway row is broken
  EXPECT_EQ(zspd.runways[0].ends[0].number, "17");
  EXPECT_DOUBLE_EQ(zspd.runways[0].ends[1].pos.lat, 31.126986);
  ASSERT_EQ(zspd.frequencies.size(), 2u);
  EXPECT_DOUBLE_EQ(zspd.frequencies[0].mhz, 127.85);
  EXPECT_EQ(zspd.frequencies[1].name, "TWR EAST");

  const Airport& egll = r.airports.at("EGLL");
  EXPECT_EQ(egll.runways.size(), 2u);
  EXPECT_DOUBLE_EQ(egll.runways[0].ends[0].displaced_threshold_m, 306.02);
  ASSERT_EQ(egll.helipads.size(), 1u);
  EXPECT_EQ(egll.helipads[0].designator, "H1");
  EXPECT_EQ(egll.layout_rows, 10u);  // the row with a latitude of 91 is left out
  EXPECT_NE(egll.layout.find("15   51.47210697 -000.44745192 325.78 Stand 118\n"),
            std::string::npos);

  EXPECT_EQ(r.airports.at("6MA8").kind, AirportKind::seaplane_base);
  EXPECT_EQ(r.airports.at("6MA8").water_runways.size(), 2u);
  EXPECT_EQ(r.airports.at("02KY").kind, AirportKind::heliport);
  EXPECT_EQ(r.airports.at("02KY").name, "[H]  Boone National Guard");
  EXPECT_TRUE(r.airports.at("XNOR").runways.empty());
}

TEST(XPlaneApt, ReadsVersion1100MetadataAnd833Frequencies) {
  const AptResult r = read_apt(fixture("v1100/apt.dat"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.report.malformed_count(), 0u);
  EXPECT_EQ(r.header.version, 1100);
  ASSERT_TRUE(r.header.cycle.has_value());
  EXPECT_EQ(r.header.cycle->name(), "2501");
  const Airport& zspd = r.airports.at("ZSPD");
  EXPECT_EQ(zspd.metadata.at("iata_code"), "PVG");
  EXPECT_EQ(zspd.metadata.at("city"), "Shanghai");
  ASSERT_EQ(zspd.frequencies.size(), 3u);
  EXPECT_DOUBLE_EQ(zspd.frequencies[2].mhz, 135.725);
  EXPECT_EQ(zspd.frequencies[2].row_code, 1056);
  EXPECT_EQ(zspd.layout_rows, 4u);
}

TEST(XPlaneApt, ReadsGzipAndStopsOnATruncatedStream) {
  TempDir tmp;
  const std::string text = read_all(fixture("apt.dat"));
  const AptResult whole = read_apt(create_gzip(tmp.path / "apt.dat.gz", text));
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.airports.size(), 9u);

  const std::string gz = read_all(tmp.path / "apt.dat.gz");
  const AptResult cut = read_apt(create_text(tmp.path / "cut.dat.gz", gz.substr(0, gz.size() / 2)));
  EXPECT_FALSE(cut.ok);
  EXPECT_NE(cut.error.find("cut.dat.gz: read error"), std::string::npos) << cut.error;
}

TEST(XPlaneApt, RefusesOldVersionsAndFilesWithoutAVersionLine) {
  TempDir tmp;
  const struct {
    std::string content;
    const char* error_part;
  } cases[] = {
      {"I\n850 Version - data cycle 2008.01\n1 0 0 0 KXYZ Old\n99\n",
       "apt.dat version 850 is not supported"},
      {"I\nnot a version line\n", "expected the version line"},
      {"", "the file has no version line"},
      {"I\n1100 Version\n" + std::string(3 << 20, 'x'), "line 3 is longer than 1 MiB"},
  };
  for (const auto& c : cases) {
    const AptResult r = read_apt(create_text(tmp.path / "apt.dat", c.content));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << r.error;
  }
}

template <class Rec, class Fn>
std::vector<Rec> read_records(const std::string& path, Fn parse, ParseReport& report,
                              FileHeader& header) {
  std::string error;
  auto reader = LineReader::open(path, error);
  EXPECT_TRUE(reader) << error;
  auto h = read_header(*reader, error);
  EXPECT_TRUE(h) << error;
  header = *h;
  std::vector<Rec> out;
  EXPECT_TRUE(parse(*reader, *h, report, out, {}, error)) << error;
  return out;
}

TEST(XPlaneNav, ReadsNavaidsOfBothLayouts) {
  ParseReport report;
  FileHeader header;
  const auto old_rows = read_records<NavRecord>(fixture("nav.dat"), parse_nav, report, header);
  EXPECT_EQ(header.version, 810);
  EXPECT_EQ(report.malformed_count(), 2u);
  EXPECT_EQ(old_rows.size(), 17u);
  const NavRecord& loc = old_rows[4];
  EXPECT_EQ(loc.type, 4);
  EXPECT_EQ(loc.ident, "ISNQ");
  EXPECT_EQ(loc.terminal, "KSEA");
  EXPECT_EQ(loc.runway, "16L");
  EXPECT_EQ(loc.name, "ILS-cat-I");
  const NavRecord& ils_dme = old_rows[14];
  EXPECT_EQ(ils_dme.type, 12);
  EXPECT_EQ(ils_dme.runway, "16L");
  EXPECT_EQ(old_rows[12].name, "SEATTLE VORTAC DME");
  EXPECT_TRUE(old_rows[12].runway.empty());

  ParseReport report2;
  const auto new_rows =
      read_records<NavRecord>(fixture("v1100/earth_nav.dat"), parse_nav, report2, header);
  EXPECT_EQ(header.version, 1150);
  EXPECT_EQ(report2.malformed_count(), 0u);
  EXPECT_EQ(report2.skipped_by_kind().at("nav.dat FPAP/GLS/threshold row (type 14-16)"), 1u);
  ASSERT_EQ(new_rows.size(), 6u);
  EXPECT_EQ(new_rows[0].region, "K1");
  EXPECT_EQ(new_rows[0].name, "NOLLA NDB");
  EXPECT_EQ(new_rows[2].terminal, "ZSPD");
  EXPECT_EQ(new_rows[2].runway, "17");
  EXPECT_EQ(new_rows[4].runway, "17");
  EXPECT_EQ(new_rows[5].name, "SEATTLE VORTAC DME");
}

TEST(XPlaneFix, ReadsFixesOfBothLayouts) {
  ParseReport report;
  FileHeader header;
  const auto old_rows = read_records<FixRecord>(fixture("fix.dat"), parse_fix, report, header);
  EXPECT_EQ(old_rows.size(), 8u);
  EXPECT_EQ(report.malformed_count(), 2u);
  EXPECT_EQ(old_rows[0].ident, "CIDUG");

  ParseReport report2;
  const auto new_rows =
      read_records<FixRecord>(fixture("v1100/earth_fix.dat"), parse_fix, report2, header);
  ASSERT_EQ(new_rows.size(), 3u);
  EXPECT_EQ(new_rows[0].type, "W E");
  EXPECT_EQ(new_rows[2].type, "A");
  EXPECT_EQ(new_rows[2].terminal, "ZSPD");
  EXPECT_EQ(new_rows[2].region, "ZS");
}

TEST(XPlaneAwy, ReadsSegmentsOfBothLayouts) {
  ParseReport report;
  FileHeader header;
  const auto old_rows = read_records<AirwaySegment>(fixture("awy.dat"), parse_awy, report, header);
  EXPECT_EQ(report.malformed_count(), 1u);
  ASSERT_EQ(old_rows.size(), 5u);
  EXPECT_EQ(old_rows[1].names, (std::vector<std::string>{"V4", "V495"}));
  EXPECT_EQ(old_rows[4].level, 2);
  EXPECT_EQ(old_rows[4].top_fl, 450);
  ASSERT_TRUE(old_rows[0].to.pos.has_value());

  ParseReport report2;
  const auto new_rows =
      read_records<AirwaySegment>(fixture("v1100/earth_awy.dat"), parse_awy, report2, header);
  ASSERT_EQ(new_rows.size(), 4u);
  EXPECT_EQ(new_rows[1].direction, 'F');
  EXPECT_EQ(new_rows[0].from.kind, 3);
  EXPECT_FALSE(new_rows[0].from.pos.has_value());
}

// A NUL, another C0 control or DEL in an identifier or name: the line is left out and reported
// with its file and number, whichever parser reads it; the lines around it are kept.
TEST(XPlaneParsers, RefuseLinesWithControlCharacters) {
  TempDir tmp;
  using namespace std::string_literals;
  const std::string apt_head = "I\n1000 Version - data cycle 2013.10\n";
  const struct Case {
    const char* name;
    std::string file_name;
    std::string content;
    size_t line;
    const char* reason;
    size_t kept;  // records read
  } cases[] = {
      {"NUL in an airport code", "apt.dat",
       apt_head + "1 13 1 1 ZS\0PD PUDONG\n1 10 1 1 ZSSS HONGQIAO\n99\n"s, 3,
       "control character 0x00 in column 12", 1},
      {"DEL in a frequency name", "apt.dat",
       apt_head + "1 10 1 1 ZSSS HONGQIAO\n54 11810 TW\x7FR\n53 11810 GND\n99\n", 4,
       "control character 0x7F in column 12", 1},
      {"escape in a navaid name", "nav.dat",
       "I\n810 Version\n2 47.5 -122.3 0 362 25 0.0 BF NOLLA\x1b[2J NDB\n"
       "2 37.7 -25.6 0 351 25 0.0 PD PONTA DELGADA NDB\n99\n",
       3, "control character 0x1B in column 36", 1},
      {"backspace in a fix", "fix.dat",
       "I\n600 Version\n 47.0 -122.3 CI\bDUG\n 47.3 -122.8 HOOME\n99\n", 3,
       "control character 0x08 in column 16", 1},
      {"vertical tab in an airway name", "awy.dat",
       "I\n640 Version\nCIDUG 47.0 -122.3 SEA 47.4 -122.3 1 050 180 V4\v95\n"
       "LOFAL 47.8 -122.6 SEA 47.4 -122.3 1 040 180 V4\n99\n",
       3, "control character 0x0B in column 47", 1},
  };
  for (const Case& c : cases) {
    const std::string path = create_text(tmp.path / c.file_name, c.content);
    std::string error;
    auto reader = LineReader::open(path, error);
    ASSERT_TRUE(reader) << error;
    const auto header = read_header(*reader, error);
    ASSERT_TRUE(header) << c.name << ": " << error;
    ParseReport report;
    size_t kept = 0;
    bool ok = false;
    if (c.file_name == "apt.dat") {
      ok = parse_apt(
          *reader, *header, report, [&](Airport&&) { ++kept; }, {}, error);
    } else if (c.file_name == "nav.dat") {
      std::vector<NavRecord> out;
      ok = parse_nav(*reader, *header, report, out, {}, error);
      kept = out.size();
    } else if (c.file_name == "fix.dat") {
      std::vector<FixRecord> out;
      ok = parse_fix(*reader, *header, report, out, {}, error);
      kept = out.size();
    } else {
      std::vector<AirwaySegment> out;
      ok = parse_awy(*reader, *header, report, out, {}, error);
      kept = out.size();
    }
    ASSERT_TRUE(ok) << c.name << ": " << error;
    EXPECT_EQ(kept, c.kept) << c.name;
    ASSERT_EQ(report.malformed_count(), 1u) << c.name;
    EXPECT_EQ(report.first_malformed()[0].file, path) << c.name;
    EXPECT_EQ(report.first_malformed()[0].line, c.line) << c.name;
    EXPECT_EQ(report.first_malformed()[0].reason, c.reason) << c.name;
  }
}

// A layout feature whose header line is refused goes as a whole: its nodes must not become
// another ring of the pavement before it.
TEST(XPlaneApt, LeavesOutTheNodesOfARefusedFeatureHeader) {
  TempDir tmp;
  const AptResult r = read_apt(create_text(tmp.path / "apt.dat",
                                           "I\n1000 Version\n1 10 1 1 ZSSS HONGQIAO\n"
                                           "110 1 0.25 0.00 Apron\n"
                                           "111 31.1 121.3\n111 31.2 121.3\n113 31.2 121.4\n"
                                           "110 1 0.25 0.00 Taxiway\x10T\n"
                                           "111 31.3 121.3\n113 31.4 121.4\n"
                                           "1300 31.1 121.3 90.0 gate jets Stand\x02 1\n"
                                           "1301 C airline\n"
                                           "1300 31.2 121.3 90.0 gate jets Stand 2\n"
                                           "99\n"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.report.malformed_count(), 2u);
  EXPECT_EQ(r.report.skipped_by_kind().at("row of a layout feature whose header was left out"), 3u);
  const Airport& a = r.airports.at("ZSSS");
  EXPECT_EQ(a.layout_rows, 5u);
  EXPECT_EQ(a.layout.find("31.3"), std::string::npos) << a.layout;
  EXPECT_EQ(a.layout.find("1301"), std::string::npos) << a.layout;
}

TEST(XPlaneHeader, RefusesAVersionLineWithAControlCharacter) {
  TempDir tmp;
  const AptResult r =
      read_apt(create_text(tmp.path / "apt.dat", "I\n1000 Version - cycle\x01 2013.10\n99\n"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("apt.dat:2: the version line has a control character 0x01"),
            std::string::npos)
      << r.error;
}

}  // namespace
}  // namespace crewdesk::navdata
