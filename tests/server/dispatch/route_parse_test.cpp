// Route texts parsed through the real server over a small airway network between ZSAM and
// ZSSS (tests/fixtures/dispatch) with the CIFP test procedures; and the token forms alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dispatch/route_tokens.hpp"
#include "support/commands.hpp"
#include "support/imported_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;

TEST(RouteTokens, CoordinateForms) {
  struct Case {
    const char* token;
    bool valid;
    double lat, lon;
  };
  const std::vector<Case> cases = {
      {"46N078W", true, 46.0, -78.0},
      {"4620N07805W", true, 46.0 + 20.0 / 60, -(78.0 + 5.0 / 60)},
      {"5020S00130E", true, -(50.0 + 20.0 / 60), 1.5},
      {"462030N0780515W", true, 46.0 + 20.5 / 60, -(78.0 + 5.25 / 60)},
      {"N5020.5W00130.0", true, 50.0 + 20.5 / 60, -1.5},
      {"5020N", true, 50.0, -20.0},   // north, west
      {"5020E", true, 50.0, 20.0},    // north, east
      {"5020S", true, -50.0, 20.0},   // south, east
      {"5020W", true, -50.0, -20.0},  // south, west
      {"50N20", true, 50.0, -120.0},
      {"91N010E", false, 0, 0},
      {"4660N07805W", false, 0, 0},  // minutes must stay below 60
      {"46N181E", false, 0, 0},
      {"XENRA", false, 0, 0},
      {"N0450F350", false, 0, 0},
  };
  for (const auto& c : cases) {
    const auto p = dispatch::parse_coordinate(c.token);
    ASSERT_EQ(p.has_value(), c.valid) << c.token;
    if (!p) continue;
    EXPECT_NEAR(p->lat, c.lat, 1e-9) << c.token;
    EXPECT_NEAR(p->lon, c.lon, 1e-9) << c.token;
  }
}

TEST(RouteTokens, SpeedLevelGroups) {
  struct Case {
    const char* token;
    const char* speed;
    const char* level;
  };
  const std::vector<Case> cases = {
      {"N0450F350", "N0450", "F350"},   {"M078F370", "M078", "F370"},
      {"K0830S1130", "K0830", "S1130"}, {"N0120VFR", "N0120", "VFR"},
      {"N045F350", nullptr, nullptr},   {"F350", nullptr, nullptr},
      {"DCT", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto g = dispatch::parse_speed_level(c.token);
    ASSERT_EQ(g.has_value(), c.speed != nullptr) << c.token;
    if (!g) continue;
    EXPECT_EQ(g->speed, c.speed);
    EXPECT_EQ(g->level, c.level);
  }
}

class RouteParseApi : public ImportedServerTest {
 protected:
  void SetUp() override {
    std::string args = "import xplane";
    for (const char* file : {"apt.dat", "nav.dat", "fix.dat", "awy.dat"})
      args += " " + fixture_path(std::string("dispatch/") + file);
    std::string output;
    ASSERT_EQ(run_server_command(args + " --data " + data_.string(), output), 0) << output;
    ASSERT_EQ(
        run_server_command(
            "import cifp " + fixture_path("procedures/cifp") + " --data " + data_.string(), output),
        0)
        << output;
    start();
    server_->create_user("dispatcher", "correct horse battery");
    token_ = server_->session("dispatcher", "correct horse battery")["access_token"];
  }

  json parse(const json& body, const std::string& language = "en-US") {
    Headers headers = server_->bearer(token_);
    headers.emplace_back("Accept-Language", language);
    auto res = client_->post("/crewdesk-api/dispatch/route/parse", body, headers);
    status_ = res.status;
    return res.json();
  }

  std::string token_;
};

// "Kind:IDENT" for each element; an airway with its segments.
std::string summary(const json& elements) {
  std::string out;
  for (const auto& e : elements) {
    const auto& [kind, value] = *e.items().begin();
    if (!out.empty()) out += " ";
    out += kind;
    if (value.is_string()) {
      out += ":" + value.get<std::string>();
    } else if (kind == "Airway") {
      out += ":" + value["identifier"].get<std::string>() + "[";
      for (const auto& s : value["segments"])
        out += (out.back() == '[' ? "" : ",") + s["waypoint"]["identifier"].get<std::string>();
      out += "]";
    } else {
      out += ":" + value["identifier"].get<std::string>();
    }
  }
  return out;
}

TEST_F(RouteParseApi, ValidRoutes) {
  struct Case {
    const char* route;
    const char* elements;
  };
  const std::vector<Case> cases = {
      {"ZSAM DA05A XENRA DCT XENRC X1 POMOK POMK1A ZSSS",
       "SID:DA05A Waypoint:XENRA DCT:DCT Waypoint:XENRC "
       "Airway:X1[XENRC,RPAAA,RPBBB,RPCCC,POMOK] Waypoint:POMOK STAR:POMK1A"},
      // The same airway flown the other way: its segments in the order flown.
      {"zssS SA18A POMOK X1 RPAAA zsam",
       "SID:SA18A Waypoint:POMOK Airway:X1[POMOK,RPCCC,RPBBB,RPAAA] Waypoint:RPAAA"},
      {"ZSAM DA05A.RW05 XENRA ZSSS", "SID:DA05A Waypoint:XENRA"},
      {"ZSAM DA05A.XENRA XENRA ZSSS", "SID:DA05A Waypoint:XENRA"},
      {"ZSAM XENRC POMK1A.PK124 ZSSS", "Waypoint:XENRC STAR:POMK1A"},
      {"ZSAM RPBBB X2 RPDDD ZSSS", "Waypoint:RPBBB Airway:X2[RPBBB,RPDDD] Waypoint:RPDDD"},
      {"ZSAM XMN WF ZSSS", "VOR:XMN NDB:WF"},
      {"ZSAM 2530N11900E 26N120E N2630.5E12000.0 ZSSS",
       "Coordinate:2530N11900E Coordinate:26N120E Coordinate:N2630.5E12000.0"},
      {"ZSAM N0450F350 XENRA/M078F370 XENRC K0830S1130 ZSSS",
       "SpeedLevel:N0450F350 Waypoint:XENRA SpeedLevel:M078F370 Waypoint:XENRC "
       "SpeedLevel:K0830S1130"},
  };
  for (const auto& c : cases) {
    const json res = parse({{"route_string", c.route}});
    ASSERT_EQ(status_, 200) << c.route << " " << res.dump();
    const json& d = res["data"];
    EXPECT_TRUE(d["is_valid"]) << c.route << " " << d["errors"].dump();
    EXPECT_EQ(d["errors"], json::array()) << c.route;
    EXPECT_EQ(d["raw_input"], c.route);
    EXPECT_EQ(summary(d["elements"]), c.elements) << c.route;
  }
}

TEST_F(RouteParseApi, AirportsProceduresAndPositions) {
  const json d = parse({{"route_string", "ZSAM DA05A.RW05 WF RPDUP RPCCC ZSSS"}})["data"];
  ASSERT_TRUE(d["is_valid"]) << d.dump();
  EXPECT_EQ(d["departure"]["icao_code"], "ZSAM");
  EXPECT_EQ(d["departure"]["transition_altitude"], 9800);
  EXPECT_EQ(d["departure"]["transition_level"], 11800);
  EXPECT_EQ(d["departure"]["elevation"], 59);
  EXPECT_NEAR(d["departure"]["coordinate"]["latitude"].get<double>(), 24.54, 0.02);
  EXPECT_TRUE(d["destination"]["transition_altitude"].is_null());
  EXPECT_EQ(d["departure_procedure"], (json{{"identifier", "DA05A"},
                                            {"runway", "RW05"},
                                            {"transition", nullptr},
                                            {"generated", false}}));
  EXPECT_TRUE(d["arrival_procedure"].is_null());
  // Same-named beacons and fixes far apart: the one near the route, never the other side of
  // the world listed first in the data.
  const json& wf = d["elements"][1]["NDB"];
  EXPECT_NEAR(wf["coordinate"]["latitude"].get<double>(), 24.57, 0.01);
  EXPECT_EQ(wf["name"], "XINGLIN NDB");
  EXPECT_EQ(wf["waypoint_type"], "NDB");
  EXPECT_NEAR(d["elements"][2]["Waypoint"]["coordinate"]["latitude"].get<double>(), 27.0, 1e-6);
  EXPECT_EQ(summary(d["elements"]), "SID:DA05A NDB:WF Waypoint:RPDUP Waypoint:RPCCC");
}

TEST_F(RouteParseApi, SampleProceduresAreNamedAndLabelledGenerated) {
  // No import covers ZSQZ: its departures are the samples made from the fixes around it.
  const json d = parse({{"route_string", "ZSQZ DEP-XMN.RW03 XMN ZSAM"}})["data"];
  ASSERT_TRUE(d["is_valid"]) << d.dump();
  EXPECT_EQ(summary(d["elements"]), "SID:DEP-XMN VOR:XMN");
  EXPECT_EQ(d["departure_procedure"]["generated"], true);
  EXPECT_EQ(d["departure_procedure"]["runway"], "RW03");
}

TEST_F(RouteParseApi, InvalidRoutesNameTheToken) {
  struct Case {
    const char* route;
    const char* code;
    const char* token;
    int position;
  };
  const std::vector<Case> cases = {
      {"ZSAM XENRC X1 XENRA ZSSS", "exit_not_on_airway", "XENRA", 4},
      {"ZSAM XENRA X1 POMOK ZSSS", "airway_not_at_fix", "X1", 3},
      // Another airway X1 passes another RPDUP, in Germany: not the one flown here.
      {"ZSAM RPDUP X1 RPCCC ZSSS", "airway_not_at_fix", "X1", 3},
      {"ZSAM RPDDD X2 RPBBB ZSSS", "airway_one_way", "X2", 3},
      {"ZSAM XENRC X1 ZSSS", "airway_without_exit", "X1", 3},
      {"ZSAM DA05A X1 POMOK ZSSS", "airway_without_entry", "X1", 3},
      {"ZSAM XENRA QQQQQ ZSSS", "unknown_token", "QQQQQ", 3},
      {"ZSAM 95N010E ZSSS", "unknown_token", "95N010E", 2},
      {"ZSAM XENRA/F350 ZSSS", "unknown_token", "XENRA/F350", 2},
      {"ZSAM DA05A.RW23 XENRA ZSSS", "procedure_part_unknown", "DA05A.RW23", 2},
      {"ZZZZ XENRA ZSSS", "departure_unknown", "ZZZZ", 1},
      {"ZSAM XENRA KZZZ", "destination_unknown", "KZZZ", 3},
      {"ZSAM", "too_short", "ZSAM", 1},
  };
  for (const auto& c : cases) {
    const json res = parse({{"route_string", c.route}});
    ASSERT_EQ(status_, 200) << c.route;
    const json& d = res["data"];
    EXPECT_FALSE(d["is_valid"]) << c.route;
    ASSERT_EQ(d["errors"].size(), 1U) << c.route << " " << d["errors"].dump();
    EXPECT_EQ(d["errors"][0]["code"], c.code) << c.route;
    EXPECT_EQ(d["errors"][0]["token"], c.token) << c.route;
    EXPECT_EQ(d["errors"][0]["position"], c.position) << c.route;
  }
}

TEST_F(RouteParseApi, ErrorsInTheClientsLanguage) {
  struct Case {
    const char* language;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"en-US", "unknown route element \"QQQQQ\" (token 3)"},
      {"zh-CN", "无法识别的航线元素“QQQQQ”（第 3 项）"},
      {"ja-JP,ja;q=0.9", "ルート要素「QQQQQ」（3 番目）を認識できません"},
  };
  for (const auto& c : cases) {
    const json d = parse({{"route_string", "ZSAM XENRA QQQQQ ZSSS"}}, c.language)["data"];
    ASSERT_EQ(d["errors"].size(), 1U) << c.language;
    EXPECT_EQ(d["errors"][0]["message"], c.text);
    // What could be read is kept, in order.
    EXPECT_EQ(summary(d["elements"]), "Waypoint:XENRA");
  }
  const json d = parse({{"route_string", "ZSAM XENRA X1 POMOK ZSSS"}}, "zh-CN")["data"];
  EXPECT_EQ(d["errors"][0]["message"], "航路“X1”（第 3 项）不经过 XENRA");
}

TEST_F(RouteParseApi, BadBodiesNameTheField) {
  std::string many;
  for (int i = 0; i < 401; ++i) many += "XENRA ";
  const std::vector<json> bodies = {
      json::object(),           {{"route_string", 5}},
      {{"route_string", ""}},   {{"route_string", std::string(4097, 'A')}},
      {{"route_string", many}},
  };
  for (const auto& body : bodies) {
    const json res = parse(body);
    EXPECT_EQ(status_, 400) << body.dump().substr(0, 60);
    EXPECT_EQ(res["data"]["field"], "route_string");
  }
}

TEST_F(RouteParseApi, NeedsASession) {
  const json body = {{"route_string", "ZSAM XENRA ZSSS"}};
  EXPECT_EQ(
      client_->post("/crewdesk-api/dispatch/route/parse", body, server_->client_headers()).status,
      401);
  EXPECT_EQ(client_->post("/crewdesk-api/dispatch/route/parse", body).status, 403);
}

}  // namespace
}  // namespace crewdesk::testing
