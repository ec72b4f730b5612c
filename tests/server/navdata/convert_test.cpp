/*
 * Checks how parsed FlightGear records become stored rows. Airports are built in memory and passed
 * to build_airport with a context that may carry a magnetic model, and the stored airport and
 * runway rows are then compared with known values. Navaid records go through build_navaids as one
 * batch, because parts such as a localizer and its glideslope have to find each other. Values the
 * source lacks must come out absent and not as zero.
 */
#include "navdata/convert.hpp"

#include <gtest/gtest.h>

#include "navdata/geo.hpp"
#include "navdata/text.hpp"

namespace crewdesk::navdata {
namespace {

// Both ends belong to a single Runway, which build_airport later turns into one stored row per
// end. The width is in metres.
Airport create_airport_with_runway(const std::string& ident, RunwayEnd a, RunwayEnd b) {
  Airport ap;
  ap.ident = ident;
  ap.name = "Test";
  ap.elevation_ft = 100;
  Runway r;
  r.width_m = 45.0;
  r.surface = 1;
  r.ends = {std::move(a), std::move(b)};
  ap.runways.push_back(std::move(r));
  return ap;
}

// The displaced threshold is in metres here, and is stored in feet.
RunwayEnd create_end(std::string number, double lat, double lon, double displaced_m = 0) {
  RunwayEnd e;
  e.number = std::move(number);
  e.pos = {lat, lon};
  e.displaced_threshold_m = displaced_m;
  return e;
}

// Spaces are trimmed, letters upper-cased and a single digit padded: 9 becomes RW09. An ident that
// starts with a letter, such as h1, gets no padding.
TEST(Convert, NamesRunwayEndsTheArincWay) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"16L", "RW16L"}, {"9", "RW09"},  {"4R", "RW04R"},
               {"36", "RW36"},   {"h1", "RWH1"}, {" 08t ", "RW08T"}};
  for (const auto& c : cases) EXPECT_EQ(runway_ident(c.in), c.out) << c.in;
}

TEST(Convert, GivesRunwayEndsTrueAndMagneticBearingsAndDimensions) {
  // KSEA 16L/34R as the FlightGear data has it.
  const Airport ap =
      create_airport_with_runway("KSEA", create_end("16L", 47.46379733, -122.30775222, 0),
                                 create_end("34R", 47.43117533, -122.30804122, 100.0));
  AirportContext ctx;
  // Without a model the magnetic bearings stay absent, as the metadata test below shows.
  ctx.model = &MagneticModel::builtin();
  ctx.declination_year = 2025.0;
  ctx.declination_date = "2025-01-01";
  const BuiltAirport b = build_airport(ap, 7, ctx);
  ASSERT_EQ(b.runways.size(), 2u);
  const StoredRunway& r16 = b.runways[0];
  const StoredRunway& r34 = b.runways[1];
  EXPECT_EQ(r16.ident, "RW16L");
  EXPECT_EQ(r16.opposite_ident, "RW34R");
  EXPECT_NEAR(*r16.true_bearing, 180.34, 0.01);  // as the localizer of that runway reads
  // The opposite end has the reciprocal bearing: 180.34 less 180.
  EXPECT_NEAR(*r34.true_bearing, 0.34, 0.01);
  // Seattle's declination in 2025 is about 15 degrees east.
  ASSERT_TRUE(r16.declination.has_value());
  EXPECT_GT(*r16.declination, 14.5);
  EXPECT_LT(*r16.declination, 16.0);
  // East declination is positive and is subtracted. Normalizing matters for the other end, where
  // 0.34 less about 15 would be negative and has to wrap to about 345.
  EXPECT_NEAR(*r16.magnetic_bearing, normalize_deg(*r16.true_bearing - *r16.declination), 1e-9);
  EXPECT_EQ(r16.declination_date, "2025-01-01");
  EXPECT_NEAR(*r16.length_ft, 11900, 20);  // 16L/34R is 11 901 ft long
  // 45 m divided by 0.3048 is 147.6 ft.
  EXPECT_NEAR(*r16.width_ft, 147.6, 0.1);
  EXPECT_NEAR(*r34.displaced_threshold_ft, 328.1, 0.1);
  EXPECT_EQ(r16.surface_class, "H");
  EXPECT_EQ(b.airport.longest_runway_surface, "H");
  EXPECT_EQ(b.airport.ref_source, "runways");
  // With no datum in the metadata, the reference point lies midway between the runway ends:
  // 47.4638 and 47.4312 average to 47.4475.
  EXPECT_NEAR(*b.airport.lat, 47.4475, 0.001);
}

TEST(Convert, LeavesAbsentWhatTheDataDoesNotGive) {
  Airport ap;
  ap.ident = "XNOR";
  ap.name = "No runways";
  // The default context has no model, and the airport has neither runways nor metadata to derive
  // anything from.
  const BuiltAirport b = build_airport(ap, 1, AirportContext{});
  EXPECT_FALSE(b.airport.lat.has_value());
  EXPECT_FALSE(b.airport.iata.has_value());
  EXPECT_FALSE(b.airport.ifr_capability.has_value());
  EXPECT_FALSE(b.airport.longest_runway_surface.has_value());
  EXPECT_FALSE(b.airport.elevation_ft.has_value());
  // With no icao_code row, the airport's ident is used.
  EXPECT_EQ(b.airport.icao_code, "XNOR");
}

TEST(Convert, ReadsMetadataRows) {
  Airport ap = create_airport_with_runway("K00", create_end("02", 40.0, -70.0),
                                          create_end("20", 40.01, -70.0));
  // Metadata wins over derived values: kxyz replaces the ident K00 and is upper-cased, and FL180
  // is stored as 18000 feet.
  ap.metadata = {{"icao_code", "kxyz"},       {"iata_code", "XYZ"},
                 {"transition_alt", "18000"}, {"transition_level", "FL180"},
                 {"datum_lat", "40.005"},     {"datum_lon", "-70.001"}};
  const BuiltAirport b = build_airport(ap, 1, AirportContext{});
  EXPECT_EQ(b.airport.icao_code, "KXYZ");
  EXPECT_EQ(b.airport.iata, "XYZ");
  EXPECT_EQ(b.airport.transition_altitude_ft, 18000);
  EXPECT_EQ(b.airport.transition_level_ft, 18000);
  EXPECT_EQ(b.airport.ref_source, "metadata");
  // Longitude is what tells the sources apart: the datum latitude 40.005 is also the midpoint of
  // the runway, but both runway ends lie at -70.0.
  EXPECT_DOUBLE_EQ(*b.airport.lon, -70.001);
  EXPECT_FALSE(b.runways[0].magnetic_bearing.has_value()) << "no model given, no magnetic bearing";
}

TEST(Convert, KeepsStoredTextValidUtf8) {
  // The FlightGear files carry stray Latin-1 bytes; stored texts must still be UTF-8.
  Airport ap;
  ap.ident = "XLAT";
  ap.name = "Test";
  ap.metadata = {{"city\xe9", "Bogot\xe1"}};
  const BuiltAirport b = build_airport(ap, 1, AirportContext{});
  // Each stray byte, in keys as well as values, turns into U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(b.airport.metadata_json, "{\"city\xef\xbf\xbd\":\"Bogot\xef\xbf\xbd\"}");
  // C3 A9 is already a valid sequence and must pass unchanged, while the lone E9 is replaced.
  EXPECT_EQ(to_valid_utf8("Caf\xe9 \xc3\xa9"), "Caf\xef\xbf\xbd \xc3\xa9");
}

TEST(Convert, PairsNavaidPartsAndNamesFrequencies) {
  // VHF frequencies are given in hundredths of a MHz, so 11680 means 116.8. The meaning of param
  // depends on the record type.
  auto rec = [](int type, double lat, double lon, long freq, double param, std::string ident,
                std::string terminal, std::string runway, std::string name) {
    NavRecord r;
    r.type = type;
    r.pos = {lat, lon};
    r.frequency = freq;
    r.param = param;
    r.ident = std::move(ident);
    r.terminal = std::move(terminal);
    r.runway = std::move(runway);
    r.name = std::move(name);
    return r;
  };
  const NavaidSet set = build_navaids({
      rec(3, 47.435, -122.309, 11680, 19.0, "SEA", "", "", "SEATTLE VORTAC"),
      rec(12, 47.435, -122.309, 11680, 0.0, "SEA", "", "", "SEATTLE VORTAC DME"),
      rec(4, 47.43, -122.308, 11030, 180.343, "ISNQ", "KSEA", "16L", "ILS-cat-I"),
      rec(6, 47.46, -122.309, 11030, 300180.343, "ISNQ", "KSEA", "16L", "GS"),
      rec(13, 57.1, 9.99, 11670, 0.0, "AAL", "", "", "AALBORG TACAN"),
      rec(2, 47.5, -122.3, 362, 0.0, "BF", "", "", "NOLLA LOM"),
  });
  ASSERT_EQ(set.vhf.size(), 2u);  // the VORTAC (with its DME) and the TACAN
  EXPECT_EQ(set.vhf[0].navaid_class, "VT");
  EXPECT_DOUBLE_EQ(set.vhf[0].frequency_mhz, 116.8);
  EXPECT_TRUE(set.vhf[0].dme_lat.has_value());
  EXPECT_EQ(set.vhf[1].navaid_class, "T");
  // The glideslope record is merged into the localizer with the same ident, airport and runway,
  // and does not make a second ILS.
  ASSERT_EQ(set.ils.size(), 1u);
  EXPECT_EQ(set.ils[0].category, "1");
  EXPECT_EQ(set.ils[0].runway_ident, "RW16L");
  // The glideslope's param packs two values: 300180.343 is 300 hundredths of a degree times 1000,
  // plus the bearing 180.343.
  EXPECT_DOUBLE_EQ(*set.ils[0].gs_angle, 3.0);
  // The key uses the normalized runway ident, so 16L has to be looked up as RW16L.
  EXPECT_EQ(set.localizers.at({"KSEA", "RW16L"}).ident, "ISNQ");
  EXPECT_EQ(set.ndbs[0].navaid_class, "C");

  // Code 50 gives ATIS or AWOS depending on the name, so the code alone does not settle the type.
  // Two-digit and four-digit codes are both covered.
  const struct {
    int code;
    const char* name;
    const char* type;
  } freqs[] = {{50, "ATIS", "ATIS"}, {50, "AWOS 3", "AWOS"}, {1051, "UNICOM", "UNIC"},
               {52, "DEL", "CLD"},   {53, "GND", "GND"},     {1054, "TWR", "TWR"},
               {55, "APP", "APP"},   {56, "DEP", "DEP"}};
  for (const auto& f : freqs)
    EXPECT_EQ(frequency_type(Frequency{f.code, 120.0, f.name}), f.type) << f.code;
}

}  // namespace
}  // namespace crewdesk::navdata
