/*
 * Generates repeatable weather from a seed and writes it as METAR and TAF text. The constructor
 * draws a set of pressure cells, after which the weather is a pure function of position, elevation
 * and time. In a sample, the pressure gradient gives the wind, while moisture gives cloud, rain
 * and visibility. The composer first rounds a sample to reportable figures, then prints the groups
 * and decides on TAF changes from those, so that a change appears where the text can show it.
 */
#include "weather/simulated.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "weather/flight_category.hpp"
#include "weather/report.hpp"

namespace crewdesk::weather {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEarthRadiusKm = 6371.0;
constexpr double kKmPerDegree = 111.195;
constexpr int kCellCount = 48;
// The field's time axis starts here so that the figures stay small.
const EpochSeconds kFieldEpoch = epoch_from_utc(2020, 1, 1, 0, 0);
// Knots per (hPa/km) of pressure gradient at 45 degrees, tuned for 15-30 kt in active weather.
constexpr double kGeostrophicScale = 1100.0;
constexpr double kMaxWindKt = 35.0;
constexpr double kGradientStepKm = 25.0;
constexpr double kDegreesCPerThousandFeet = 1.98;
constexpr int kTafHours = 24;
constexpr int kTafBlockHours = 6;
constexpr EpochSeconds kHour = 3600;

double radians(double deg) {
  return deg * kPi / 180.0;
}
double degrees(double rad) {
  return rad * 180.0 / kPi;
}

// Brings a longitude into [-180, 180). fmod keeps the sign of its argument, hence the extra turn
// for negatives: -190 gives -10, then 350, then 170.
double wrap_lon(double lon) {
  lon = std::fmod(lon + 180.0, 360.0);
  if (lon < 0) lon += 360.0;
  return lon - 180.0;
}

double distance_km(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = radians(lat1);
  const double p2 = radians(lat2);
  const double dp = p2 - p1;
  const double dl = radians(lon2 - lon1);
  const double a = std::sin(dp / 2) * std::sin(dp / 2) +
                   std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  // Rounding can push the root slightly above 1 for points on opposite sides of the globe; asin
  // would then return NaN, which would spread through the pressure sum.
  return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

double smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

double gauss(double x) {
  return std::exp(-x * x);
}

// splitmix64: a small, well-mixed deterministic generator.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  double next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly, which gives evenly spaced values in [0, 1) that do not
    // reach 1.
    return static_cast<double>(z >> 11) / static_cast<double>(1ULL << 53);
  }
  double between(double lo, double hi) { return lo + (hi - lo) * next(); }

 private:
  std::uint64_t state_;
};

bool is_us_station(std::string_view icao) {
  return !icao.empty() && icao.front() == 'K';
}

std::string two_digits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string signed_temp(int c) {
  return c < 0 ? "M" + two_digits(-c) : two_digits(c);
}

// Statute-mile figures as US reports give them, with their text.
struct MileStep {
  double miles;
  const char* text;
};
constexpr std::array<MileStep, 17> kMileSteps{{{0.25, "1/4"},
                                               {0.5, "1/2"},
                                               {0.75, "3/4"},
                                               {1, "1"},
                                               {1.25, "1 1/4"},
                                               {1.5, "1 1/2"},
                                               {1.75, "1 3/4"},
                                               {2, "2"},
                                               {2.5, "2 1/2"},
                                               {3, "3"},
                                               {4, "4"},
                                               {5, "5"},
                                               {6, "6"},
                                               {7, "7"},
                                               {8, "8"},
                                               {9, "9"},
                                               {10, "10"}}};

// The field sample rounded to what the report will say, and the report's visibility text.
struct Rounded {
  FieldSample s;
  std::string visibility;
  bool cavok = false;
  bool variable = false;
};

Rounded round_for_report(const FieldSample& in, bool us) {
  Rounded r;
  r.s = in;
  FieldSample& s = r.s;
  const int speed = static_cast<int>(std::lround(in.wind_kt));
  s.wind_kt = speed;
  // Rounds to tens of degrees and folds 360 back to 0 before naming north 360: both 357 and 4
  // become 360. Direction 0 is thereby left free to mean calm.
  int dir = static_cast<int>(std::lround(in.wind_from_deg / 10.0)) * 10 % 360;
  if (dir == 0) dir = 360;
  s.wind_from_deg = speed == 0 ? 0 : dir;
  r.variable = speed > 0 && speed <= 2;
  const int gust = static_cast<int>(std::lround(in.gust_kt));
  // A gust is stated from 10 kt above the rounded mean. With a mean of 20, a sampled gust of 26.8
  // becomes 27 and is dropped, while 29.5 becomes 30 and stays.
  s.gust_kt = in.gust_kt > 0 && gust >= speed + 10 ? gust : 0;

  if (us) {
    double miles = in.visibility_m / kMetresPerStatuteMile;
    const char* text = "M1/4";
    double stated = 0.25;
    // The table ascends, so the last step reached is the largest one not above the distance: 2.9
    // miles is stated as 2 1/2. Below a quarter mile M1/4 stands. The 1e-9 stops a distance lying
    // right on a step from slipping to the one below through division error.
    for (const auto& step : kMileSteps) {
      if (miles + 1e-9 >= step.miles) {
        text = step.text;
        stated = step.miles;
      }
    }
    r.visibility = std::string(text) + "SM";
    s.visibility_m = stated * kMetresPerStatuteMile;
  } else {
    // Metric visibility is cut down, not rounded to nearest, in steps that widen with distance:
    // 437 becomes 400, 1,270 becomes 1,200 and 7,800 becomes 7,000. From 10 km up the figure stays
    // 10,000 while the four-digit text shows 9999.
    const double v = in.visibility_m;
    int metres;
    if (v >= 10'000)
      metres = 10'000;
    else if (v >= 5'000)
      metres = static_cast<int>(v / 1000) * 1000;
    else if (v >= 800)
      metres = static_cast<int>(v / 100) * 100;
    else
      metres = std::max(0, static_cast<int>(v / 50) * 50);
    s.visibility_m = metres;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", std::min(metres, 9999));
    r.visibility = buf;
  }
  if (in.cloud_oktas > 0) {
    s.cloud_base_ft = std::max(100.0, std::round(in.cloud_base_ft / 100.0) * 100.0);
  } else {
    s.cloud_base_ft = 0;
  }
  s.temperature_c = static_cast<double>(std::lround(in.temperature_c));
  s.dewpoint_c = std::min(s.temperature_c, static_cast<double>(std::lround(in.dewpoint_c)));
  if (us) {
    // Goes through hundredths of an inch, the precision of the A group, and back to tenths of hPa.
    // A tenth is fine enough for metar() to recover the same hundredths later.
    const double inches = std::round(in.qnh_hpa / kHectopascalsPerInchOfMercury * 100.0);
    s.qnh_hpa = std::round(inches / 100.0 * kHectopascalsPerInchOfMercury * 10.0) / 10.0;
  } else {
    s.qnh_hpa = std::round(in.qnh_hpa);
  }
  // Tests the rounded figures, so a base of 4,960 ft counts as 5,000 and qualifies.
  r.cavok = !us && s.visibility_m >= 10'000 && s.weather.empty() &&
            (s.cloud_oktas == 0 || s.cloud_base_ft >= 5000) && !s.convective;
  return r;
}

std::string cloud_amount(int oktas) {
  if (oktas <= 2) return "FEW";
  if (oktas <= 4) return "SCT";
  if (oktas <= 7) return "BKN";
  return "OVC";
}

std::string height_code(double ft) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", std::clamp(static_cast<int>(ft / 100), 1, 999));
  return buf;
}

// Wind, visibility, weather and clouds as a report writes them.
std::string conditions_text(const Rounded& r, bool us, bool with_wind) {
  const FieldSample& s = r.s;
  std::string out;
  if (with_wind) {
    const int speed = static_cast<int>(s.wind_kt);
    if (speed == 0) {
      out = "00000KT";
    } else {
      out = r.variable ? "VRB"
                       : (s.wind_from_deg < 100 ? "0" : "") +
                             std::to_string(static_cast<int>(s.wind_from_deg));
      out += two_digits(speed);
      if (s.gust_kt > 0) out += "G" + two_digits(static_cast<int>(s.gust_kt));
      out += "KT";
    }
  }
  // The separator goes in only once something has been written, since TEMPO groups leave out the
  // wind and begin with the visibility.
  auto add = [&out](const std::string& group) {
    if (!out.empty()) out.push_back(' ');
    out += group;
  };
  if (r.cavok) {
    add("CAVOK");
    return out;
  }
  add(r.visibility);
  if (!s.weather.empty()) add(s.weather);
  if (s.cloud_oktas == 0) {
    add(us ? "SKC" : "NSC");
  } else {
    add(cloud_amount(s.cloud_oktas) + height_code(s.cloud_base_ft) + (s.convective ? "CB" : ""));
  }
  return out;
}

std::string day_time(EpochSeconds t) {
  const UtcDate d = utc_date(t);
  return two_digits(d.day) + two_digits(d.hour) + two_digits(d.minute);
}

std::string day_hour(EpochSeconds t, bool end) {
  UtcDate d = utc_date(t);
  // A period ending at midnight is written as hour 24 of the day before.
  if (end && d.hour == 0 && d.minute == 0) {
    // Stepping back an hour lands on the day that is ending: midnight at the start of the 5th
    // becomes 0424 as an end, but stays 0500 as a start.
    d = utc_date(t - 3600);
    return two_digits(d.day) + "24";
  }
  return two_digits(d.day) + two_digits(d.hour);
}

FlightCategory category_of(const Rounded& r) {
  std::optional<int> ceiling;
  // Five oktas is where cloud_amount starts to say BKN, the least cover that makes a ceiling.
  // CAVOK text shows no cloud, so no ceiling is passed on.
  if (!r.cavok && r.s.cloud_oktas >= 5) ceiling = static_cast<int>(r.s.cloud_base_ft);
  Visibility v;
  v.unit = Visibility::Unit::metres;
  v.value = r.s.visibility_m;
  return flight_category(ceiling, v).value_or(FlightCategory::vfr);
}

}  // namespace

bool is_simulated_station_code(std::string_view icao) {
  if (icao.size() != 4) return false;
  for (char c : icao)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// The order and number of draws fix which random value lands in which field, so adding, removing
// or swapping a draw changes the weather of existing seeds. The two branches of the drift choice
// draw once each for the same reason.
SimulatedField::SimulatedField(std::uint64_t seed) {
  Random rng(seed ^ 0x5eed'c0de'f1e1'd000ULL);
  cells_.reserve(kCellCount);
  for (int i = 0; i < kCellCount; ++i) {
    Cell c{};
    // The asin of a uniform value spreads centres evenly by area over the sphere, where uniform
    // degrees would crowd them towards the poles. The limit of 0.95 keeps starting points within
    // about 72 degrees of the equator.
    c.lat0 = degrees(std::asin(rng.between(-0.95, 0.95)));
    c.lon0 = rng.between(-180, 180);
    c.lat_swing = rng.between(3, 12);
    c.lat_period_h = rng.between(72, 240);
    // Westerlies carry mid-latitude systems east, the trades carry tropical ones west.
    c.lon_drift_deg_h = std::abs(c.lat0) > 28 ? rng.between(0.2, 0.7) : -rng.between(0.1, 0.35);
    c.radius_km = rng.between(400, 1500);
    c.depth_hpa = rng.next() < 0.55 ? -rng.between(8, 32) : rng.between(6, 22);
    c.life_period_h = rng.between(48, 160);
    c.phase = rng.between(0, 2 * kPi);
    cells_.push_back(c);
  }
}

// Starts from a ridge near 30 degrees and a trough near 60 in both hemispheres, then adds the
// cells. A -20 hPa cell at full strength takes 20 off at its centre and about 7.4 one radius away.
double SimulatedField::pressure(double lat, double lon, double hours) const {
  const double alat = std::abs(lat);
  double p = 1013.0 + 6.0 * gauss((alat - 30) / 12) - 7.0 * gauss((alat - 60) / 12);
  for (const auto& c : cells_) {
    const double clat = std::clamp(
        c.lat0 + c.lat_swing * std::sin(2 * kPi * hours / c.lat_period_h + c.phase), -80.0, 80.0);
    const double clon = wrap_lon(c.lon0 + c.lon_drift_deg_h * hours);
    // Ranges from 0.3 to 1.0, so a cell waxes and wanes without a low turning into a high.
    const double strength = 0.65 + 0.35 * std::sin(2 * kPi * hours / c.life_period_h + c.phase);
    p += c.depth_hpa * strength * gauss(distance_km(lat, lon, clat, clon) / c.radius_km);
  }
  return p;
}

// Repeats the cell track and strength formulas of pressure(). The two must stay alike, or rain and
// cloud would drift away from the lows whose wind they belong to.
double SimulatedField::moisture(double lat, double lon, double hours) const {
  const double alat = std::abs(lat);
  double m = 0.42 + 0.22 * gauss(lat / 10) - 0.16 * gauss((alat - 25) / 10);
  for (const auto& c : cells_) {
    const double clat = std::clamp(
        c.lat0 + c.lat_swing * std::sin(2 * kPi * hours / c.lat_period_h + c.phase), -80.0, 80.0);
    const double clon = wrap_lon(c.lon0 + c.lon_drift_deg_h * hours);
    const double strength = 0.65 + 0.35 * std::sin(2 * kPi * hours / c.life_period_h + c.phase);
    // The 0.8 keeps wet and dry areas closer to the centre than the pressure effect. A -10 hPa low
    // at full strength adds 0.3 at its centre; from -20 hPa on, the gain stops at 0.6.
    const double near = gauss(distance_km(lat, lon, clat, clon) / (0.8 * c.radius_km));
    // Lows are wet, highs dry.
    m +=
        (c.depth_hpa < 0 ? 0.6 * std::min(1.0, -c.depth_hpa * strength / 20.0) : -0.25 * strength) *
        near;
  }
  // Whole-number multiples of the longitude make the ripple meet itself at the antimeridian, since
  // 180 and -180 then differ by full turns. The waves in sample() follow the same rule.
  m += 0.08 * std::sin(radians(lon * 3) + hours * 0.05) * std::cos(radians(lat * 4) - hours * 0.03);
  return std::clamp(m, 0.0, 1.0);
}

FieldSample SimulatedField::sample(double lat, double lon, double elevation_ft,
                                   EpochSeconds t) const {
  const double hours = static_cast<double>(t - kFieldEpoch) / 3600.0;
  FieldSample s;
  const double p = pressure(lat, lon, hours);
  s.qnh_hpa = p;

  // Geostrophic wind from the pressure gradient, slowed and turned towards low pressure by
  // surface friction, plus the planetary trades and westerlies.
  const double dlat = kGradientStepKm / kKmPerDegree;
  // A degree of longitude shrinks towards the poles, so the step in degrees grows to stay 25 km:
  // 0.22 at the equator, 0.45 at 60 degrees. The floor of 0.05 keeps it finite at the poles.
  const double dlon = kGradientStepKm / (kKmPerDegree * std::max(0.05, std::cos(radians(lat))));
  const double dpdx =
      (pressure(lat, lon + dlon, hours) - pressure(lat, lon - dlon, hours)) / (2 * kGradientStepKm);
  const double dpdy = (pressure(std::min(89.9, lat + dlat), lon, hours) -
                       pressure(std::max(-89.9, lat - dlat), lon, hours)) /
                      (2 * kGradientStepKm);
  const double f = std::sin(radians(lat));
  // The wind formula divides by this sine, which vanishes at the equator. Holding its size at the
  // 12-degree value bounds the wind there, while the sign still reverses the circulation between
  // hemispheres.
  const double fs = (f >= 0 ? 1.0 : -1.0) * std::max(std::abs(f), std::sin(radians(12)));
  // u points east and v north. The sine of 45 degrees makes the factor 1 at that latitude, so 0.02
  // hPa/km there gives 22 kt, and the 0.55 below leaves about 12.
  double u = -kGeostrophicScale * std::sin(radians(45)) / fs * dpdy;
  double v = kGeostrophicScale * std::sin(radians(45)) / fs * dpdx;
  const double turn = radians(20) * (f >= 0 ? 1 : -1);
  const double ur = 0.55 * (u * std::cos(turn) - v * std::sin(turn));
  const double vr = 0.55 * (u * std::sin(turn) + v * std::cos(turn));
  // A gentle local breeze that varies smoothly in space and time keeps calm spells rare.
  const double breeze_dir = radians(lat * 9 + lon * 6) + hours * 0.11;
  const double breeze = 3.0 + 2.0 * std::sin(radians(lon * 4 - lat * 3) + hours * 0.09);
  u = ur - 9.0 * gauss(lat / 15) + 10.0 * gauss((std::abs(lat) - 45) / 15) +
      breeze * std::cos(breeze_dir);
  v = vr + breeze * std::sin(breeze_dir);
  double speed = std::hypot(u, v);
  if (speed > kMaxWindKt) {
    u *= kMaxWindKt / speed;
    v *= kMaxWindKt / speed;
    speed = kMaxWindKt;
  }
  s.wind_kt = speed;
  // Negating both components turns the direction of motion into the one the wind comes from: pure
  // eastward flow gives -90, then 270.
  double from = degrees(std::atan2(-u, -v));
  if (from < 0) from += 360;
  s.wind_from_deg = from;
  const double gustiness = 0.5 + 0.5 * std::sin(radians(lat * 7 + lon * 5) + hours * 0.3);
  s.gust_kt = speed >= 15 ? speed + 5 + 9 * gustiness : 0;

  const double m = moisture(lat, lon, hours);
  const double day_of_year = std::fmod(static_cast<double>(t) / 86'400.0, 365.2425);
  const double season = -std::cos(2 * kPi * (day_of_year - 20) / 365.2425) * (lat >= 0 ? 1 : -1);
  // Fifteen degrees of longitude make an hour, and adding 48 keeps the value positive before the
  // last fmod. At 18:00 UTC and 75 degrees west, 18 - 5 + 48 = 61 gives 13.
  const double solar_hour =
      std::fmod(std::fmod(static_cast<double>(t) / 3600.0, 24.0) + lon / 15.0 + 48.0, 24.0);
  double temp = 27.0 - 0.45 * std::abs(lat) + season * 18.0 * std::pow(std::abs(lat) / 90.0, 0.8);
  temp += 4.5 * std::cos(2 * kPi * (solar_hour - 15) / 24) * (1 - 0.5 * m);
  temp -= kDegreesCPerThousandFeet * elevation_ft / 1000.0 + 1.5 * m;
  // Moisture sets the gap between temperature and dew point: 0.75 gives 16 * 0.125 = 2 degrees,
  // and saturated air gives 0. The cloud base is derived from the same gap, so moist air also
  // brings low cloud.
  const double spread = 16.0 * std::pow(1.0 - m, 1.5);
  s.temperature_c = temp;
  s.dewpoint_c = temp - spread;

  s.cloud_oktas = static_cast<int>(std::lround(std::clamp((m - 0.25) / 0.6, 0.0, 1.0) * 8));
  s.cloud_base_ft = std::clamp(spread * 500 + 500, 200.0, 12'000.0);
  const double instability =
      std::sin(radians(lat * 12) + hours * 0.07) * std::cos(radians(lon * 10) - hours * 0.05);
  // Shares its moisture limit with the rain below, so a convective sample also has a rain group to
  // prefix, as in -SHRA or +TSRA.
  s.convective = m > 0.78 && temp > 16 && instability > 0.35 && s.cloud_oktas > 0;

  double vis = 10'000 + 20'000 * (1 - m);
  const bool precipitating = m > 0.78;
  if (precipitating) {
    // Falls from 10 km at the onset of rain through 5,750 m at moisture 0.89 to 1,500 m in
    // saturated air.
    vis = 10'000 - 8'500 * smoothstep(0.78, 1.0, m);
    const char* intensity = m > 0.93 ? "+" : m > 0.85 ? "" : "-";
    std::string kind = temp <= 0 ? "SN" : temp <= 2 ? "RASN" : "RA";
    if (s.convective) kind = (m > 0.85 ? "TS" : "SH") + kind;
    s.weather = intensity + kind;
  } else if (spread < 0.6) {
    vis = 200 + 1300 * spread / 0.6;
    s.weather = temp < 0 ? "FZFG" : "FG";
  } else if (spread < 2.5) {
    vis = std::min(vis, 1500 + 3000 * (spread - 0.6) / 1.9);
    if (vis < 5000) s.weather = "BR";
  }
  s.visibility_m = std::max(100.0, vis);
  return s;
}

SimulatedReport SimulatedComposer::metar(const StationInfo& station, EpochSeconds now) const {
  const EpochSeconds t = now - ((now % 60) + 60) % 60;
  const bool us = is_us_station(station.icao);
  const FieldSample sample =
      field_.sample(station.lat, station.lon, station.elevation_ft.value_or(0), t);
  const Rounded r = round_for_report(sample, us);
  std::string raw = station.icao + " " + day_time(t) + "Z " + conditions_text(r, us, true);
  raw += " " + signed_temp(static_cast<int>(r.s.temperature_c)) + "/" +
         signed_temp(static_cast<int>(r.s.dewpoint_c));
  if (us) {
    const int inches =
        static_cast<int>(std::lround(r.s.qnh_hpa / kHectopascalsPerInchOfMercury * 100.0));
    raw += " A" + std::to_string(inches);
  } else {
    raw += " Q" + (r.s.qnh_hpa < 1000 ? std::string("0") : std::string()) +
           std::to_string(static_cast<int>(r.s.qnh_hpa));
  }
  raw += " RMK SIMULATED";
  SimulatedReport out{std::move(raw), t, r.s};
  if (r.cavok) {
    // CAVOK hides a layer at or above 5,000 ft, so the figures drop it too and match the text.
    out.stated.cloud_oktas = 0;
    out.stated.cloud_base_ft = 0;
  }
  return out;
}

SimulatedReport SimulatedComposer::taf(const StationInfo& station, EpochSeconds now) const {
  const EpochSeconds issue = now - ((now % 60) + 60) % 60;
  const bool us = is_us_station(station.icao);
  const double elevation = station.elevation_ft.value_or(0);
  // The next whole hour, strictly after the issue: both 10:00 and 10:25 give 11:00. Starting on
  // the hour is what lets the FM groups below end in a fixed 00.
  const EpochSeconds from = issue - ((issue % kHour) + kHour) % kHour + kHour;
  const EpochSeconds to = from + kTafHours * kHour;
  auto at = [&](EpochSeconds t) {
    return round_for_report(field_.sample(station.lat, station.lon, elevation, t), us);
  };

  const Rounded base = at(from);
  std::string raw = "TAF " + station.icao + " " + day_time(issue) + "Z " + day_hour(from, false) +
                    "/" + day_hour(to, true) + " " + conditions_text(base, us, true);
  // Holds the conditions last written, not those of the previous block, so a slow drift adds up
  // until it earns an FM group.
  Rounded prevailing = base;
  for (int block = 0; block < kTafHours / kTafBlockHours; ++block) {
    const EpochSeconds start = from + block * (kTafBlockHours * kHour);
    if (block > 0) {
      const Rounded next = at(start);
      // remainder takes the short way round: from 350 to 10 is 20, not 340. The speed floor of 6
      // kt keeps out light winds and calm, whose direction is 0.
      const double turn =
          std::abs(std::remainder(next.s.wind_from_deg - prevailing.s.wind_from_deg, 360.0));
      const bool wind_shift = turn >= 30 && std::min(next.s.wind_kt, prevailing.s.wind_kt) >= 6;
      if (category_of(next) != category_of(prevailing) || next.s.weather != prevailing.s.weather ||
          wind_shift || std::abs(next.s.wind_kt - prevailing.s.wind_kt) >= 10) {
        raw += " FM" + day_hour(start, false) + "00 " + conditions_text(next, us, true);
        prevailing = next;
      }
    }
    // A worse spell in the middle of the block becomes a TEMPO group.
    const Rounded middle = at(start + kTafBlockHours / 2 * kHour);
    // Sampled three hours into the block and written as the two hours around that point. The
    // comparison relies on FlightCategory ordering its worse values higher.
    if (category_of(middle) > category_of(prevailing)) {
      raw += " TEMPO " + day_hour(start + 2 * kHour, false) + "/" +
             day_hour(start + 4 * kHour, true) + " " + conditions_text(middle, us, false);
    }
  }
  // Forecast extremes from hourly samples.
  int max_t = -100, min_t = 100;
  EpochSeconds max_at = from, min_at = from;
  // Includes both ends, 25 samples in all. The strict comparisons keep the earliest hour when a
  // temperature repeats.
  for (EpochSeconds t = from; t <= to; t += kHour) {
    const int temp = static_cast<int>(
        std::lround(field_.sample(station.lat, station.lon, elevation, t).temperature_c));
    if (temp > max_t) {
      max_t = temp;
      max_at = t;
    }
    if (temp < min_t) {
      min_t = temp;
      min_at = t;
    }
  }
  raw += " TX" + signed_temp(max_t) + "/" + day_hour(max_at, false) + "Z TN" + signed_temp(min_t) +
         "/" + day_hour(min_at, false) + "Z RMK SIMULATED";
  // The figures cover the opening group; later FM and TEMPO groups exist in the text alone.
  return SimulatedReport{std::move(raw), issue, base.s};
}

}  // namespace crewdesk::weather
