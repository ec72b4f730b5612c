// TAF decoding: validity, change groups and the category of every period.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "expect_fields.hpp"
#include "weather/decoder.hpp"
#include "weather/record_json.hpp"

namespace crewdesk::weather {
namespace {

using nlohmann::json;
using testing::expect_fields;

// Half an hour after the 11:00 issue time used in many of the reports, so their bare day numbers
// resolve to May 2024.
const EpochSeconds kNow = epoch_from_utc(2024, 5, 15, 11, 30);

// Decodes and builds the record in one step with a default context, so the checks see the JSON a
// client would get. Tests about other dates pass their own `now`.
json decode(const std::string& raw, EpochSeconds now = kNow) {
  return taf_record(decode_taf(raw, now), RecordContext{});
}

// Turns a day and hour of a TAF group into epoch seconds: 1512 is `at(15, 12)`. The month is fixed
// to May 2024, so it fits reports decoded near `kNow`.
EpochSeconds at(int day, int hour, int minute = 0) {
  return epoch_from_utc(2024, 5, day, hour, minute);
}

TEST(TafDecoder, EveryChangeGroupGetsItsTimesConditionsAndCategory) {
  const json taf = decode(
      "TAF EGLL 151100Z 1512/1618 24012KT 9999 SCT030 BECMG 1515/1518 8000 BKN012 "
      "TEMPO 1518/1522 4000 RA BKN008 PROB30 TEMPO 1600/1604 0800 FG PROB40 1606/1609 3000 BR "
      "FM161200 30010KT CAVOK TX20/1514Z TN10/1605Z");
  // A null on the expected side demands that the member is absent, so the last entry says that
  // each group was understood.
  expect_fields(taf,
                {{"icaoId", "EGLL"},
                 {"issueTime", "2024-05-15T11:00:00Z"},
                 {"validTimeFrom", at(15, 12)},
                 {"validTimeTo", at(16, 18)},
                 {"unparsed", nullptr}},
                "header");
  const json& f = taf["fcsts"];
  // The base forecast plus five change groups. PROB30 TEMPO is one group, not two.
  ASSERT_EQ(f.size(), 6u);
  // Base, lasting until the FM group.
  expect_fields(f[0],
                {{"timeFrom", at(15, 12)},
                 {"timeTo", at(16, 12)},
                 {"wdir", 240},
                 {"wspd", 12},
                 {"visib", "9999"},
                 {"fltCat", "VFR"},
                 {"fcstChange", nullptr},
                 {"wxString", nullptr}},
                "base");
  // BECMG: its own lower cloud and visibility make it MVFR; the wind carries forward.
  expect_fields(f[1],
                {{"timeFrom", at(15, 15)},
                 {"timeTo", at(15, 18)},
                 {"fcstChange", "BECMG"},
                 {"wxString", "BECMG"},
                 {"wdir", 240},
                 {"visib", "8000"},
                 {"clouds", {"BKN012"}},
                 {"fltCat", "MVFR"}},
                "becmg");
  // BKN008 is a ceiling of 800 ft and 4000 m is about 2.5 miles. Either one alone would make the
  // period IFR.
  expect_fields(f[2],
                {{"fcstChange", "TEMPO"},
                 {"wxString", "TEMPO RA"},
                 {"visib", "4000"},
                 {"fltCat", "IFR"},
                 {"timeFrom", at(15, 18)},
                 {"timeTo", at(15, 22)}},
                "tempo");
  // PROB30 TEMPO keeps the clouds the BECMG group brought.
  expect_fields(f[3],
                {{"fcstChange", "PROB"},
                 {"probability", 30},
                 {"wxString", "PROB30 TEMPO FG"},
                 {"visib", "0800"},
                 {"clouds", {"BKN012"}},
                 {"fltCat", "LIFR"},
                 {"timeFrom", at(16, 0)}},
                "prob30 tempo");
  // PROB40 after a TEMPO: the temporary groups do not change the prevailing conditions.
  expect_fields(
      f[4],
      {{"wxString", "PROB40 BR"}, {"visib", "3000"}, {"clouds", {"BKN012"}}, {"fltCat", "IFR"}},
      "prob40");
  // FM: a new base with its own category, lasting to the end of the validity.
  expect_fields(f[5],
                {{"fcstChange", "FM"},
                 {"timeFrom", at(16, 12)},
                 {"timeTo", at(16, 18)},
                 {"wdir", 300},
                 {"visib", "9999"},
                 {"cover", "CAVOK"},
                 {"fltCat", "VFR"}},
                "fm");
  // Temperature groups belong to the whole forecast and not to a period, even when they follow an
  // FM group as they do here.
  ASSERT_EQ(taf["temps"].size(), 2u);
  expect_fields(taf["temps"][0], {{"type", "TX"}, {"temp", 20}, {"time", at(15, 14)}}, "tx");
  expect_fields(taf["temps"][1], {{"type", "TN"}, {"temp", 10}, {"time", at(16, 5)}}, "tn");
}

TEST(TafDecoder, FromGroupsChainAndTakeTheirOwnCategory) {
  const json taf = decode(
      "TAF KJFK 151120Z 1512/1618 18010KT P6SM SCT250 FM151800 20015G25KT 5SM -SHRA BKN025 "
      "FM160200 22008KT 2SM BR OVC008 RMK NXT FCST BY 151800Z");
  const json& f = taf["fcsts"];
  ASSERT_EQ(f.size(), 3u);
  const char* categories[] = {"VFR", "MVFR", "IFR"};
  // Each FM group ends the period before it, so the end times are the start times shifted by one,
  // with the end of the validity last.
  const EpochSeconds starts[] = {at(15, 12), at(15, 18), at(16, 2)};
  const EpochSeconds ends[] = {at(15, 18), at(16, 2), at(16, 18)};
  for (std::size_t i = 0; i < 3; ++i) {
    expect_fields(f[i], {{"fltCat", categories[i]}, {"timeFrom", starts[i]}, {"timeTo", ends[i]}},
                  "period " + std::to_string(i));
  }
  // The gust is split from the mean wind: 20015G25KT is 15 kt with gusts to 25.
  expect_fields(f[1], {{"wgst", 25}, {"wxString", "-SHRA"}, {"visib", "5SM"}}, "fm151800");
  // Text after RMK is kept as it is. The time 151800Z inside it must not start a period or count
  // as unparsed.
  EXPECT_EQ(taf["remarks"], "NXT FCST BY 151800Z");
  // The dump is evaluated when the check fails, and then the key exists. Reading a missing key
  // from a const object would be undefined behaviour.
  EXPECT_FALSE(taf.contains("unparsed")) << taf["unparsed"].dump();
}

TEST(TafDecoder, ValidityAcrossAMonthEnd) {
  struct Case {
    EpochSeconds now;
    const char* header;
    EpochSeconds from;
    EpochSeconds to;
  };
  // In the first case a report issued on day 31 has a validity starting on day 1, which has to
  // become 1 February and not 1 January. The second starts in January and ends at hour 24 of 1
  // February, which is 2 February 00:00.
  const Case cases[] = {
      {epoch_from_utc(2024, 1, 31, 23, 30), "312300Z 0100/0206", epoch_from_utc(2024, 2, 1, 0, 0),
       epoch_from_utc(2024, 2, 2, 6, 0)},
      // Hour 24 is midnight at the end of that day.
      {epoch_from_utc(2024, 1, 31, 17, 30), "311720Z 3118/0124", epoch_from_utc(2024, 1, 31, 18, 0),
       epoch_from_utc(2024, 2, 2, 0, 0)},
      {epoch_from_utc(2024, 5, 15, 5, 0), "150500Z 1506/1524", at(15, 6), at(16, 0)},
  };
  for (const auto& c : cases) {
    const json taf = decode(std::string("TAF ZSAM ") + c.header + " 09008KT 9999 FEW020", c.now);
    // The default of 0 turns a missing time into an ordinary mismatch, so the other cases still
    // run.
    EXPECT_EQ(taf.value("validTimeFrom", 0LL), c.from) << c.header;
    EXPECT_EQ(taf.value("validTimeTo", 0LL), c.to) << c.header;
  }
}

TEST(TafDecoder, AmendedAndCancelledForecasts) {
  // A cancelled forecast keeps its header and flags and has an empty list of periods. The list is
  // present, so readers can loop over it without a check.
  expect_fields(decode("TAF AMD EGLL 151130Z 1512/1618 CNL"),
                {{"amended", true}, {"cancelled", true}, {"fcsts", json::array()}}, "cnl");
  expect_fields(decode("TAF LFPG 151100Z NIL"), {{"nil", true}, {"fcsts", json::array()}}, "nil");
}

// The expectations are JSON text, so each case names just the members it is about; members it
// leaves out are not compared.
struct TafCase {
  const char* raw;
  const char* expected;  // JSON subset of the record; null members must be absent
  const char* periods;   // JSON list: a subset for each period, in order ("timeFrom"/"timeTo"
                         // as "ddhh" on the report's month)
};

// Carries no state of its own; it ties the parameter type to the test below.
class TafShapes : public ::testing::TestWithParam<TafCase> {};

// "ddhh" of May 2024, the month of kNow.
json period_times(const json& expected) {
  // Works on a copy, with "1604" becoming 16 May 04:00. Only the four keys listed here are
  // converted, and not those in nested objects. That is why the `time` members under `temps` in
  // the table are epoch seconds: 1715796000 is 15 May 18:00.
  json out = expected;
  for (const char* key : {"timeFrom", "timeTo", "validTimeFrom", "validTimeTo"}) {
    // Numbers and nulls pass through unchanged, so a case can still demand that a time is absent.
    if (!out.contains(key) || !out[key].is_string()) continue;
    const std::string ddhh = out[key];
    out[key] = at(std::stoi(ddhh.substr(0, 2)), std::stoi(ddhh.substr(2, 2)));
  }
  return out;
}

TEST_P(TafShapes, DecodesTheFieldsTheInterfaceReads) {
  const auto& c = GetParam();
  const json taf = decode(c.raw);
  expect_fields(taf, period_times(json::parse(c.expected)), c.raw);
  const json periods = json::parse(c.periods);
  // An extra or lost period fails here, before the loop pairs them by position.
  ASSERT_EQ(taf["fcsts"].size(), periods.size()) << c.raw;
  for (std::size_t i = 0; i < periods.size(); ++i)
    expect_fields(taf["fcsts"][i], period_times(periods[i]),
                  std::string(c.raw) + " / period " + std::to_string(i));
}

// Times need working out in the entry with the old notation. 150606 runs from 06 on day 15 to 06,
// which must be the next day, so it ends at 1606. Within that span the hours 02 to 04 can only
// fall on day 16, giving 1602 to 1604. In the first entry 11/2SM is one and a half miles, which is
// IFR although the ceiling of 2000 ft is not.
const TafCase kTafCases[] = {
    // Canadian visibility with the whole number run into the fraction, and more than 99 SM.
    {"TAF CYYZ 151130Z 1512/1618 24010KT P6SM FEW030 TEMPO 1512/1516 11/2SM -SHRA BKN020 "
     "FM151800 27012KT 120SM SKC",
     R"({"icaoId":"CYYZ","validTimeFrom":"1512","validTimeTo":"1618","unparsed":null})",
     R"([{"visib":"P6SM","fltCat":"VFR"},
         {"fcstChange":"TEMPO","timeFrom":"1512","timeTo":"1516","visib":"1 1/2SM","wxString":"TEMPO -SHRA",
          "fltCat":"IFR"},
         {"fcstChange":"FM","timeFrom":"1518","timeTo":"1618","visib":"120SM","cover":"SKC","fltCat":"VFR"}])"},
    // Before November 2008: ddhhhh validity, hour ranges in change groups, FMhhmm. TEMPO 1220 is
    // 12 to 20 h, not 1220 m.
    {"TAF EGLL 150500Z 150606 24012KT 9999 SCT030 TEMPO 1220 4000 RA BKN008 BECMG 0204 30010KT "
     "FM0400 27008KT 8000 BKN015",
     R"({"validTimeFrom":"1506","validTimeTo":"1606","unparsed":null})",
     R"([{"timeFrom":"1506","timeTo":"1604","visib":"9999","fltCat":"VFR"},
         {"fcstChange":"TEMPO","timeFrom":"1512","timeTo":"1520","visib":"4000","fltCat":"IFR"},
         {"fcstChange":"BECMG","timeFrom":"1602","timeTo":"1604","wdir":300,"visib":"9999"},
         {"fcstChange":"FM","timeFrom":"1604","timeTo":"1606","wdir":270,"visib":"8000","fltCat":"MVFR"}])"},
    // Weather given as alternatives, vicinity after an intensity.
    {"TAF OPKC 151100Z 1512/1618 24012KT 6000 HZ NSC PROB30 1518/1520 4000 SA/TSRA -VCTSRA",
     R"({"unparsed":null})",
     R"([{"wxString":"HZ"},
         {"fcstChange":"PROB","probability":30,"wxString":"PROB30 SA/TSRA -VCTSRA","visib":"4000",
          "timeFrom":"1518","timeTo":"1520"}])"},
    // Header words: delayed, numbered corrections, amended.
    {"TAF RTD KXYZ 151100Z 1512/1618 24012KT P6SM SCT030",
     R"({"icaoId":"KXYZ","delayed":true,"corrected":null,"unparsed":null})",
     R"([{"fltCat":"VFR"}])"},
    {"TAF AMD CCB KXYZ 151100Z 1512/1618 24012KT P6SM SCT030",
     R"({"icaoId":"KXYZ","amended":true,"corrected":true,"unparsed":null})",
     R"([{"fltCat":"VFR"}])"},
    // An FM group is self-contained: the vicinity thunderstorm before it does not carry over.
    {"TAF KEYW 131555Z 1316/1412 VRB03KT P6SM VCTS SCT025CB FM131800 VRB03KT P6SM SCT025",
     R"({"unparsed":null})",
     R"([{"wxString":"VCTS","clouds":["SCT025CB"]},
         {"fcstChange":"FM","wxString":null,"wx":null,"clouds":["SCT025"],"fltCat":"VFR"}])"},
    // Stations whose codes look like groups are stations.
    {"TAF TXKF 151100Z 1512/1618 09012KT 9999 FEW020 TX29/1518Z TN22/1610Z",
     R"({"icaoId":"TXKF","unparsed":null,"temps":[{"type":"TX","temp":29,"time":1715796000},
         {"type":"TN","temp":22,"time":1715853600}]})",
     R"([{"wdir":90}])"},
};

// Each entry becomes a test of its own, so one failing report does not hide the others.
INSTANTIATE_TEST_SUITE_P(RealWorld, TafShapes, ::testing::ValuesIn(kTafCases));

// Broken input must still give a record: the readable part is served and the groups that were not
// understood are listed as unparsed.
TEST(TafMalformed, ServesWhatItCouldRead) {
  struct Case {
    std::string raw;
    const char* expected;
  };
  std::string long_taf = "TAF EGLL 151100Z 1512/1618 24012KT 9999 SCT030";
  // Adds 24 characters a round, about 120,000 in all, to show that a very long report is decoded
  // to its end.
  for (int i = 0; i < 5'000; ++i) long_taf += " TEMPO 1518/1522 4000 RA";
  // Empty input still gets its `rawTAF` and an empty list of periods. In the last case day 35 does
  // not exist, so the group is reported as unparsed and no validity is guessed.
  const Case cases[] = {
      {"", R"({"rawTAF":"","fcsts":[],"icaoId":null})"},
      {"TAF", R"({"rawTAF":"TAF","fcsts":[]})"},
      {"TAF EGLL 151100Z", R"({"icaoId":"EGLL","validTimeFrom":null,"fcsts":[]})"},
      // A change group cut short keeps its place and takes the prevailing conditions.
      {"TAF EGLL 151100Z 1512/1618 24012KT 9999 BKN020 TEMPO", R"({"unparsed":null})"},
      {"TAF EGLL 151100Z 1512/1618 24012KT 9999 SCT030 FMXX12 GARBAGE",
       R"({"unparsed":["FMXX12","GARBAGE"]})"},
      {"TAF EGLL 151100Z 3512/3618 24012KT", R"({"validTimeFrom":null,"unparsed":["3512/3618"]})"},
  };
  for (const auto& c : cases) expect_fields(decode(c.raw), json::parse(c.expected), c.raw);

  const json cut = decode("TAF EGLL 151100Z 1512/1618 24012KT 9999 BKN020 TEMPO");
  ASSERT_EQ(cut["fcsts"].size(), 2u);
  // Without a time group the period has no start, but it keeps its place in the list. Its MVFR
  // comes from the prevailing BKN020, a ceiling of 2000 ft.
  expect_fields(cut["fcsts"][1], {{"wxString", "TEMPO"}, {"fltCat", "MVFR"}, {"timeFrom", nullptr}},
                "cut tempo");

  const json big = decode(long_taf);
  // The base period plus one for each of the 5,000 groups. Identical neighbours are neither merged
  // nor cut off.
  EXPECT_EQ(big["fcsts"].size(), 5'001u);
}

}  // namespace
}  // namespace crewdesk::weather
