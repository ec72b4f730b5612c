// METAR decoding: a table of real-world report shapes, the category boundaries and the
// malformed cases, checked through the records the interface reads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "expect_fields.hpp"
#include "weather/decoder.hpp"
#include "weather/flight_category.hpp"
#include "weather/record_json.hpp"

namespace crewdesk::weather {
namespace {

using nlohmann::json;
using testing::expect_fields;

const EpochSeconds kNow = epoch_from_utc(2024, 5, 15, 12, 0);

json decode(const std::string& raw, EpochSeconds now = kNow) {
  return metar_record(decode_metar(raw, now), RecordContext{});
}

struct MetarCase {
  const char* raw;
  const char* expected;  // JSON subset; null members must be absent
};

class MetarShapes : public ::testing::TestWithParam<MetarCase> {};

TEST_P(MetarShapes, DecodesTheFieldsTheInterfaceReads) {
  const auto& c = GetParam();
  expect_fields(decode(c.raw), json::parse(c.expected), c.raw);
}

const MetarCase kMetarCases[] = {
    // Wind with gust and variable sector, metres, two layers, QNH in hPa, NOSIG.
    {"METAR EGLL 151150Z 24015G25KT 200V280 9999 FEW030 SCT045 18/09 Q1013 NOSIG",
     R"({"icaoId":"EGLL","metarType":"METAR","wdir":240,"wspd":15,"wgst":25,"wdirVarFrom":200,"wdirVarTo":280,
         "visib":"9999","clouds":["FEW030","SCT045"],"cover":"SCT","temp":18,"dewp":9,"altim":1013,
         "fltCat":"VFR","reportTime":"2024-05-15T11:50:00Z","ceiling":null,"unparsed":null})"},
    // US shape: VRB, whole plus fraction of a mile, mist, low overcast, inHg, remarks ignored.
    {"KJFK 151151Z VRB03KT 1 1/2SM BR OVC004 12/11 A2992 RMK AO2 SLP132 T01220111",
     R"({"wdir":"VRB","wspd":3,"visib":"1 1/2SM","wxString":"BR","ceiling":400,"fltCat":"LIFR",
         "altim":1013.2,"altimInHg":29.92,"remarks":"AO2 SLP132 T01220111","unparsed":null})"},
    // Calm in MPS, CAVOK, temperatures below zero.
    {"UUEE 151200Z 00000MPS CAVOK M02/M05 Q1030",
     R"({"wdir":0,"wspd":0,"visib":"9999","cavok":true,"cover":"CAVOK","temp":-2,"dewp":-5,"fltCat":"VFR"})"},
    // MPS converted to knots with the raw kept; RVR, heavy thunderstorm, fog, vertical visibility.
    {"ZBAA 151200Z 18008G13MPS 0800 R36L/P1500N R36R/0600V1000U +TSRA FG VV002 20/19 Q1002",
     R"({"wspd":16,"wgst":25,"wspdUnit":"MPS","wspdRaw":8,"wgstRaw":13,"visib":"0800","wxString":"+TSRA FG",
         "vertVis":200,"ceiling":200,"cover":"VV","clouds":["VV002"],"fltCat":"LIFR",
         "rvr":[{"runway":"36L","value":1500,"qualifier":"P","trend":"N","unit":"m","raw":"R36L/P1500N"},
                {"runway":"36R","value":600,"max":1000,"trend":"U","unit":"m","raw":"R36R/0600V1000U"}]})"},
    // Kilometres per hour.
    {"LFPG 151200Z 27036KMH 9999 SCT040 16/07 Q1018",
     R"({"wspd":19,"wspdUnit":"KMH","wspdRaw":36,"fltCat":"VFR"})"},
    // More than six miles, a CB layer at exactly 3000 ft (MVFR boundary).
    {"KSFO 151156Z 28012KT P6SM BKN030CB 15/08 A3001",
     R"({"visib":"P6SM","clouds":["BKN030CB"],"cloudLayers":[{"cover":"BKN","base":3000,"type":"CB"}],
         "ceiling":3000,"fltCat":"MVFR"})"},
    // Directional minimum visibility; mist; the ceiling decides IFR.
    {"LIRF 151150Z 35010KT 4000 1500SW BR BKN008 14/13 Q1009",
     R"({"visib":"4000","visibMin":"1500","visibMinDir":"SW","fltCat":"IFR"})"},
    // No directional variation; TCU layer.
    {"EDDF 151150Z 22010KT 9999NDV FEW050TCU 21/10 Q1015",
     R"({"visib":"9999","clouds":["FEW050TCU"],"fltCat":"VFR"})"},
    // Less than a quarter mile: LIFR whatever the sky.
    {"KBOS 151154Z 00000KT M1/4SM FG VV001 09/09 A2990",
     R"({"visib":"M1/4SM","wdir":0,"wspd":0,"fltCat":"LIFR"})"},
    // Recent weather, vicinity showers, shallow fog, light rain-snow.
    {"ESSA 151150Z 31008KT 7000 -RASN VCSH MIFG BKN015 OVC030 01/M00 Q0995 RERA",
     R"({"wxString":"-RASN VCSH MIFG","recentWxString":"RERA","cover":"OVC","ceiling":1500,"fltCat":"MVFR",
         "temp":1,"dewp":0})"},
    // Trends: BECMG with FM/TL times and TEMPO with its own conditions and category.
    {"EHAM 151155Z 19012KT 9999 SCT025 13/08 Q1011 BECMG FM1300 TL1400 25015KT TEMPO 3000 SHRA "
     "BKN008",
     R"({"fltCat":"VFR","trends":[
         {"type":"BECMG","raw":"BECMG FM1300 TL1400 25015KT","from":"1300","until":"1400","wdir":250,"wspd":15,
          "wspdUnit":"KT","fltCat":"VFR"},
         {"type":"TEMPO","raw":"TEMPO 3000 SHRA BKN008","visib":"3000","wxString":"SHRA","cover":"BKN",
          "clouds":["BKN008"],"cloudLayers":[{"cover":"BKN","base":800}],"ceiling":800,
          "wx":[{"raw":"SHRA","intensity":"","descriptor":"SH","phenomena":["RA"]}],"fltCat":"IFR"}]})"},
    // AUTO with no cloud detected and missing CB detection; corrected report.
    {"METAR COR LFBO 151200Z AUTO 30005KT 9999 NCD //////CB 22/11 Q1017",
     R"({"auto":true,"corrected":true,"cover":"NCD","fltCat":"VFR","unparsed":null})"},
    // Whole miles on the IFR/MVFR boundaries, ten miles.
    {"KDEN 151153Z 36010KT 10SM FEW100 20/M01 A3010", R"({"visib":"10SM","fltCat":"VFR"})"},
    // Gusts above 99 kt with P, wind from 360.
    {"NZSP 151200Z 360P99GP120KT 0100 +BLSN VV/// M50/M55 Q0960",
     R"({"wdir":360,"wspd":99,"wgst":120,"wspdAbove":true,"wxString":"+BLSN","vertVis":null,"fltCat":"LIFR"})"},
    // Lower case, extra blanks and a closing '=' are tolerated; the served raw text is normalised.
    {"  egkk 151150z 25010kt 9999 bkn012 15/10 q1012=  ",
     R"({"icaoId":"EGKK","rawOb":"EGKK 151150Z 25010KT 9999 BKN012 15/10 Q1012","fltCat":"MVFR"})"},
    // Missing groups written as slashes are known, not garbage.
    {"LEMD 151200Z AUTO /////KT //// // ////// ///// Q////",
     R"({"unparsed":null,"wdir":null,"visib":null,"altim":null,"fltCat":null})"},
    // Wind shear and runway state groups are read over, not reported as unknown.
    {"UKBB 151200Z 09005MPS 6000 BR OVC004 05/04 Q1020 WS R36 R36/290050",
     R"({"unparsed":null,"fltCat":"LIFR"})"},
    // NIL report: nothing to decide a category on.
    {"METAR LPPT 151200Z NIL", R"({"nil":true,"fltCat":null,"icaoId":"LPPT"})"},
    // Australian trends: FMhhmm and INTER hhmm/hhmm end the observation, their weather and
    // clouds stay out of the current conditions and its category.
    {"METAR YPPH 151200Z 18010KT 9999 FEW030 15/10 Q1013 FM1230 20015KT 3000 SHRA BKN010 "
     "INTER 1300/1500 -TSRA",
     R"({"wdir":180,"visib":"9999","clouds":["FEW030"],"cover":"FEW","wxString":null,"ceiling":null,
         "fltCat":"VFR","unparsed":null,"trends":[
         {"type":"FM","raw":"FM1230 20015KT 3000 SHRA BKN010","from":"1230","wdir":200,"wspd":15,
          "wspdUnit":"KT","visib":"3000","wxString":"SHRA",
          "wx":[{"raw":"SHRA","intensity":"","descriptor":"SH","phenomena":["RA"]}],
          "clouds":["BKN010"],"cloudLayers":[{"cover":"BKN","base":1000}],"cover":"BKN",
          "ceiling":1000,"fltCat":"IFR"},
         {"type":"INTER","raw":"INTER 1300/1500 -TSRA","from":"1300","until":"1500","wxString":"-TSRA",
          "wx":[{"raw":"-TSRA","intensity":"-","descriptor":"TS","phenomena":["RA"]}],"fltCat":"VFR"}]})"},
    // TEMPO with the hhmm/hhmm period Australian stations give it.
    {"METAR YMML 151200Z 18010KT 9999 FEW030 15/10 Q1013 TEMPO 1230/1400 3000 SHRA BKN010 RMK "
     "RF00.0/000.0",
     R"({"clouds":["FEW030"],"wxString":null,"fltCat":"VFR","unparsed":null,"remarks":"RF00.0/000.0",
         "trends":[{"type":"TEMPO","raw":"TEMPO 1230/1400 3000 SHRA BKN010","from":"1230","until":"1400",
          "visib":"3000","wxString":"SHRA",
          "wx":[{"raw":"SHRA","intensity":"","descriptor":"SH","phenomena":["RA"]}],
          "clouds":["BKN010"],"cloudLayers":[{"cover":"BKN","base":1000}],"cover":"BKN",
          "ceiling":1000,"fltCat":"IFR"}]})"},
    // Vicinity after an intensity.
    {"KMIA 151153Z 09012KT 10SM -VCTSRA +VCTSRA SCT030CB 29/24 A3001",
     R"({"wxString":"-VCTSRA +VCTSRA","unparsed":null,"wx":[
         {"raw":"-VCTSRA","intensity":"-","vicinity":true,"descriptor":"TS","phenomena":["RA"]},
         {"raw":"+VCTSRA","intensity":"+","vicinity":true,"descriptor":"TS","phenomena":["RA"]}]})"},
    // RVR with a trailing slash or a slashed trend, runway states (closed by snow, the
    // abbreviated all-runways form) and an RVR without its value.
    {"UUDD 151200Z 03004MPS 9999 R08/6000FT/ R36/4000FT/D R23///// OVC020 M05/M08 Q1019 R21/SNOCLO "
     "R88/60D",
     R"({"unparsed":null,"fltCat":"MVFR",
         "rvr":[{"runway":"08","value":6000,"unit":"ft","raw":"R08/6000FT/"},
                {"runway":"36","value":4000,"unit":"ft","trend":"D","raw":"R36/4000FT/D"}],
         "runwayState":[{"runway":"21","state":"SNOCLO","snowClosed":true,"raw":"R21/SNOCLO"},
                        {"runway":"88","state":"60D","raw":"R88/60D"}]})"},
    {"UUEE 151200Z 00000MPS CAVOK M02/M05 Q1030 R06/290050 R32L/CLRD60 R/SNOCLO",
     R"({"unparsed":null,"runwayState":[{"runway":"06","state":"290050","raw":"R06/290050"},
         {"runway":"32L","state":"CLRD60","cleared":true,"raw":"R32L/CLRD60"},
         {"state":"SNOCLO","snowClosed":true,"raw":"R/SNOCLO"}]})"},
    // A delayed routine report and a third correction.
    {"KEWR 151151Z RTD 24010KT 10SM FEW030 15/10 A3000",
     R"({"delayed":true,"corrected":null,"wdir":240,"unparsed":null})"},
    {"METAR CCC CYYZ 151200Z 24010KT 15SM FEW030 15/10 A3000",
     R"({"corrected":true,"icaoId":"CYYZ","visib":"15SM","unparsed":null})"},
    {"CYYZ 151200Z CCB 24010KT 120SM FEW030 15/10 A3000",
     R"({"corrected":true,"visib":"120SM","fltCat":"VFR","unparsed":null})"},
};

INSTANTIATE_TEST_SUITE_P(RealWorld, MetarShapes, ::testing::ValuesIn(kMetarCases));

struct CategoryCase {
  const char* sky_and_visibility;
  const char* category;
};

class CategoryBoundaries : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryBoundaries, FollowsTheCeilingAndVisibilityLimits) {
  const auto& c = GetParam();
  const json record =
      decode(std::string("KXYZ 151150Z 18005KT ") + c.sky_and_visibility + " 10/05 A3000");
  EXPECT_EQ(record.value("fltCat", ""), c.category) << c.sky_and_visibility;
}

const CategoryCase kCategoryCases[] = {
    // Ceiling boundaries: below 500 LIFR, 500 IFR, 1000 and 3000 MVFR, above VFR.
    {"10SM BKN004", "LIFR"},
    {"10SM BKN005", "IFR"},
    {"10SM OVC009", "IFR"},
    {"10SM OVC010", "MVFR"},
    {"10SM BKN030", "MVFR"},
    {"10SM BKN031", "VFR"},
    {"10SM VV004", "LIFR"},
    // Only BKN, OVC and VV make a ceiling.
    {"10SM FEW002 SCT004", "VFR"},
    // The lowest ceiling layer counts.
    {"10SM SCT003 BKN020 OVC040", "MVFR"},
    // Visibility boundaries in statute miles: 1 IFR, 3 and 5 MVFR, above VFR.
    {"3/4SM SKC", "LIFR"},
    {"1SM SKC", "IFR"},
    {"2 3/4SM SKC", "IFR"},
    {"3SM SKC", "MVFR"},
    {"5SM SKC", "MVFR"},
    {"6SM SKC", "VFR"},
    {"M1SM SKC", "LIFR"},
    // Metres against 1 SM = 1609.344 m: 1600 m is under a mile, 8000 m under five.
    {"1600 NSC", "LIFR"},
    {"1700 NSC", "IFR"},
    {"4800 NSC", "IFR"},
    {"4900 NSC", "MVFR"},
    {"8000 NSC", "MVFR"},
    {"8100 NSC", "VFR"},
    // The stricter of the two decides.
    {"2SM BKN050", "IFR"},
    {"10SM OVC007", "IFR"},
    {"CAVOK", "VFR"},
};

INSTANTIATE_TEST_SUITE_P(Limits, CategoryBoundaries, ::testing::ValuesIn(kCategoryCases));

TEST(MetarTimes, ResolvesTheDayIntoTheRightMonth) {
  struct Case {
    EpochSeconds now;
    const char* time_group;
    const char* expected;
  };
  const Case cases[] = {
      {kNow, "151150Z", "2024-05-15T11:50:00Z"},
      // Just after midnight at a month end: yesterday's report belongs to last month.
      {epoch_from_utc(2024, 3, 1, 0, 10), "292350Z", "2024-02-29T23:50:00Z"},
      // Day 31 does not exist in February: the report is from January.
      {epoch_from_utc(2024, 3, 1, 0, 10), "312350Z", "2024-01-31T23:50:00Z"},
      // A report a few minutes ahead of this machine's clock stays in the next month.
      {epoch_from_utc(2024, 2, 29, 23, 58), "010005Z", "2024-03-01T00:05:00Z"},
      // Across a year end.
      {epoch_from_utc(2025, 1, 1, 0, 20), "312355Z", "2024-12-31T23:55:00Z"},
  };
  for (const auto& c : cases) {
    const json record =
        decode(std::string("EGLL ") + c.time_group + " 24010KT 9999 FEW030 15/10 Q1013", c.now);
    EXPECT_EQ(record.value("reportTime", ""), c.expected) << c.time_group;
  }
}

TEST(MetarRecord, ServedObservationTimeIsTheStoredOne) {
  const EpochSeconds stored = epoch_from_utc(2024, 5, 10, 6, 20);
  RecordContext ctx;
  ctx.obs_time = stored;
  ctx.stale = true;
  const json record =
      metar_record(decode_metar("EGLL 100620Z 24010KT 9999 FEW030 15/10 Q1013", kNow), ctx);
  EXPECT_EQ(record["obsTime"], stored);
  EXPECT_EQ(record["stale"], true);
  EXPECT_EQ(record["source"], "imported");
}

TEST(MetarMalformed, ServesWhatItCouldReadAndListsTheRest) {
  struct Case {
    std::string raw;
    const char* expected;
  };
  std::string long_line = "EGLL 151150Z 24010KT 9999";
  for (int i = 0; i < 20'000; ++i) long_line += " ZZ" + std::to_string(i);
  const Case cases[] = {
      {"", R"({"rawOb":"","icaoId":null,"fltCat":null,"unparsed":null})"},
      {"   \n\t ", R"({"rawOb":"","fltCat":null})"},
      {"EGLL", R"({"icaoId":"EGLL","obsTime":null,"fltCat":null})"},
      {"EGLL 151150Z 240", R"({"icaoId":"EGLL","wdir":null,"unparsed":["240"]})"},
      {"EGLL 151150Z XYZZY 24015KT 9999 ### BKN010 Q1013",
       R"({"wdir":240,"visib":"9999","altim":1013,"fltCat":"MVFR","unparsed":["XYZZY","###"]})"},
      // Out-of-range figures are not taken as weather.
      {"EGLL 151150Z 99915KT 9999 Q0012 A9999",
       R"({"wdir":null,"altim":null,"unparsed":["99915KT","Q0012","A9999"]})"},
      // Impossible time groups are not placed on the calendar.
      {"EGLL 321150Z 24010KT 9999", R"({"obsTime":null,"unparsed":["321150Z"]})"},
      {"EGLL 151150Z 24010KT 9999 FEW030 = EGKK 151150Z", R"({"unparsed":["EGKK","151150Z"]})"},
      {long_line, R"({"wdir":240,"unparsedCount":20000})"},
  };
  for (const auto& c : cases) {
    const json record = decode(c.raw);
    expect_fields(record, json::parse(c.expected), c.raw.substr(0, 60));
    if (record.contains("unparsed")) {
      EXPECT_LE(record["unparsed"].size(), Unparsed::kMaxKept);
    }
  }
}

TEST(VisibilityField, MetresAreFourDigitsAndMilesKeepTheirText) {
  struct Case {
    const char* group;
    const char* visib;
  };
  const Case cases[] = {{"0800", "0800"}, {"0050", "0050"},       {"9999", "9999"},
                        {"10KM", "9999"}, {"CAVOK", "9999"},      {"1/2SM", "1/2SM"},
                        {"P6SM", "P6SM"}, {"1 1/2SM", "1 1/2SM"}, {"M1/4SM", "M1/4SM"}};
  for (const auto& c : cases) {
    const json record = decode(std::string("EGLL 151150Z 24010KT ") + c.group + " FEW030");
    EXPECT_EQ(record.value("visib", ""), c.visib) << c.group;
  }
}

}  // namespace
}  // namespace crewdesk::weather
