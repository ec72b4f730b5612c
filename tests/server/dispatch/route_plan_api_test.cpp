// "/dispatch/route/plan" through the real server, over a small data set that the command line
// imported: two airports with low and high airways between them, one without a position.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/commands.hpp"
#include "support/imported_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;

// Runs the route planning operation against a started server whose navigation data came in through
// the import command. The fixture writes two small data files, imports them, starts the server and
// signs in, in that order, so a test body only has to send plans. `plan()` returns the parsed
// answer and leaves the HTTP status in `status_`, where the next call overwrites it. One test
// rewrites the airway file and imports again while the server keeps running.
void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
}

std::string runway_at(double lat, double lon) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "100 45.00 1 0 0.00 1 3 0 09 %.6f %.6f 0.00 0.00 3 0 0 0 27 %.6f %.6f 0.00 "
                "0.00 3 0 0 0\n",
                lat, lon - 0.02, lat, lon + 0.02);
  return buf;
}

class RoutePlanApi : public ImportedServerTest {
 protected:
  // An ASSERT that fails here keeps the test body from running, so no test plans over data that
  // was not imported. XNOR gets an airport row but no runway row, which leaves it known but
  // without a position.
  void SetUp() override {
    files_ = dir_.path() / "xplane";
    const auto& files = files_;
    std::filesystem::create_directories(files);
    write(files / "apt.dat",
          "I\n1000 Version - data cycle 2013.10, build 20131335, test\n\n"
          "1 100 0 0 KAAA West Field\n" +
              runway_at(47.0, -122.0) + "1 100 0 0 KBBB East Field\n" + runway_at(47.0, -119.0) +
              "1 100 0 0 XNOR No runways at all\n99\n");
    // KAAA and KBBB are 122 NM apart; AAA01 and BBB01 lie 16 NM inside each.
    write(files / "awy.dat",
          "I\n640 Version - data cycle 2013.10, build 20131334, test\n\n"
          "AAA01 47.000000 -121.600000 MID01 47.100000 -120.500000 1 050 180 V1\n"
          "MID01 47.100000 -120.500000 BBB01 47.000000 -119.400000 1 050 180 V1\n"
          "AAA01 47.000000 -121.600000 MID02 47.600000 -120.500000 2 180 450 J2\n"
          "MID02 47.600000 -120.500000 BBB01 47.000000 -119.400000 2 180 450 J2\n99\n");
    ASSERT_EQ(import(), 0);
    start();
    server_->create_user("dispatcher", "correct horse battery");
    token_ = server_->session("dispatcher", "correct horse battery")["access_token"];
  }

  // Returns the status as well as checking it, because ASSERT macros work only in functions that
  // return void: the caller asserts on the result to stop, while the EXPECT here prints the
  // command's output. It reads whatever `files_` holds at that moment, so a test can change a file
  // and call it again.
  int import() {
    std::string output;
    const int status = run_server_command(
        "import xplane " + files_.string() + " --data " + data_.string(), output);
    EXPECT_EQ(status, 0) << output;
    return status;
  }

  json plan(const json& body, const std::string& language = "en-US") {
    Headers headers = server_->bearer(token_);
    headers.emplace_back("Accept-Language", language);
    auto res = client_->post("/crewdesk-api/dispatch/route/plan", body, headers);
    status_ = res.status;
    return res.json();
  }

  std::filesystem::path files_;
  std::string token_;
};

// The two levels share their end fixes and differ only in the middle one, so the airway name and
// that fix show which network was used. The departure is sent as " kaaa " and must come back
// trimmed and in capitals.
TEST_F(RoutePlanApi, PlansOverTheAirwaysOfTheLevelAsked) {
  struct Case {
    json constraints;
    std::string route;
    std::string level;
  };
  const std::vector<Case> cases = {
      {json::object(), "KAAA DCT AAA01 V1 BBB01 DCT KBBB", "LOW"},  // 122 NM: low first
      {{{"level", "HIGH"}, {"max_routes", 2}}, "KAAA DCT AAA01 J2 BBB01 DCT KBBB", "HIGH"},
  };
  for (const Case& c : cases) {
    const json body = plan({{"departure_airport", " kaaa "},
                            {"destination_airport", "KBBB"},
                            {"aircraft_type", "A320"},
                            {"constraints", c.constraints}});
    ASSERT_EQ(status_, 200) << body.dump();
    const json& data = body["data"];
    EXPECT_EQ(data["departure_airport"], "KAAA");
    EXPECT_EQ(data["distance_basis"], "great_circle");
    // The HIGH case asks for up to two routes, but only J2 joins the fixes at that level, so one
    // is still the right count.
    ASSERT_EQ(data["routes"].size(), 1u) << data.dump();
    const json& r = data["routes"][0];
    EXPECT_EQ(r["id"], "route-1");
    EXPECT_EQ(r["route_string"], c.route);
    EXPECT_EQ(r["kind"], "airway");
    EXPECT_EQ(r["level"], c.level);
    EXPECT_GT(r["total_distance_nm"].get<double>(), data["great_circle_nm"].get<double>());
    // Airport, fix, middle fix, fix, airport. The route string leaves the middle fix out because
    // the airway goes on through it, so it can only be checked at index 2 of the waypoints.
    EXPECT_EQ(r["coordinates"].size(), 5u);
    EXPECT_EQ(r["waypoints"][2]["ident"], c.level == "LOW" ? "MID01" : "MID02");
    EXPECT_NEAR(r["departure_laty"].get<double>(), 47.0, 1e-6);
    EXPECT_NEAR(r["destination_lonx"].get<double>(), -119.0, 1e-6);
  }
}

// The first plan matters: it makes the server use the old airways before they are replaced, so an
// answer still built from them would show up as J2 instead of J9.
TEST_F(RoutePlanApi, ANewDataSetIsPlannedOverWithoutARestart) {
  const json body = {{"departure_airport", "KAAA"},
                     {"destination_airport", "KBBB"},
                     {"constraints", {{"level", "HIGH"}}}};
  EXPECT_EQ(plan(body)["data"]["routes"][0]["route_string"], "KAAA DCT AAA01 J2 BBB01 DCT KBBB");
  write(files_ / "awy.dat",
        "I\n640 Version - data cycle 2013.10, build 20131334, test\n\n"
        "AAA01 47.000000 -121.600000 BBB01 47.000000 -119.400000 2 180 450 J9\n99\n");
  ASSERT_EQ(import(), 0);
  EXPECT_EQ(plan(body)["data"]["routes"][0]["route_string"], "KAAA DCT AAA01 J9 BBB01 DCT KBBB");
}

TEST_F(RoutePlanApi, AnswersUnknownAirportsAndBadBodiesInTheClientsLanguage) {
  struct Case {
    json body;
    std::string language;
    int status;
    std::string message;
  };
  // ZZZZ is unknown while XNOR is known without a position: both give 404, but with different
  // messages. The pair KAAA and kaaa shows that the airports are compared after the change to
  // capitals, and `max_routes` 6 is the first value above the range.
  const std::vector<Case> cases = {
      {{{"departure_airport", "KAAA"}, {"destination_airport", "ZZZZ"}},
       "en-US",
       404,
       "no airport ZZZZ in the navigation data"},
      {{{"departure_airport", "KAAA"}, {"destination_airport", "ZZZZ"}},
       "ja-JP",
       404,
       "航法データに空港 ZZZZ がありません"},
      {{{"departure_airport", "XNOR"}, {"destination_airport", "KAAA"}},
       "zh-CN",
       404,
       "导航数据中没有机场 XNOR 的位置，无法规划航路"},
      {{{"departure_airport", "KAAA"}, {"destination_airport", "kaaa"}},
       "zh-CN",
       400,
       "起飞机场和目的地机场都是 KAAA，请选择两个不同的机场"},
      {{{"departure_airport", "KAAA"}, {"destination_airport", "KAAA"}},
       "en-US",
       400,
       "departure and destination are both KAAA; choose two different airports"},
      {{{"departure_airport", "KAAA"}}, "en-US", 400, "destination_airport is required"},
      {{{"departure_airport", "KAAA"},
        {"destination_airport", "KBBB"},
        {"constraints", {{"max_routes", 6}}}},
       "en-US",
       400,
       "constraints.max_routes must be a whole number from 1 to 5"},
      {{{"departure_airport", "KAAA"},
        {"destination_airport", "KBBB"},
        {"constraints", {{"level", "MEDIUM"}}}},
       "en-US",
       400,
       "constraints.level must be HIGH, LOW or AUTO"},
      {json::array(), "en-US", 400, "request body must be a JSON object"},
  };
  for (const Case& c : cases) {
    const json body = plan(c.body, c.language);
    EXPECT_EQ(status_, c.status) << c.body.dump();
    EXPECT_EQ(body["message"], c.message) << c.body.dump();
  }
}

}  // namespace
}  // namespace crewdesk::testing
