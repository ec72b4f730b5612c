// The simulated source: deterministic, smooth, and its texts decode to what the field says.
#include "weather/simulated.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "weather/decoder.hpp"
#include "weather/flight_category.hpp"
#include "weather/record_json.hpp"

namespace crewdesk::weather {
namespace {

using nlohmann::json;

// The decoded text does not name its source, so the `source` checked in the METAR test comes from
// this context. Its other members keep their defaults.
RecordContext create_context() {
  RecordContext ctx;
  ctx.source = ReportSource::simulated;
  return ctx;
}

// The list covers both hemispheres, both signs of longitude, a latitude of 78 degrees and heights
// from 13 to 5558 ft. Each entry needs its elevation, because the METAR test dereferences
// `elevation_ft` without checking it.
std::vector<StationInfo> create_stations() {
  return {{"EGLL", "London Heathrow", 51.4775, -0.4614, 83},
          {"KJFK", "New York JFK", 40.6398, -73.7789, 13},
          {"ZSAM", "Xiamen Gaoqi", 24.5440, 118.1277, 59},
          {"YSSY", "Sydney", -33.9461, 151.1772, 21},
          {"SCCI", "Punta Arenas", -53.0026, -70.8546, 139},
          {"BIKF", "Keflavik", 63.985, -22.6056, 171},
          {"KDEN", "Denver", 39.8617, -104.6731, 5434},
          {"VHHH", "Hong Kong", 22.308, 113.9185, 28},
          {"FAOR", "Johannesburg", -26.1392, 28.246, 5558},
          {"ENSB", "Svalbard", 78.2461, 15.4656, 88}};
}

// Gives ten times spread over four months and different hours. Day 10, for example, becomes month
// 1 + 10 % 12 = 11 and hour 70 % 24 = 22, so 10 November 22:13. Days stop at 28, which exists in
// each month, and the times are whole minutes, as the obsTime and issue time checks need.
std::vector<EpochSeconds> create_times() {
  std::vector<EpochSeconds> times;
  for (int day = 1; day <= 28; day += 3)
    times.push_back(epoch_from_utc(2024, 1 + day % 12, day, (day * 7) % 24, 13));
  return times;
}

// Two separate composers with the same seed must agree on the complete text, so nothing may depend
// on the instance or on earlier calls.
TEST(SimulatedSource, ReportsAreDeterministicForASeed) {
  const SimulatedComposer a(7);
  const SimulatedComposer b(7);
  const SimulatedComposer other(8);
  const auto station = create_stations()[0];
  const EpochSeconds now = epoch_from_utc(2024, 5, 15, 12, 0);
  EXPECT_EQ(a.metar(station, now).raw, b.metar(station, now).raw);
  EXPECT_EQ(a.taf(station, now).raw, b.taf(station, now).raw);
  // Rounding can make two seeds agree at one station, so a single difference among the ten is
  // enough.
  int differing = 0;
  for (const auto& s : create_stations())
    differing += a.metar(s, now).raw != other.metar(s, now).raw;
  EXPECT_GT(differing, 0) << "another seed should give other weather somewhere";
}

TEST(SimulatedSource, MetarTextDecodesToWhatTheFieldSays) {
  const SimulatedComposer composer(1);
  for (const auto& station : create_stations()) {
    for (EpochSeconds now : create_times()) {
      // The 17 seconds put the request inside a minute. The text has to drop them, since the
      // decoded time is compared with `now` itself.
      const SimulatedReport report = composer.metar(station, now + 17);
      // These are the values the composer claims to have written. They are the expected side of
      // the checks below, so text and claim cannot drift apart.
      const FieldSample& s = report.stated;
      const json r = metar_record(decode_metar(report.raw, now + 17), create_context());
      const std::string what = report.raw;
      EXPECT_TRUE(report.raw.ends_with(" RMK SIMULATED")) << what;
      EXPECT_EQ(r["obsTime"], now) << "stamped with the current minute: " << what;
      EXPECT_FALSE(r.contains("unparsed")) << what;
      EXPECT_EQ(r["source"], "simulated");
      EXPECT_EQ(r["icaoId"], station.icao);
      EXPECT_EQ(r["wspd"], static_cast<int>(s.wind_kt)) << what;
      // A wind direction may be given without a number, as with variable wind. There is then no
      // bearing to compare.
      if (r["wdir"].is_number()) {
        EXPECT_EQ(r["wdir"], static_cast<int>(s.wind_from_deg)) << what;
      }
      EXPECT_EQ(r["temp"], static_cast<int>(s.temperature_c)) << what;
      EXPECT_EQ(r["dewp"], static_cast<int>(s.dewpoint_c)) << what;
      EXPECT_NEAR(r["altim"].get<double>(), s.qnh_hpa, 0.05) << what;
      // Five oktas or more make a ceiling, four or fewer do not. The record is expected to leave
      // the key out in that case, which is compared as an empty optional.
      const std::optional<int> ceiling =
          s.cloud_oktas >= 5 ? std::optional<int>(static_cast<int>(s.cloud_base_ft)) : std::nullopt;
      // The key is tested first because reading a missing key from a const json object with `[]`
      // is undefined behaviour.
      EXPECT_EQ(r.contains("ceiling") ? std::optional<int>(r["ceiling"].get<int>()) : std::nullopt,
                ceiling)
          << what;
      // The expected category is worked out again from the stated ceiling and visibility, so a
      // text that loses either one shows up as a wrong category.
      Visibility v;
      v.value = s.visibility_m;
      EXPECT_EQ(r["fltCat"], category_name(*flight_category(ceiling, v))) << what;
      // The report's rounding stays close to the field itself.
      const FieldSample raw =
          composer.field().sample(station.lat, station.lon, *station.elevation_ft, now);
      // Rounding to a whole number moves a value by at most one half: 14.6 written as 15 is off by
      // 0.4. The field is sampled at `now`, the minute the text carries.
      EXPECT_NEAR(s.temperature_c, raw.temperature_c, 0.5) << what;
      EXPECT_NEAR(s.wind_kt, raw.wind_kt, 0.5) << what;
    }
  }
}

TEST(SimulatedSource, TafDecodesWithACategoryForEveryPeriod) {
  const SimulatedComposer composer(1);
  for (const auto& station : create_stations()) {
    for (EpochSeconds now : create_times()) {
      const SimulatedReport report = composer.taf(station, now);
      const json t = taf_record(decode_taf(report.raw, now), create_context());
      const std::string what = report.raw;
      EXPECT_TRUE(report.raw.ends_with(" RMK SIMULATED")) << what;
      EXPECT_FALSE(t.contains("unparsed")) << what << " " << t.value("unparsed", json()).dump();
      EXPECT_EQ(t["issueTimeEpoch"], now) << what;
      // The validity is exactly 24 hours long, wherever the composer lets it start.
      EXPECT_EQ(t["validTimeTo"].get<EpochSeconds>() - t["validTimeFrom"].get<EpochSeconds>(),
                24 * 3600)
          << what;
      // Has to stop the test on an empty list, because the first period is indexed below.
      ASSERT_FALSE(t["fcsts"].empty()) << what;
      // Change groups count as periods too, so each must carry or inherit enough to get a
      // category.
      for (const auto& f : t["fcsts"]) EXPECT_TRUE(f.contains("fltCat")) << what;
      EXPECT_EQ(t["fcsts"][0]["wspd"], static_cast<int>(report.stated.wind_kt)) << what;
      ASSERT_EQ(t["temps"].size(), 2u) << what;
    }
  }
}

TEST(SimulatedField, IsSmoothInSpaceAndTime) {
  const SimulatedField field(1);
  for (const auto& s : create_stations()) {
    for (EpochSeconds now : create_times()) {
      const FieldSample here = field.sample(s.lat, s.lon, 0, now);
      // A step of 0.05 degrees, about 5.6 km northwards, and five minutes may change the values a
      // little but not make them jump. Both samples use height 0, so station elevation plays no
      // part.
      const FieldSample near = field.sample(s.lat + 0.05, s.lon + 0.05, 0, now + 300);
      EXPECT_NEAR(here.qnh_hpa, near.qnh_hpa, 1.0) << s.icao;
      EXPECT_NEAR(here.temperature_c, near.temperature_c, 1.0) << s.icao;
      EXPECT_NEAR(here.wind_kt, near.wind_kt, 3.0) << s.icao;
      EXPECT_GE(here.qnh_hpa, 940);
      EXPECT_LE(here.qnh_hpa, 1060);
    }
  }
}

}  // namespace
}  // namespace crewdesk::weather
