// The weather endpoints through the real server, over reports stored by the import command
// and the X-Plane fixtures (station names and positions for the simulated source).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/commands.hpp"
#include "support/imported_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;

std::string fixture(const std::string& name) {
  return fixture_path("weather/" + name);
}

// A server whose database already holds the weather fixtures, imported by the CLI.
class WeatherApi : public ImportedServerTest {
 protected:
  // The import runs before start(), so the server comes up on a database that already holds the
  // reports. A fatal assertion here makes GoogleTest skip the test body, so no test runs against a
  // half-filled database.
  void SetUp() override {
    const int rc = run_server_command("import weather " + fixture("reports.txt") + " " +
                                          fixture("metars.cache.csv") + " " +
                                          fixture("tafs.cache.csv") + " --data " + data_.string(),
                                      import_output_);
    // Exit code 0 is expected although reports.txt contains two entries that cannot be imported:
    // skipped entries are reported in the output, they do not fail the command.
    ASSERT_EQ(rc, 0) << import_output_;
    std::string nav;
    ASSERT_EQ(import_xplane_fixtures(data_, nav), 0) << nav;
    start();
  }

  // Each call also leaves the HTTP status in status_, so a test has to check status_ before its
  // next get().
  json get(const std::string& target) { return get_api(target); }

  // Kept from SetUp() so that a test can check the summary and the per-line messages of the
  // import.
  std::string import_output_;
};

TEST_F(WeatherApi, ImportCommandReportsWhatItStoredAndSkipped) {
  EXPECT_NE(import_output_.find("reports.txt: 4 reports (3 METAR, 1 TAF), 2 not imported"),
            std::string::npos)
      << import_output_;
  EXPECT_NE(import_output_.find("reports.txt:12: no observation time (ddhhmmZ)"),
            std::string::npos);
  // The total covers all three files: 4 from reports.txt, 1 from the TAF cache (the repeat import
  // below counts it) and so 2 from the METAR cache.
  EXPECT_NE(import_output_.find("stored 7 new, 0 corrected, 0 already present"), std::string::npos);
  // Importing the same file again adds nothing.
  std::string again;
  ASSERT_EQ(run_server_command(
                "import weather " + fixture("tafs.cache.csv") + " --data " + data_.string(), again),
            0);
  EXPECT_NE(again.find("stored 0 new, 0 corrected, 1 already present"), std::string::npos) << again;
  std::string failed;
  // One unreadable path is enough for a non-zero exit, even when the other file on the command
  // line is good.
  EXPECT_NE(run_server_command("import weather " + fixture("reports.txt") +
                                   " /nonexistent --data " + data_.string(),
                               failed),
            0);
}

TEST_F(WeatherApi, OneStationAnswersOneRecordWithItsOwnTime) {
  // The code is sent in lower case and must still match the stored EGLL.
  const json env = get("/weather/metar?ids=egll");
  ASSERT_EQ(status_, 200) << env.dump();
  const json& r = env["data"];
  // A single requested station gives a bare object, not a list of one. Stopping here matters
  // because a const json throws when indexed by key if it is not an object.
  ASSERT_TRUE(r.is_object()) << env.dump();
  EXPECT_EQ(r["icaoId"], "EGLL");
  EXPECT_EQ(r["rawOb"], "EGLL 151150Z 24015G25KT 200V280 9999 FEW030 SCT045 18/09 Q1013 NOSIG");
  EXPECT_EQ(r["obsTime"], 1715773800);  // 2024-05-15T11:50:00Z, as the file said
  EXPECT_EQ(r["source"], "imported");
  EXPECT_EQ(r["stale"], true);
  // FEW and SCT layers do not form a ceiling, so only the 9999 visibility counts and the category
  // is VFR.
  EXPECT_EQ(r["fltCat"], "VFR");
  EXPECT_EQ(r["visib"], "9999");
  EXPECT_EQ(r["name"], "London Heathrow");

  // A lone station with nothing to show is still a successful request: status 200 with null data.
  const json none = get("/weather/metar?ids=LFPG");
  EXPECT_EQ(status_, 200);
  EXPECT_TRUE(none["data"].is_null());
}

TEST_F(WeatherApi, SeveralStationsAnswerAListInTheOrderAsked) {
  // Five codes go in and three records come out: the encoded space before zsam is trimmed and the
  // code upper-cased, XXXX is left out without an error, and the second RJTT is dropped.
  const json env = get("/weather/metar?ids=RJTT,%20zsam,EGLL,XXXX,RJTT");
  ASSERT_EQ(status_, 200) << env.dump();
  std::vector<std::string> ids;
  for (const auto& r : env["data"]) ids.push_back(r["icaoId"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"RJTT", "ZSAM", "EGLL"}));

  const json tafs = get("/weather/taf?ids=ZSAM,EGLL");
  // The size checks are fatal because indexing a const json array past its end is unchecked.
  ASSERT_EQ(tafs["data"].size(), 2u) << tafs.dump();
  const json& zsam = tafs["data"][0];
  EXPECT_EQ(zsam["validTimeFrom"], 1715774400);
  ASSERT_EQ(zsam["fcsts"].size(), 2u);
  // The two change groups surface differently: TEMPO appears inside wxString, while BECMG is
  // expected in fcstChange.
  EXPECT_EQ(zsam["fcsts"][1]["wxString"], "TEMPO SHRA");
  EXPECT_EQ(zsam["fcsts"][1]["fltCat"], "IFR");
  EXPECT_EQ(tafs["data"][1]["fcsts"][1]["fcstChange"], "BECMG");
  EXPECT_EQ(tafs["data"][1]["fcsts"][1]["fltCat"], "MVFR");
}

TEST_F(WeatherApi, BadQueriesNameTheField) {
  struct Case {
    const char* target;
    const char* message;
  };
  // The messages are compared in full, so rewording one in the server breaks this table. Commas
  // alone count as no ids at all, and a space inside a code is an error although one around it is
  // trimmed. "nan" has its own row because common number parsers accept it. Only latitudes have a
  // min/max order rule; a minLon above maxLon means a box across the antimeridian.
  const Case cases[] = {
      {"/weather/metar", "ids is required: one or more station codes separated by commas"},
      {"/weather/metar?ids=,,", "ids is required: one or more station codes separated by commas"},
      {"/weather/metar?ids=EGLL,EG%20LL",
       "ids has \"EG LL\", which is not a station code (4 letters or digits)"},
      {"/weather/taf?ids=EGLL;DROP",
       "ids has \"EGLL;DROP\", which is not a station code (4 letters or digits)"},
      {"/weather/metarAround", "bbox is required: minLon,minLat,maxLon,maxLat"},
      {"/weather/metarAround?bbox=1,2,3",
       "bbox must be minLon,minLat,maxLon,maxLat (four numbers)"},
      {"/weather/metarAround?bbox=1,2,3,4,5",
       "bbox must be minLon,minLat,maxLon,maxLat (four numbers)"},
      {"/weather/metarAround?bbox=a,2,3,4",
       "bbox must be minLon,minLat,maxLon,maxLat (four numbers), not \"a\""},
      {"/weather/metarAround?bbox=nan,2,3,4",
       "bbox must be minLon,minLat,maxLon,maxLat (four numbers), not \"nan\""},
      {"/weather/metarAround?bbox=-190,2,3,4", "bbox longitudes must lie between -180 and 180"},
      {"/weather/metarAround?bbox=1,95,3,4", "bbox latitudes must lie between -90 and 90"},
      {"/weather/metarAround?bbox=1,40,3,30", "bbox minLat must not be above maxLat"},
  };
  for (const auto& c : cases) {
    const json env = get(c.target);
    EXPECT_EQ(status_, 400) << c.target;
    EXPECT_EQ(env["code"], 400) << c.target;
    EXPECT_EQ(env["message"], c.message) << c.target;
  }
  std::string many = "/weather/metar?ids=";
  // Builds K100 to K200, 101 well-formed codes and so one over the limit. They are all different,
  // so dropping duplicates cannot bring the list back to 100.
  for (int i = 0; i < 101; ++i) many += "K" + std::to_string(100 + i) + ",";
  EXPECT_EQ(get(many)["message"], "ids lists more than 100 stations");
}

TEST_F(WeatherApi, StationsWithAPositionButNoReportAreSimulatedAndSayItAtEveryLevel) {
  const json env = get("/weather/metar?ids=ZSPD,KSEA,XNOR");
  ASSERT_EQ(status_, 200) << env.dump();
  // Three stations are asked for and two answered: XNOR is left out of the list, not returned as
  // null.
  ASSERT_EQ(env["data"].size(), 2u) << env.dump();
  for (const auto& r : env["data"]) {
    EXPECT_EQ(r["source"], "simulated") << r.dump();
    EXPECT_EQ(r["stale"], false);
    // The marker is in the report text as well, so the raw line still shows it is simulated when
    // read without the source field.
    EXPECT_TRUE(r["rawOb"].get<std::string>().ends_with(" RMK SIMULATED")) << r.dump();
    EXPECT_TRUE(r.contains("fltCat") && r.contains("wspd") && r.contains("visib") &&
                r.contains("altim"))
        << r.dump();
    EXPECT_FALSE(r.contains("unparsed")) << r.dump();
  }
  EXPECT_EQ(env["data"][0]["name"], "PUDONG");
  // US stations are written with statute miles and inches of mercury.
  EXPECT_TRUE(env["data"][1]["rawOb"].get<std::string>().find("SM ") != std::string::npos)
      << env.dump();
  const json taf = get("/weather/taf?ids=ZSPD");
  EXPECT_EQ(taf["data"]["source"], "simulated");
  EXPECT_FALSE(taf["data"]["fcsts"].empty());
}

TEST_F(WeatherApi, MetarAroundAnswersTheStationsInTheBox) {
  const json env = get("/weather/metarAround?bbox=120,30,123,32");
  ASSERT_EQ(status_, 200) << env.dump();
  // A set makes the check independent of the order of the answer. Longitude is not tested in the
  // loop; the exact set of stations covers it. ZSPD has no imported report, so the box search must
  // include simulated stations too.
  std::set<std::string> ids;
  for (const auto& r : env["data"]) {
    ids.insert(r["icaoId"].get<std::string>());
    EXPECT_GE(r["lat"].get<double>(), 30);
    EXPECT_LE(r["lat"].get<double>(), 32);
  }
  EXPECT_EQ(ids, (std::set<std::string>{"ZSPD", "ZSSS"}));
  // Across the antimeridian: nothing there in the fixtures, but a valid box.
  EXPECT_EQ(get("/weather/metarAround?bbox=170,-10,-170,10")["data"], json::array());
}

TEST_F(WeatherApi, NeedsTheClientKeyAndSaysSoWhenThereIsNothing) {
  // This goes straight through client_ with the full path instead of get(), so the request carries
  // no key and must be refused with 403.
  auto res = client_->get("/crewdesk-api/weather/metar?ids=EGLL");
  EXPECT_EQ(res.status, 403);
  // An empty list alone could mean that no advisories are in force; the message tells the caller
  // that there is no source to ask.
  const json sigmets = get("/weather/airsegmet");
  EXPECT_EQ(sigmets["data"], json::array());
  EXPECT_EQ(sigmets["message"], "no AIRMET/SIGMET source is configured");
}

}  // namespace
}  // namespace crewdesk::testing
