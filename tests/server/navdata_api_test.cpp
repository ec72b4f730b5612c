// The navigation data endpoints through the real server, over the X-Plane fixtures imported
// by the command line.
#include <gtest/gtest.h>

#include <string>

#include "api/navdata_records.hpp"
#include "support/commands.hpp"
#include "support/imported_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;

std::string fixture(const std::string& name) {
  return fixture_path("xplane/" + name);
}

class NavdataApi : public ImportedServerTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(import_xplane_fixtures(data_, import_output_), 0) << import_output_;
    start();
  }

  json get(const std::string& target) { return get_api(target); }

  std::string import_output_;
};

TEST_F(NavdataApi, ImportCommandSummarisesAndNamesBrokenLines) {
  EXPECT_NE(import_output_.find("Imported data cycle 1310 (written 2013.10, effective 2013-09-19)"),
            std::string::npos)
      << import_output_;
  EXPECT_NE(import_output_.find("9 airports"), std::string::npos) << import_output_;
  EXPECT_NE(import_output_.find("11 malformed lines were left out"), std::string::npos)
      << import_output_;
  EXPECT_NE(import_output_.find(fixture("apt.dat") + ":16: frequency is not a whole number: 1218O"),
            std::string::npos)
      << import_output_;

  std::string output;
  EXPECT_EQ(run_server_command(
                "import xplane " + fixture("missing.dat") + " --data " + data_.string(), output),
            1);
  EXPECT_NE(output.find("missing.dat: no such file"), std::string::npos) << output;
}

TEST_F(NavdataApi, RunwaysCarryTheFieldsTheInterfaceReads) {
  const json body = get("/airport/%20ksea%20/runways");
  ASSERT_EQ(status_, 200) << body.dump();
  const json& runways = body["data"];
  ASSERT_EQ(runways.size(), 4u);
  const json& r = runways[0];
  EXPECT_EQ(r["runway_identifier"], "RW16L");
  EXPECT_EQ(r["runway_true_bearing"], 180.34);
  EXPECT_NEAR(r["runway_magnetic_bearing"].get<double>(), 165.3, 0.5);
  EXPECT_EQ(r["runway_length"], 11901);
  EXPECT_EQ(r["runway_width"], 151);
  EXPECT_EQ(r["llz_identifier"], "ISNQ");
  EXPECT_EQ(r["llz_mls_gls_category"], "1");
  EXPECT_EQ(r["runway_latitude"], 47.46379733);
  EXPECT_EQ(r["magnetic_variation_date"], "2025-01-01");
  EXPECT_FALSE(r.contains("landing_threshold_elevation"))
      << "the files give no threshold elevation";

  const json egll = get("/airport/EGLL/runways")["data"];
  EXPECT_EQ(egll[0]["displaced_threshold_distance"], 1004);  // 306.02 m
}

TEST_F(NavdataApi, FrequenciesCarryTypeAndMegahertz) {
  const json list = get("/airport/ZSSS/frequencies")["data"];
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0]["communication_type"], "ATIS");
  EXPECT_EQ(list[0]["communication_frequency"], 132.25);
  EXPECT_EQ(list[1]["communication_type"], "CLD");
  EXPECT_EQ(list[4]["callsign"], "SHANGHAI APP SCTR 1");
  EXPECT_EQ(list[4]["frequency_units"], "V");
}

TEST_F(NavdataApi, LooksUpRecordsAndAnswers404ForUnknownOnes) {
  const json zspd = get("/info/airport/icao/zspd");
  ASSERT_EQ(status_, 200);
  EXPECT_EQ(zspd["data"]["airport_identifier"], "ZSPD");
  EXPECT_EQ(zspd["data"]["ifr_capability"], "Y");
  const auto id = zspd["data"]["id"].get<std::int64_t>();
  EXPECT_EQ(get("/info/airport/" + std::to_string(id))["data"]["airport_identifier"], "ZSPD");

  const json vors = get("/info/vors/identifier/SEA")["data"];
  ASSERT_EQ(vors.size(), 1u);
  EXPECT_EQ(get("/info/vor/" + std::to_string(vors[0]["id"].get<int>()))["data"]["vor_name"],
            "SEATTLE VORTAC");
  EXPECT_EQ(get("/info/ilss/identifier/ISNQ")["data"][0]["gs_angle"], 3.0);
  EXPECT_EQ(get("/info/airways/identifier/V4")["data"].size(), 4u);
  EXPECT_EQ(get("/info/waypoints/identifier/SESOY")["data"][0]["waypoint_latitude"], 47.354875);

  const struct {
    const char* target;
    int status;
    const char* message;
  } cases[] = {
      {"/airport/ZZZZ/runways", 404, "no airport ZZZZ in the navigation data"},
      {"/airport/KS%24A/runways", 400, "airport_icao must be 1 to 8 letters or digits"},
      {"/info/airport/999999", 404, "no airport with id 999999 in the navigation data"},
      {"/info/airport/abc", 400, "pk_id must be a positive whole number"},
      {"/info/vor/0", 400, "pk_id must be a positive whole number"},
      {"/info/ndb/424242", 404, "no NDB with id 424242 in the navigation data"},
      {"/info/ndbs/identifier/QQ", 404, "no NDB QQ in the navigation data"},
      {"/info/holding/1", 404,
       "holding patterns are not part of the X-Plane navigation data this server imports"},
      {"/info/holdings/identifier/ABC", 404,
       "holding patterns are not part of the X-Plane navigation data this server imports"},
  };
  for (const auto& c : cases) {
    const json body = get(c.target);
    EXPECT_EQ(status_, c.status) << c.target;
    EXPECT_EQ(body["code"], c.status) << c.target;
    EXPECT_EQ(body["message"], c.message) << c.target;
  }
}

TEST_F(NavdataApi, SearchTextValidatesItsQuery) {
  const struct {
    const char* query;
    int status;
    const char* field;  // nullptr: accepted
  } cases[] = {
      {"", 400, "keyword"},
      {"keyword=%20%20", 400, "keyword"},
      {"keyword=sea&type=navaid", 400, "type"},
      {"keyword=sea&page=0", 400, "page"},
      {"keyword=sea&page=two", 400, "page"},
      {"keyword=sea&limit=-3", 400, "limit"},
      {"keyword=sea&limit=1.5", 400, "limit"},
      {"keyword=sea&page=99999", 400, "page"},
      {"keyword=sea&limit=500", 200, nullptr},
      {"keyword=sea&type=ALL&page=%201%20&limit=30", 200, nullptr},
  };
  for (const auto& c : cases) {
    const json body = get(std::string("/search/text?") + c.query);
    EXPECT_EQ(status_, c.status) << c.query;
    if (c.field != nullptr) {
      EXPECT_EQ(body["code"], 400) << c.query;
      EXPECT_EQ(body["data"]["field"], c.field) << c.query;
    }
  }
  EXPECT_EQ(get("/search/text?keyword=sea&limit=500")["data"]["limit"], 50) << "limit is clamped";
}

TEST_F(NavdataApi, SearchTextAnswersTheFiveLists) {
  const json all = get("/search/text?keyword=sea&type=all&page=1&limit=30")["data"];
  for (const char* list : {"airports", "vors", "ndbs", "airways", "waypoints"})
    EXPECT_TRUE(all[list].is_array()) << list;
  ASSERT_FALSE(all["airports"].empty());
  EXPECT_EQ(all["airports"][0]["airport_identifier"], "KSEA");
  EXPECT_EQ(all["vors"][0]["vor_identifier"], "SEA");
  EXPECT_EQ(all["vors"][0]["navaid_class"], "VT");

  // Two letters: the mixed search matches identifiers and codes (an airport search needs three).
  const json short_all = get("/search/text?keyword=zs&type=all&page=1&limit=20")["data"];
  EXPECT_EQ(short_all["airports"].size(), 3u);
  const json airports = get("/search/text?keyword=sea&type=airport&page=1&limit=20")["data"];
  EXPECT_FALSE(airports["airports"].empty());
  EXPECT_TRUE(airports["vors"].empty()) << "the VOR SEA is left out of an airport search";
  EXPECT_EQ(get("/search/text?keyword=v4&type=all")["data"]["airways"][0]["route_identifier"],
            "V4");
}

TEST_F(NavdataApi, PositionSearchIsNearestFirstWithinTheRange) {
  const json near = get("/map/search/by-location?lat=47.44&lon=-122.30&range=10")["data"];
  ASSERT_EQ(status_, 200);
  ASSERT_EQ(near["airports"].size(), 1u);
  EXPECT_EQ(near["airports"][0]["airport_identifier"], "KSEA");
  EXPECT_LT(near["airports"][0]["distance_nm"].get<double>(), 1.0);
  EXPECT_EQ(near["ndbs"][0]["ndb_identifier"], "BF");
  EXPECT_EQ(near["airways"].size(), 3u);  // J1, V4, V495 meet at SEA
  EXPECT_EQ(get("/map/search/by-location?lat=47.44&lon=-122.30&range=1")["data"]["ndbs"].size(),
            0u);
  EXPECT_EQ(get("/map/search/by-location?lat=47.44&lon=-122.30&range=9999")["data"]["range"],
            250.0);

  const struct {
    const char* query;
    const char* field;
  } cases[] = {{"lon=1", "lat"},
               {"lat=91&lon=0", "lat"},
               {"lat=1&lon=east", "lon"},
               {"lat=1&lon=0&range=0", "range"}};
  for (const auto& c : cases) {
    const json body = get(std::string("/map/search/by-location?") + c.query);
    EXPECT_EQ(status_, 400) << c.query;
    EXPECT_EQ(body["data"]["field"], c.field) << c.query;
  }
}

TEST_F(NavdataApi, AiracListsTheDataCycleAsItIsBesideTheCalendar) {
  const json data = get("/info/airac")["data"];
  ASSERT_EQ(status_, 200);
  int flagged = 0;
  for (const json& c : data["airacs"]) {
    if (c["is_current_db_effective"] == true) {
      ++flagged;
      EXPECT_EQ(c["airac_name"], "1310");
      EXPECT_EQ(c["effective_date"], "2013-09-19");
      EXPECT_EQ(c["cycle_number"], 10);
    }
  }
  EXPECT_EQ(flagged, 1);
  EXPECT_EQ(data["airacs"].size(), 14u);  // the data's cycle and 13 calendar cycles
  EXPECT_EQ(data["database"]["is_outdated"], true);
  EXPECT_EQ(data["database"]["data_cycle"], "2013.10");
}

TEST_F(NavdataApi, HistoryEntriesCarryTheAirportSnapshot) {
  const json zspd = get("/info/airport/icao/ZSPD")["data"];
  server_->create_user("pilot", "correct horse battery");
  const json session = server_->session("pilot", "correct horse battery");
  const auto auth = server_->bearer(session["access_token"].get<std::string>());
  auto added = client_->post("/crewdesk-api/user/history/add",
                             {{"item_type", "airport"}, {"item_id", zspd["id"]}}, auth);
  ASSERT_EQ(added.status, 200) << added.body;
  const json history = client_->get("/crewdesk-api/user/history", auth).json()["data"]["history"];
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["data"]["icao_code"], "ZSPD");
  EXPECT_EQ(history[0]["data"]["airport_name"], "PUDONG");
}

TEST_F(NavdataApi, AnImportWhileServingIsPickedUp) {
  std::string output;
  ASSERT_EQ(
      run_server_command("import xplane " + fixture("v1100") + " --data " + data_.string(), output),
      0)
      << output;
  server_->app().services().navdata->search.refresh();
  EXPECT_EQ(
      get("/search/text?keyword=pvg&type=airport")["data"]["airports"][0]["airport_identifier"],
      "ZSPD");
  EXPECT_EQ(get("/airport/KSEA/runways")["code"], 404);
  EXPECT_EQ(get("/info/airac")["data"]["database"]["airac_name"], "2501");
}

TEST(NavdataRecords, TextFormsEqualTheJsonForms) {
  navdata::StoredRunway r;
  r.id = 5;
  r.ident = "RW09L";
  r.opposite_ident = "RW27R";
  r.lat = 51.47747035;
  r.lon = -0.48962591;
  r.true_bearing = 89.6361;
  r.magnetic_bearing = 88.6;
  r.declination = 1.0361;
  r.declination_date = "2025-01-01";
  r.length_ft = 12799.6;
  r.width_ft = 164.0;
  r.surface = "Asphalt";
  r.surface_class = "H";
  r.surface_code = 1;
  r.llz_identifier = "ILL";
  r.touchdown_lights = true;
  r.centreline_lights = false;
  r.edge_lights = 3;
  EXPECT_EQ(json::parse(api::runway_text(r, "EGLL")), api::runway_json(r, "EGLL"));

  navdata::StoredFrequency f;
  f.id = 9;
  f.type = "TWR";
  f.name = "Tower \"North\" \\ 2\x01 \xc3\xa9";
  f.mhz = 118.7;
  const std::string text = api::frequency_text(f, "EGLL");
  EXPECT_EQ(json::parse(text), api::frequency_json(f, "EGLL")) << text;
}

}  // namespace
}  // namespace crewdesk::testing
