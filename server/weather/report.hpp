// The decoded report records: observations (METAR) and forecasts (TAF) with their groups and units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "weather/report_time.hpp"

namespace crewdesk::weather {

/// Hectopascals in one inch of mercury, for altimeter settings given in inches.
inline constexpr double kHectopascalsPerInchOfMercury = 33.8639;

/// The unit a report gives wind speeds in.
enum class SpeedUnit : std::uint8_t { knots, metres_per_second, kilometres_per_hour };

/// "More than" (P) or "less than" (M) in front of a value.
enum class Qualifier : std::uint8_t { none, more_than, less_than };

/// A wind group such as 24015G25KT, VRB03KT or 00000KT, with its dddVddd sector.
struct Wind {
  std::optional<int> direction_deg;  ///< absent for VRB
  bool variable = false;             ///< VRB
  int speed = 0;                     ///< in `unit`
  std::optional<int> gust;           ///< in `unit`
  bool speed_above = false;          ///< P99KT: more than the figure
  SpeedUnit unit = SpeedUnit::knots;
  double speed_kt = 0;  ///< converted to knots
  std::optional<double> gust_kt;
  std::optional<int> sector_from;  ///< dddVddd
  std::optional<int> sector_to;

  /// True for 00000KT.
  bool calm() const { return speed == 0 && !gust && direction_deg.value_or(0) == 0 && !variable; }
};

/// Prevailing visibility: metres (0800, 9999, 9999NDV, CAVOK) or statute miles (1 1/2SM, P6SM).
struct Visibility {
  enum class Unit : std::uint8_t { metres, statute_miles };
  Unit unit = Unit::metres;
  double value = 0;  ///< metres or statute miles, as `unit` says
  Qualifier qualifier = Qualifier::none;
  bool cavok = false;
  bool ndv = false;              ///< no directional variation available
  std::string direction;         ///< a prevailing value given with a direction, e.g. 4000NE
  std::string text;              ///< the report's own text for statute miles ("1 1/2SM")
  std::optional<int> minimum_m;  ///< directional minimum (1200SW)
  std::string minimum_direction;

  /// Metres, with statute miles converted at 1609.344 m.
  double metres() const;
};

/// A runway visual range group such as R24/P1500N or R28L/1800V3000FT.
struct RunwayVisualRange {
  std::string runway;
  int value = 0;
  Qualifier qualifier = Qualifier::none;
  std::optional<int> max_value;
  Qualifier max_qualifier = Qualifier::none;
  bool feet = false;
  char trend = 0;  ///< U, D, N or 0
  std::string raw;
};

/// A runway state group (R24/290050, R32L/CLRD60, R21/SNOCLO): the runway and the state as
/// reported. Runway 88 means all runways, 99 a repetition of the last report.
struct RunwayState {
  std::string runway;        ///< designator, "88", "99", or empty for R/SNOCLO and SNOCLO
  std::string state;         ///< the text after the slash: 290050, 29//95, CLRD60, SNOCLO, 60D
  bool snow_closed = false;  ///< SNOCLO: closed by snow
  bool cleared = false;      ///< CLRD: contamination cleared
  std::string raw;
};

/// One present or recent weather group, e.g. -SHRA, +TSRAGR, VCFG, BCFG.
struct WeatherGroup {
  enum class Intensity : std::uint8_t { light, moderate, heavy };
  Intensity intensity = Intensity::moderate;
  bool vicinity = false;
  bool recent = false;       ///< RE prefix
  std::string descriptor;    ///< MI, PR, BC, DR, BL, SH, TS, FZ or empty
  std::string phenomena;     ///< concatenated two-letter codes, e.g. "RASN"
  bool alternative = false;  ///< the second part of SA/TSRA: this or the group before it
  std::string raw;
};

/// Cloud amounts; vertical visibility (VV) is an obscured sky.
enum class CloudCover : std::uint8_t { few, scattered, broken, overcast, vertical_visibility };

/// One cloud layer, e.g. BKN030CB or VV002.
struct CloudLayer {
  CloudCover cover = CloudCover::few;
  std::optional<int> base_ft;  ///< absent for ///
  std::string type;            ///< CB, TCU, another genus some stations add (SC, AC, ...) or empty
  std::string raw;

  /// True for BKN, OVC and VV: the layers that make a ceiling.
  bool is_ceiling() const {
    return cover == CloudCover::broken || cover == CloudCover::overcast ||
           cover == CloudCover::vertical_visibility;
  }
};

/// The flight categories, best to worst.
enum class FlightCategory : std::uint8_t { vfr, mvfr, ifr, lifr };

/// What a report body, a trend or a forecast period states about the weather.
struct Conditions {
  std::optional<Wind> wind;
  std::optional<Visibility> visibility;
  std::vector<RunwayVisualRange> rvr;
  std::vector<WeatherGroup> weather;
  bool weather_stated = false;  ///< weather groups, NSW or CAVOK were given
  std::vector<CloudLayer> clouds;
  std::string sky;             ///< NSC, NCD, SKC, CLR or CAVOK when no layers are given
  bool clouds_stated = false;  ///< layers or one of the sky words were given
  bool cavok = false;

  /// The lowest BKN, OVC or VV layer with a known base, in feet.
  std::optional<int> ceiling_ft() const;

  /// True when nothing at all was stated.
  bool empty() const {
    return !wind && !visibility && rvr.empty() && !weather_stated && !clouds_stated;
  }
};

/// A METAR trend: NOSIG, BECMG or TEMPO with its FM/TL/AT times, or the Australian FMhhmm and
/// INTER hhmm/hhmm (also TEMPO hhmm/hhmm) forms.
struct Trend {
  enum class Kind : std::uint8_t { nosig, becmg, tempo, from, intermittent };
  Kind kind = Kind::nosig;
  std::optional<int> from_hhmm;
  std::optional<int> until_hhmm;
  std::optional<int> at_hhmm;
  Conditions conditions;
  std::string raw;
};

/// Tokens the decoder could not place, kept so nothing in a report is dropped silently.
struct Unparsed {
  static constexpr std::size_t kMaxKept = 32;
  std::vector<std::string> tokens;  ///< the first kMaxKept
  std::size_t count = 0;            ///< all of them

  void add(std::string_view token) {
    if (tokens.size() < kMaxKept) tokens.emplace_back(token);
    ++count;
  }
  bool empty() const { return count == 0; }
};

/// A decoded METAR or SPECI.
struct Metar {
  std::string raw;
  std::string type;  ///< METAR, SPECI or empty when the text has no prefix
  std::string station;
  std::optional<DayTime> day_time;
  std::optional<EpochSeconds> obs_time;
  bool automatic = false;  ///< AUTO
  bool corrected = false;  ///< COR, CCA, CCB, ...
  bool delayed = false;    ///< RTD: a routine report sent late
  bool nil = false;        ///< NIL: no report
  Conditions conditions;
  std::vector<RunwayState> runway_states;
  std::vector<WeatherGroup> recent_weather;
  std::optional<int> temperature_c;
  std::optional<int> dewpoint_c;
  std::optional<double> altimeter_hpa;
  std::optional<double> altimeter_inhg;  ///< when the report gave inches of mercury
  std::vector<Trend> trends;
  std::string remarks;  ///< the text after RMK, not decoded
  std::optional<FlightCategory> category;
  Unparsed unparsed;
};

/// The change indicator that opens a forecast period.
enum class ChangeKind : std::uint8_t { base, from, becoming, tempo, probability, intermittent };

/// One forecast period of a TAF, with what it states and the conditions that result.
struct TafPeriod {
  ChangeKind kind = ChangeKind::base;
  int probability = 0;  ///< PROBnn, usually 30 or 40
  bool tempo = false;   ///< TEMPO, also in PROB30 TEMPO
  std::optional<EpochSeconds> time_from;
  std::optional<EpochSeconds> time_to;
  Conditions stated;     ///< only what the group itself says
  Conditions effective;  ///< the prevailing conditions with this group's changes applied
  std::optional<FlightCategory> category;
  std::string raw;
};

/// A TX or TN group: forecast maximum or minimum temperature and its time.
struct TafTemperature {
  bool maximum = true;
  int celsius = 0;
  std::optional<EpochSeconds> time;
  std::string raw;
};

/// A decoded TAF.
struct Taf {
  std::string raw;
  std::string station;
  bool amended = false;
  bool corrected = false;  ///< COR, CCA, CCB, ...
  bool delayed = false;    ///< RTD
  bool cancelled = false;
  bool nil = false;
  std::optional<EpochSeconds> issue_time;
  std::optional<EpochSeconds> valid_from;
  std::optional<EpochSeconds> valid_to;
  std::vector<TafPeriod> periods;
  std::vector<TafTemperature> temperatures;
  std::string remarks;
  Unparsed unparsed;
};

}  // namespace crewdesk::weather
