#include "procedures/arinc424.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace crewdesk::procedures {
namespace {

std::string fixture(const std::string& name) {
  return std::string(CREWDESK_PROCEDURE_FIXTURES) + "/" + name;
}

// A record line of blanks with the given texts at their 1-based columns.
std::string create_line(const std::map<size_t, std::string>& fields) {
  std::string line(kRecordColumns, ' ');
  for (const auto& [column, text] : fields) line.replace(column - 1, text.size(), text);
  return line;
}

// A valid TF leg of an approach, with `changes` laid over it.
std::string create_leg(const std::map<size_t, std::string>& changes) {
  std::map<size_t, std::string> fields = {
      {1, "SXXXP"}, {7, "KXBB"},   {11, "K7"}, {13, "F"},  {14, "R27"}, {20, "R"},
      {27, "020"},  {30, "XB011"}, {35, "K7"}, {37, "PC"}, {39, "1"},   {48, "TF"},
  };
  for (const auto& [column, text] : changes) fields[column] = text;
  return create_line(fields);
}

struct Read {
  bool ok = false;
  std::string error;
  Arinc424Data data;
  navdata::ParseReport report;
};

Read read_fixture() {
  Read r;
  auto reader = navdata::LineReader::open(fixture("records.txt"), r.error);
  if (!reader) return r;
  r.ok = read_arinc424(*reader, r.report, r.data, r.error);
  return r;
}

const ProcedureLeg* find_leg(const Arinc424Data& data, const std::string& procedure,
                             const std::string& transition, int sequence) {
  const auto it = std::find_if(data.legs.begin(), data.legs.end(), [&](const ProcedureLeg& l) {
    return l.procedure == procedure && l.transition == transition && l.sequence == sequence;
  });
  return it == data.legs.end() ? nullptr : &*it;
}

TEST(Arinc424, DecodesCoordinateFields) {
  struct Case {
    std::string field;
    bool latitude;
    std::optional<double> degrees;
  };
  const Case cases[] = {
      {"N40300000", true, 40.5},
      {"S33520560", true, -(33 + 52 / 60.0 + 5.6 / 3600)},
      {"N90000000", true, 90.0},
      {"W075450000", false, -75.75},
      {"E151123450", false, 151 + 12 / 60.0 + 34.5 / 3600},
      {"N91000000", true, std::nullopt},    // beyond the pole
      {"N40750000", true, std::nullopt},    // 75 minutes
      {"N40306000", true, std::nullopt},    // 60 seconds
      {"N4X300000", true, std::nullopt},    // not a digit
      {"E40300000", true, std::nullopt},    // a longitude's hemisphere
      {"N4030000", true, std::nullopt},     // one digit short
      {"W181000000", false, std::nullopt},  // beyond the antimeridian
      {"W07545000 ", false, std::nullopt},  // blank hundredths
      {"         ", true, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = c.latitude ? decode_latitude(c.field) : decode_longitude(c.field);
    ASSERT_EQ(got.has_value(), c.degrees.has_value()) << c.field;
    if (got) {
      EXPECT_NEAR(*got, *c.degrees, 1e-9) << c.field;
    }
  }
}

TEST(Arinc424, ReportsBadFieldsAndMissingLegDataWithoutReadingPastTheLine) {
  struct Case {
    std::string line;
    std::string reason;  // a part of the note
  };
  const Case cases[] = {
      {create_leg({}).substr(0, 60), "the line has 60 columns, a record has 132"},
      {create_leg({}) + " ", "the line has 133 columns"},
      {create_leg({{1, "X"}}), "column 1 is 'X'"},
      {create_leg({{14, "R2\x01"}}), "control character 0x01"},
      {create_leg({{48, "XX"}}), "unknown path terminator \"XX\" in columns 48-49"},
      {create_leg({{27, "0A0"}}), "bad sequence number in columns 27-29"},
      {create_leg({{71, "27X0"}}), "bad course in columns 71-74"},
      {create_leg({{71, "3610"}}), "bad course in columns 71-74"},
      {create_leg({{75, "00.5"}}), "bad route distance in columns 75-78"},
      {create_leg({{85, "FL1X0"}}), "bad altitude in columns 85-89"},
      {create_leg({{90, "5000A"}}), "bad second altitude in columns 90-94"},
      {create_leg({{100, "2S0"}}), "bad speed limit in columns 100-102"},
      {create_leg({{57, "0025X0"}}), "bad arc radius in columns 57-62"},
      {create_leg({{30, "     "}}), "the fix of a TF leg is missing"},
      {create_leg({{48, "CA"}, {71, "2700"}}), "the altitude of a CA leg is missing"},
      {create_leg({{48, "CF"}}), "the course of a CF leg is missing"},
      {create_leg({{48, "CD"}, {71, "2700"}, {75, "0050"}}),
       "the recommended navaid of a CD leg is missing"},
      {create_leg({{48, "HM"}, {71, "0900"}}), "the distance of a HM leg is missing"},
      {create_leg({{48, "RF"}, {44, "L"}}), "the arc centre of an RF leg is missing"},
      {create_leg({{48, "RF"}, {107, "XB020"}}), "the turn direction of an RF leg is missing"},
      {create_line({{1, "SXXXP"},
                    {7, "KXBB"},
                    {13, "C"},
                    {14, "XB010"},
                    {22, "0"},
                    {33, "S33500000E1512000X0"}}),
       "bad waypoint position in columns 33-51"},
      {create_line(
           {{1, "SXXXD"}, {14, "XAV"}, {22, "0"}, {23, "116A0"}, {33, "N40350000W075300000"}}),
       "bad frequency in columns 23-27"},
      {create_line({{1, "SXXXP"},
                    {7, "KXAA"},
                    {13, "A"},
                    {22, "0"},
                    {33, "N40300000W075450000"},
                    {52, "X0120"}}),
       "bad magnetic variation in columns 52-56"},
      {create_line({{1, "SXXXP"}, {7, "KXAA"}, {13, "G"}, {14, "RW09"}, {22, "0"}}),
       "the runway threshold is missing"},
  };
  for (const Case& c : cases) {
    const LineResult r = parse_arinc424_line(c.line);
    EXPECT_EQ(r.status, LineResult::Status::malformed) << c.reason;
    EXPECT_NE(r.note.find(c.reason), std::string::npos) << r.note << " / " << c.reason;
  }
  // The same leg without the fault is a record, so each case above fails for its own reason.
  EXPECT_EQ(parse_arinc424_line(create_leg({})).status, LineResult::Status::record);
}

TEST(Arinc424, ReadsTheFixtureAndReportsBrokenLinesWithTheirNumbers) {
  const Read r = read_fixture();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.data.airports.size(), 2u);
  EXPECT_EQ(r.data.runways.size(), 2u);
  EXPECT_EQ(r.data.navaids.size(), 3u);
  EXPECT_EQ(r.data.waypoints.size(), 9u);
  EXPECT_EQ(r.data.legs.size(), 22u);

  ASSERT_EQ(r.report.malformed_count(), 2u);
  EXPECT_EQ(r.report.first_malformed()[0].line, 19u);
  EXPECT_NE(r.report.first_malformed()[0].reason.find("bad waypoint position"), std::string::npos);
  EXPECT_EQ(r.report.first_malformed()[1].line, 45u);
  EXPECT_NE(r.report.first_malformed()[1].reason.find("60 columns"), std::string::npos);
  EXPECT_EQ(r.report.first_malformed()[0].file, fixture("records.txt"));

  const std::map<std::string, size_t> skipped = {
      {"header", 1},     {"continuation of a section PA record", 1},
      {"section ER", 1}, {"continuation without its leg", 1},
      {"section PI", 1},
  };
  EXPECT_EQ(r.report.skipped_by_kind(), skipped);
  EXPECT_EQ(r.report.first_skipped()[3].line, 44u);
}

TEST(Arinc424, DecodesAirportRunwayNavaidAndWaypointFields) {
  const Read r = read_fixture();
  ASSERT_TRUE(r.ok) << r.error;

  const AirportRecord& a = r.data.airports[0];
  EXPECT_EQ(a.ident, "KXAA");
  EXPECT_EQ(a.region, "K7");
  EXPECT_EQ(a.iata, "XAA");
  EXPECT_EQ(a.name, "ALTIVO ALPHA FIELD");
  EXPECT_DOUBLE_EQ(a.position.lat, 40.5);
  EXPECT_DOUBLE_EQ(a.position.lon, -75.75);
  EXPECT_EQ(a.magnetic_variation, -12.0);
  EXPECT_EQ(a.elevation_ft, 420);
  EXPECT_EQ(a.transition_altitude_ft, 18000);
  EXPECT_EQ(a.line, 2u);
  EXPECT_EQ(r.data.airports[1].elevation_ft, -12);
  EXPECT_EQ(r.data.airports[1].magnetic_variation, 12.5);
  EXPECT_EQ(r.data.airports[1].transition_level_ft, std::nullopt);

  const RunwayRecord& rw09 = r.data.runways[0];
  EXPECT_EQ(rw09.ident, "RW09");
  EXPECT_EQ(rw09.length_ft, 8000);
  EXPECT_EQ(rw09.bearing, 91.5);
  EXPECT_FALSE(rw09.bearing_true);
  EXPECT_EQ(rw09.threshold_elevation_ft, 410);
  EXPECT_EQ(rw09.displaced_threshold_ft, 300);
  EXPECT_EQ(rw09.width_ft, 150);
  EXPECT_DOUBLE_EQ(rw09.threshold.lon, -(75 + 46 / 60.0));
  EXPECT_EQ(r.data.runways[1].bearing, 270.0);  // "270T"
  EXPECT_TRUE(r.data.runways[1].bearing_true);

  const NavaidRecord& vor = r.data.navaids[0];
  EXPECT_EQ(vor.kind, NavaidKind::vhf);
  EXPECT_EQ(vor.ident, "XAV");
  EXPECT_DOUBLE_EQ(vor.frequency, 116.30);
  EXPECT_EQ(vor.navaid_class, "VDHW ");
  ASSERT_TRUE(vor.position && vor.dme_position);
  EXPECT_DOUBLE_EQ(vor.dme_position->lat, 40 + 35 / 60.0 + 1 / 3600.0);
  EXPECT_EQ(vor.declination, -11.0);
  const NavaidRecord& ndb = r.data.navaids[1];
  EXPECT_EQ(ndb.kind, NavaidKind::ndb);
  EXPECT_DOUBLE_EQ(ndb.frequency, 362.0);
  EXPECT_TRUE(ndb.airport.empty());
  EXPECT_FALSE(ndb.dme_position.has_value());
  EXPECT_EQ(r.data.navaids[2].airport, "KXBB");  // a terminal NDB
  EXPECT_DOUBLE_EQ(r.data.navaids[2].frequency, 415.0);

  EXPECT_FALSE(r.data.waypoints[0].terminal);
  EXPECT_EQ(r.data.waypoints[0].area, "ENRT");
  EXPECT_EQ(r.data.waypoints[0].ident, "ALFAA");
  EXPECT_TRUE(r.data.waypoints[3].terminal);
  EXPECT_EQ(r.data.waypoints[3].area, "KXAA");
  EXPECT_DOUBLE_EQ(r.data.waypoints[3].position.lat, 40 + 31 / 60.0);
}

TEST(Arinc424, DecodesEachLegType) {
  const Read r = read_fixture();
  ASSERT_TRUE(r.ok) << r.error;
  using PT = PathTerminator;
  using Alt = std::optional<Altitude>;
  struct Case {
    std::string procedure, transition;
    int sequence;
    ProcedureKind kind;
    char route_type;
    PT terminator;
    std::string fix, fix_section;
    std::optional<double> course, distance;
    char altitude_description;
    Alt altitude1;
  };
  const Alt none;
  const Case cases[] = {
      {"ALFA1", "RW09", 10, ProcedureKind::sid, '1', PT::VA, "", "", 91.0, {}, '+', Altitude{1500}},
      {"ALFA1", "RW09", 20, ProcedureKind::sid, '1', PT::VI, "", "", 60.0, {}, ' ', none},
      {"ALFA1", "RW09", 30, ProcedureKind::sid, '1', PT::CF, "XA001", "PC", 45.0, 5.0, '+',
       Altitude{3000}},
      {"ALFA1",
       "RW09",
       40,
       ProcedureKind::sid,
       '1',
       PT::DF,
       "ALFAA",
       "EA",
       {},
       {},
       'B',
       Altitude{12000, true}},
      {"ALFA1", "BRAVO", 10, ProcedureKind::sid, '3', PT::IF, "ALFAA", "EA", {}, {}, ' ', none},
      {"ALFA1", "BRAVO", 20, ProcedureKind::sid, '3', PT::TF, "BRAVO", "EA", {}, {}, ' ', none},
      {"CHAR1", "RW09", 10, ProcedureKind::sid, '1', PT::CA, "", "", 91.5, {}, '+', Altitude{900}},
      {"CHAR1", "RW09", 20, ProcedureKind::sid, '1', PT::CD, "", "", 120.0, 5.5, ' ', none},
      {"CHAR1", "RW09", 30, ProcedureKind::sid, '1', PT::CI, "", "", 180.0, {}, ' ', none},
      {"CHAR1", "RW09", 40, ProcedureKind::sid, '1', PT::CF, "XA001", "PC", 225.0, 8.0, ' ', none},
      {"BRAV1",
       "",
       10,
       ProcedureKind::star,
       '2',
       PT::IF,
       "CHRLY",
       "EA",
       {},
       {},
       '-',
       Altitude{11000}},
      {"BRAV1",
       "",
       20,
       ProcedureKind::star,
       '2',
       PT::TF,
       "XB010",
       "PC",
       {},
       {},
       '+',
       Altitude{5000}},
      {"BRAV1", "", 30, ProcedureKind::star, '2', PT::FM, "XB010", "PC", 270.0, {}, ' ', none},
      {"R27",
       "XB",
       10,
       ProcedureKind::approach,
       'A',
       PT::IF,
       "XB",
       "DB",
       {},
       {},
       '+',
       Altitude{4000}},
      {"R27", "XB", 20, ProcedureKind::approach, 'A', PT::PI, "XB", "DB", 255.0, 10.0, '+',
       Altitude{3000}},
      {"R27",
       "",
       10,
       ProcedureKind::approach,
       'R',
       PT::IF,
       "XB010",
       "PC",
       {},
       {},
       '+',
       Altitude{3000}},
      {"R27",
       "",
       20,
       ProcedureKind::approach,
       'R',
       PT::TF,
       "XB011",
       "PC",
       {},
       {},
       ' ',
       Altitude{2000}},
      {"R27",
       "",
       30,
       ProcedureKind::approach,
       'R',
       PT::RF,
       "XB012",
       "PC",
       {},
       3.9,
       ' ',
       Altitude{1200}},
      {"R27",
       "",
       40,
       ProcedureKind::approach,
       'R',
       PT::TF,
       "RW27",
       "PG",
       {},
       {},
       ' ',
       Altitude{65}},
      {"R27", "", 50, ProcedureKind::approach, 'R', PT::CA, "", "", 270.0, {}, '+', Altitude{800}},
      {"R27",
       "",
       60,
       ProcedureKind::approach,
       'R',
       PT::DF,
       "XB030",
       "PC",
       {},
       {},
       '+',
       Altitude{3000}},
      {"R27",
       "",
       70,
       ProcedureKind::approach,
       'R',
       PT::HM,
       "XB030",
       "PC",
       90.0,
       {},
       ' ',
       Altitude{3000}},
  };
  for (const Case& c : cases) {
    const std::string name = c.procedure + " " + c.transition + " " + std::to_string(c.sequence);
    const ProcedureLeg* l = find_leg(r.data, c.procedure, c.transition, c.sequence);
    ASSERT_NE(l, nullptr) << name;
    EXPECT_EQ(l->kind, c.kind) << name;
    EXPECT_EQ(l->airport, c.kind == ProcedureKind::sid ? "KXAA" : "KXBB") << name;
    EXPECT_EQ(l->route_type, c.route_type) << name;
    EXPECT_EQ(path_terminator_code(l->path_terminator), path_terminator_code(c.terminator)) << name;
    EXPECT_EQ(l->fix.ident, c.fix) << name;
    EXPECT_EQ(l->fix.section, c.fix_section) << name;
    EXPECT_EQ(l->fix.region, c.fix.empty() ? "" : "K7") << name;
    EXPECT_EQ(l->course_deg, c.course) << name;
    EXPECT_EQ(l->distance_nm, c.distance) << name;
    EXPECT_EQ(l->altitude_description, c.altitude_description) << name;
    EXPECT_EQ(l->altitude1, c.altitude1) << name;
  }
  EXPECT_EQ(r.data.legs.size(), std::size(cases));
}

TEST(Arinc424, DecodesTheFieldsParticularToLegs) {
  const Read r = read_fixture();
  ASSERT_TRUE(r.ok) << r.error;

  const ProcedureLeg* cf = find_leg(r.data, "ALFA1", "RW09", 30);
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(cf->recommended_navaid.ident, "XAV");
  EXPECT_EQ(cf->recommended_navaid.section, "D ");
  EXPECT_EQ(cf->theta_deg, 240.0);
  EXPECT_EQ(cf->rho_nm, 12.0);

  const ProcedureLeg* df = find_leg(r.data, "ALFA1", "RW09", 40);
  ASSERT_NE(df, nullptr);
  EXPECT_EQ(df->turn_direction, 'R');
  EXPECT_TRUE(df->turn_direction_valid);
  EXPECT_TRUE(df->description.fly_over());
  EXPECT_EQ(df->altitude2, (Altitude{8000}));
  EXPECT_EQ(df->speed_limit_kt, 250);
  EXPECT_EQ(df->speed_limit_description, '-');

  EXPECT_EQ(find_leg(r.data, "ALFA1", "BRAVO", 20)->transition_altitude_ft, 18000);
  EXPECT_EQ(find_leg(r.data, "CHAR1", "RW09", 20)->recommended_navaid.ident, "XAV");

  const ProcedureLeg* iaf = find_leg(r.data, "R27", "XB", 10);
  EXPECT_TRUE(iaf->description.initial_approach_fix());
  const ProcedureLeg* pi = find_leg(r.data, "R27", "XB", 20);
  EXPECT_EQ(pi->turn_direction, 'L');
  EXPECT_EQ(pi->recommended_navaid.section, "DB");

  EXPECT_TRUE(find_leg(r.data, "R27", "", 10)->description.intermediate_fix());
  const ProcedureLeg* faf = find_leg(r.data, "R27", "", 20);
  EXPECT_TRUE(faf->description.final_approach_fix());
  EXPECT_FALSE(faf->description.missed_approach_point());
  EXPECT_EQ(faf->vertical_angle_deg, -3.0);

  const ProcedureLeg* rf = find_leg(r.data, "R27", "", 30);
  EXPECT_EQ(rf->turn_direction, 'L');
  EXPECT_EQ(rf->arc_radius_nm, 2.5);
  EXPECT_EQ(rf->arc_centre.ident, "XB020");
  EXPECT_EQ(rf->arc_centre.region, "K7");
  EXPECT_EQ(rf->arc_centre.section, "PC");

  const ProcedureLeg* map = find_leg(r.data, "R27", "", 40);
  EXPECT_TRUE(map->description.missed_approach_point());
  EXPECT_TRUE(map->description.fly_over());
  EXPECT_TRUE(find_leg(r.data, "R27", "", 50)->description.missed_approach_start());

  const ProcedureLeg* hold = find_leg(r.data, "R27", "", 70);
  EXPECT_TRUE(hold->description.holding_fix());
  EXPECT_EQ(hold->turn_direction, 'R');
  EXPECT_EQ(hold->hold_time_min, 1.0);
  EXPECT_EQ(hold->distance_nm, std::nullopt);
}

TEST(Arinc424, AttachesAContinuationOnlyToTheLegItContinues) {
  const Read r = read_fixture();
  ASSERT_TRUE(r.ok) << r.error;
  const ProcedureLeg* faf = find_leg(r.data, "R27", "", 20);
  ASSERT_NE(faf, nullptr);
  ASSERT_EQ(faf->continuations.size(), 1u);
  EXPECT_EQ(faf->continuations[0].number, '2');
  EXPECT_EQ(faf->continuations[0].application, 'W');
  EXPECT_TRUE(faf->continuations[0].text.starts_with("SBAS DATA"));
  // The continuation of leg 10 that comes after leg 70 is left out, not given to either.
  EXPECT_TRUE(find_leg(r.data, "R27", "", 10)->continuations.empty());
  EXPECT_TRUE(find_leg(r.data, "R27", "", 70)->continuations.empty());
}

}  // namespace
}  // namespace crewdesk::procedures
