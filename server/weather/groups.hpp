// Parsers for the groups METARs and TAFs share. Each takes one token (already split on blanks,
// without the closing '=') and either fills its output and answers true, or leaves the output
// untouched and answers false.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "weather/report.hpp"

namespace crewdesk::weather::groups {

/// True for a non-empty run of ASCII digits.
bool all_digits(std::string_view s);

/// The value of a run of ASCII digits (checked by the caller).
int to_int(std::string_view s);

/// Reads "dd" or "Mdd" (M for minus) into `out`.
bool signed_two_digits(std::string_view s, int& out);

/// Splits a report into blank-separated tokens; the report ends at the first '='.
/// Whatever follows a '=' is returned in `after_end`.
std::vector<std::string_view> tokenize(std::string_view text,
                                       std::vector<std::string_view>* after_end = nullptr);

/// dddssKT, dddssGggKT, VRBssKT, 00000KT; MPS and KMH are converted to knots.
bool parse_wind(std::string_view t, Wind& out);

/// dddVddd: the variable sector of the wind.
bool parse_wind_sector(std::string_view t, Wind& wind);

/// dd or dd/dd with an optional M for minus; "//" for a missing value.
bool parse_temperatures(std::string_view t, std::optional<int>& temp, std::optional<int>& dew);

/// Qpppp (hPa) or Aiiii (hundredths of inHg); the hPa figure is always set.
bool parse_pressure(std::string_view t, std::optional<double>& hpa, std::optional<double>& inhg);

/// One weather group with intensity, descriptor and phenomena; RE marks recent weather.
bool parse_weather(std::string_view t, WeatherGroup& out);

/// Alternatives written with a slash, e.g. SA/TSRA or -DZ/BR (and BR/): each part a weather
/// group of its own, the later ones marked `alternative`. Answers false unless every non-empty
/// part is one.
bool parse_slashed_weather(std::string_view t, std::vector<WeatherGroup>& out);

/// FEW/SCT/BKN/OVC with base and CB/TCU, or VV.
bool parse_cloud(std::string_view t, CloudLayer& out);

/// R24/P1500N, R06L/0600V1000U, R28L/1800V3000FT, R36/4000FT/D, R08/6000FT/, R17L/0800M.
bool parse_rvr(std::string_view t, RunwayVisualRange& out);

/// Runway state groups: R24/290050, R01L/29//95, R32L/CLRD60, R21/SNOCLO, R/SNOCLO, SNOCLO,
/// the abbreviated R88/60D and the older 09690692; runway 88 means all runways, 99 a repeated
/// report.
bool parse_runway_state(std::string_view t, RunwayState& out);

/// True for groups that say "not reported": ////, //////, /////KT, //////CB and the like.
bool is_not_reported(std::string_view t);

/// Reads one group of the weather conditions at tokens[i] into `c` and answers how many tokens
/// it used (0 when the token is not such a group). Handles wind, the wind sector, visibility
/// (also the two-token "1 1/2SM"), CAVOK, RVR, weather, NSW, clouds and the sky words.
std::size_t parse_condition(std::span<const std::string_view> tokens, std::size_t i, Conditions& c);

/// Parses hhmm after a two-letter prefix (FM1100, TL1230, AT0900) into hhmm as an integer.
std::optional<int> parse_prefixed_hhmm(std::string_view t, std::string_view prefix);

/// Parses ddhhmm followed by Z.
std::optional<DayTime> parse_day_time_z(std::string_view t);

/// Parses ddhh/ddhh, the form of TAF validity and change periods.
bool parse_period(std::string_view t, DayTime& from, DayTime& to);

/// Parses ddhhhh, the validity of TAFs written before November 2008: the start (day and hour)
/// and the hour it ends, the first such hour after the start.
bool parse_old_validity(std::string_view t, DayTime& from, int& to_hour);

/// Parses hhhh, the first and last hour of a change group in a TAF written before November 2008.
bool parse_hour_range(std::string_view t, int& from_hour, int& to_hour);

/// Parses hhmm/hhmm, the times of a METAR trend (Australian TEMPO and INTER groups).
bool parse_hhmm_range(std::string_view t, int& from_hhmm, int& to_hhmm);

/// FMddhhmm, or FMhhmm as older TAFs and Australian METAR trends write it.
bool is_from_group(std::string_view t);

/// PROBnn: the probability in per cent of a TAF change group.
std::optional<int> parse_probability(std::string_view t);

/// A TAF temperature group: TXtt/ddhhZ or TNtt/ddhhZ, M for minus.
struct TemperatureGroup {
  bool maximum = true;
  int celsius = 0;
  DayTime when;
};

/// Reads TX25/1514Z or TNM02/1606Z into `out`.
bool parse_temperature_group(std::string_view t, TemperatureGroup& out);

/// True when a line whose first group is `t` carries on the TAF above it: a change group
/// (BECMG, TEMPO, INTER, PROBnn, FMddhhmm or FMhhmm), a temperature group (TXtt/ddhhZ,
/// TNtt/ddhhZ), a ddhh/ddhh period or RMK. Decided by the group's whole shape, so that station
/// codes such as TNCM, TXKF or FMEE start reports of their own.
bool continues_taf(std::string_view t);

}  // namespace crewdesk::weather::groups
