#include "search/search_index.hpp"

#include <gtest/gtest.h>

#include "store/navdata_store.hpp"

namespace crewdesk::search {
namespace {

using navdata::StoredAirport;
using navdata::StoredAirwayPoint;
using navdata::StoredVhf;
using navdata::StoredWaypoint;

StoredAirport create_airport(std::int64_t id, std::string ident, std::string name, double lat,
                             double lon, std::optional<std::string> iata = {},
                             std::optional<std::string> city = {}) {
  StoredAirport a;
  a.id = id;
  a.ident = ident;
  a.icao_code = std::move(ident);
  a.name = std::move(name);
  a.kind = "land";
  a.lat = lat;
  a.lon = lon;
  a.iata = std::move(iata);
  a.city = std::move(city);
  return a;
}

StoredVhf create_vor(std::int64_t id, std::string ident, std::string name, double lat, double lon) {
  StoredVhf v;
  v.id = id;
  v.ident = std::move(ident);
  v.name = std::move(name);
  v.navaid_class = "VT";
  v.kind = "VORTAC";
  v.frequency_mhz = 116.8;
  v.lat = lat;
  v.lon = lon;
  return v;
}

StoredWaypoint create_waypoint(std::int64_t id, std::string ident, double lat, double lon) {
  StoredWaypoint w;
  w.id = id;
  w.ident = std::move(ident);
  w.lat = lat;
  w.lon = lon;
  return w;
}

StoredAirwayPoint create_airway_point(std::int64_t id, std::string route, int seqno,
                                      std::string fix, double lat, double lon, int part = 0) {
  StoredAirwayPoint p;
  p.id = id;
  p.route_identifier = std::move(route);
  p.seqno = seqno;
  p.part = part;
  p.waypoint_identifier = std::move(fix);
  p.lat = lat;
  p.lon = lon;
  return p;
}

// Invented records around real places; identifiers chosen to exercise every tier.
SearchIndex create_index() {
  store::NavdataSnapshot s;
  s.dataset_id = 1;
  s.airports = {
      create_airport(1, "ZSPD", "Shanghai Pudong Intl", 31.14, 121.80, "PVG", "Shanghai"),
      create_airport(2, "ZSSS", "Shanghai Hongqiao Intl", 31.20, 121.33, "SHA", "Shanghai"),
      create_airport(3, "KSEA", "Seattle Tacoma Intl", 47.45, -122.31, "SEA", "Seattle"),
      create_airport(4, "SEAL", "Seal Cove", 44.0, -68.0),
      create_airport(5, "XPVG", "Test Field", 10.0, 10.0),
      create_airport(6, "K00", "Local Strip", 40.0, -70.0, std::nullopt, "Seaside"),
      create_airport(7, "ZSPDX", "Pudong Heliport", 31.15, 121.81),
  };
  s.vhf = {create_vor(10, "SEA", "SEATTLE VORTAC", 47.435, -122.31),
           create_vor(11, "SEAT", "SEATON VOR", 50.7, -3.1)};
  s.waypoints = {create_waypoint(20, "SESOY", 47.35, -122.13),
                 create_waypoint(21, "SEA01", 47.5, -122.3)};
  s.airway_points = {create_airway_point(30, "V4", 10, "SEA", 47.435, -122.31),
                     create_airway_point(31, "V4", 20, "SESOY", 47.35, -122.13),
                     // Another airway V4, far away: a chain of its own.
                     create_airway_point(33, "V4", 30, "ABCDE", 35.0, 139.0, 1),
                     create_airway_point(34, "V4", 40, "FGHIJ", 35.5, 139.5, 1),
                     create_airway_point(32, "V495", 10, "SEA", 47.435, -122.31)};
  return SearchIndex(std::move(s));
}

TEST(TextSearch, RanksAirportsByTier) {
  const SearchIndex index = create_index();
  const struct {
    const char* query;
    std::vector<const char*> first;  // expected leading airports, in order
  } cases[] = {
      {"ZSPD", {"ZSPD", "ZSPDX"}},     // exact identifier, then the longer prefix
      {"PVG", {"ZSPD", "XPVG"}},       // exact IATA before an identifier that contains it
      {"ZSP", {"ZSPD", "ZSPDX"}},      // prefixes: the shorter identifier first
      {"SEA", {"KSEA", "SEAL"}},       // exact IATA before an identifier prefix
      {"SHANGHAI", {"ZSPD", "ZSSS"}},  // equal name prefixes: by identifier
      {"HONGQIAO", {"ZSSS"}},          // a word of the name
      {"TACOMA", {"KSEA"}},
      {"SEASIDE", {"K00"}},           // the city
      {"PUDONG", {"ZSPDX", "ZSPD"}},  // name prefix before a later word
      {"K00", {"K00"}},
      {"ZS", {"ZSPD", "ZSSS", "ZSPDX"}},  // short queries: identifiers only, shorter first
  };
  for (const auto& c : cases) {
    const auto r = index.text(normalize(c.query), false, 0, 20);
    ASSERT_GE(r.airports.items.size(), c.first.size()) << c.query;
    for (size_t i = 0; i < c.first.size(); ++i)
      EXPECT_EQ(r.airports.items[i]->ident, c.first[i]) << c.query << " #" << i;
    EXPECT_TRUE(r.vors.items.empty()) << "type airport searches airports only";
  }
}

TEST(TextSearch, RanksExactCodesWithIdentifiersThenNameCityAndKeywords) {
  auto with_keywords = [](StoredAirport a, std::string keywords) {
    a.keywords = std::move(keywords);
    return a;
  };
  store::NavdataSnapshot s;
  s.dataset_id = 1;
  s.airports = {
      create_airport(1, "SFO1", "KSFO Helipads", 37.62, -122.40),
      create_airport(2, "XSFOX", "Test Field", 1.0, 1.0),
      create_airport(3, "KSFO", "San Francisco Intl", 37.62, -122.38, "SFO", "San Francisco"),
      with_keywords(create_airport(4, "ZSPD", "Pudong", 31.14, 121.80, "PVG", "Shanghai"),
                    "浦东上海"),
      with_keywords(create_airport(5, "ZSSS", "Hongqiao", 31.20, 121.33, "SHA"), "上海虹桥, X"),
      with_keywords(create_airport(6, "ZSCG", "Changzhou", 31.92, 119.78), "Shanghai South"),
      create_airport(7, "XSHA", "Shanghai Test", 2.0, 2.0),
  };
  const SearchIndex index(std::move(s));
  const struct {
    const char* query;
    std::vector<const char*> airports;  // all, in order
  } cases[] = {
      {"SFO", {"KSFO", "SFO1", "XSFOX"}},  // exact code, identifier prefix, identifier substring
      {"SHANGHAI", {"XSHA", "ZSPD", "ZSCG"}},  // name, then city, then keyword
      {"上海", {"ZSSS", "ZSPD"}},              // keywords: the earlier position first
      {"虹桥", {"ZSSS"}},
      {"SHA", {"ZSSS", "XSHA", "ZSPD", "ZSCG"}},  // the exact code before the name
  };
  for (const auto& c : cases) {
    const auto r = index.text(normalize(c.query), false, 0, 20);
    std::vector<std::string> got;
    for (const auto* a : r.airports.items) got.push_back(a->ident);
    EXPECT_EQ(got, std::vector<std::string>(c.airports.begin(), c.airports.end())) << c.query;
  }
}

TEST(TextSearch, TellsCjkTextApart) {
  const struct {
    const char* text;
    bool cjk;
  } cases[] = {{"厦门", true},       {"羽田", true},    {"カタカナ", true},
               {"ひらがな", true},   {"김포", true},    {"SFO", false},
               {"São Paulo", false}, {"Zürich", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(has_cjk(c.text), c.cjk) << c.text;
}

TEST(TextSearch, FindsNavaidsWaypointsAndAirwaysForTypeAll) {
  const SearchIndex index = create_index();
  const struct {
    const char* query;
    const char* vor;
    const char* waypoint;
    const char* airway;
  } cases[] = {
      {"SEA", "SEA", "SEA01", nullptr},
      {"SEATTLE", "SEA", nullptr, nullptr},
      {"SESOY", nullptr, "SESOY", nullptr},
      {"V4", nullptr, nullptr, "V4"},
  };
  for (const auto& c : cases) {
    const auto r = index.text(normalize(c.query), true, 0, 20);
    auto first = [](const auto& page) {
      return page.items.empty() ? std::string() : std::string(page.items[0]->ident);
    };
    EXPECT_EQ(first(r.vors), c.vor ? c.vor : "") << c.query;
    EXPECT_EQ(first(r.waypoints), c.waypoint ? c.waypoint : "") << c.query;
    const std::string airway = r.airways.items.empty() ? "" : r.airways.items[0]->route_identifier;
    EXPECT_EQ(airway, c.airway ? c.airway : "") << c.query;
  }
  const auto v4 = index.text("V4", true, 0, 20);
  // Each V4 chain at its first point, then V495.
  ASSERT_EQ(v4.airways.items.size(), 3u);
  EXPECT_EQ(v4.airways.items[0]->seqno, 10);
  EXPECT_EQ(v4.airways.items[1]->seqno, 30);
  EXPECT_EQ(v4.airways.items[2]->route_identifier, "V495");
}

TEST(TextSearch, PagesEachList) {
  const SearchIndex index = create_index();
  const auto first = index.text("ZS", false, 0, 2);
  const auto second = index.text("ZS", false, 2, 2);
  EXPECT_EQ(first.airports.total, 3u);
  ASSERT_EQ(first.airports.items.size(), 2u);
  ASSERT_EQ(second.airports.items.size(), 1u);
  EXPECT_EQ(second.airports.items[0]->ident, "ZSPDX");
  EXPECT_TRUE(index.text("NOTHING", true, 0, 20).airports.items.empty());
}

TEST(PositionSearch, ReturnsWhatIsInRangeNearestFirst) {
  const SearchIndex index = create_index();
  const auto r = index.near({47.44, -122.30}, 25.0, 50);
  ASSERT_EQ(r.airports.size(), 1u);
  EXPECT_EQ(r.airports[0].item->ident, "KSEA");
  EXPECT_LT(r.airports[0].distance_nm, 1.0);
  ASSERT_EQ(r.vors.size(), 1u);  // SEATON is in England
  ASSERT_EQ(r.waypoints.size(), 2u);
  EXPECT_EQ(r.waypoints[0].item->ident, "SEA01");
  EXPECT_LT(r.waypoints[0].distance_nm, r.waypoints[1].distance_nm);
  ASSERT_EQ(r.airways.size(), 2u);  // V4 and V495, each once at its nearest point
  EXPECT_NE(r.airways[0].item->route_identifier, r.airways[1].item->route_identifier);

  EXPECT_TRUE(index.near({47.44, -122.30}, 0.0, 50).airports.empty());
  EXPECT_EQ(index.near({47.44, -122.30}, 25.0, 1).waypoints.size(), 1u);
}

TEST(PositionSearch, CrossesTheAntimeridianAndThePoles) {
  store::NavdataSnapshot s;
  s.airports = {create_airport(1, "EAST", "East", 0.0, 179.9),
                create_airport(2, "WEST", "West", 0.0, -179.9),
                create_airport(3, "POLE", "Pole", 89.9, 10.0),
                create_airport(4, "FAR", "Far side", 89.9, -170.0)};
  const SearchIndex index(std::move(s));
  const auto date_line = index.near({0.0, 180.0}, 10.0, 50);
  EXPECT_EQ(date_line.airports.size(), 2u);
  const auto pole = index.near({90.0, 0.0}, 10.0, 50);
  EXPECT_EQ(pole.airports.size(), 2u);
}

TEST(AirportLookup, FindsByIdAndByIdentifierBeforeIcaoCodeAsTheStoreDoes) {
  store::NavdataSnapshot s;
  auto with_icao = [](StoredAirport a, std::string icao) {
    a.icao_code = std::move(icao);
    return a;
  };
  // Listed out of id order: an ICAO code shared by several goes to the lowest id.
  s.airports = {with_icao(create_airport(3, "EGLL", "Heathrow", 51.47, -0.45), "EGLL"),
                with_icao(create_airport(1, "X1", "Older record", 1.0, 1.0), "EGLL"),
                with_icao(create_airport(8, "Y8", "Later", 2.0, 2.0), "LFPG"),
                with_icao(create_airport(6, "Y6", "Earlier", 3.0, 3.0), "LFPG"),
                with_icao(create_airport(7, "00A", "Heliport", 40.0, -75.0), "K00A")};
  const SearchIndex index(std::move(s));
  const struct {
    const char* ident;
    std::int64_t id;         // 0: not found
  } cases[] = {{"EGLL", 3},  // the identifier wins over an ICAO code of a lower id
               {"X1", 1},   {"LFPG", 6}, {"K00A", 7}, {"00A", 7}, {"EGKK", 0}, {"egll", 0}};
  for (const auto& c : cases) {
    const auto* a = index.airport_by_ident(c.ident);
    EXPECT_EQ(a ? a->id : 0, c.id) << c.ident;
  }
  ASSERT_NE(index.airport_by_id(8), nullptr);
  EXPECT_EQ(index.airport_by_id(8)->ident, "Y8");
  EXPECT_EQ(index.airport_by_id(4), nullptr);
}

}  // namespace
}  // namespace crewdesk::search
