#include "weather/decoder.hpp"

#include "weather/flight_category.hpp"
#include "weather/groups.hpp"

namespace crewdesk::weather {
namespace {

using groups::all_digits;
using groups::parse_condition;
using groups::signed_two_digits;
using groups::to_int;
using Tokens = std::vector<std::string_view>;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Upper case, blanks collapsed to single spaces, trimmed, a closing '=' removed: the form in
// which a report is decoded and served.
std::string normalize(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  bool pending_space = false;
  for (char c : raw) {
    if (is_blank(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    // Reports are plain ASCII; any other byte is shown as '?' so the served text stays valid UTF-8.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x21 || u > 0x7e) {
      out.push_back('?');
    } else {
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
  }
  while (!out.empty() && (out.back() == '=' || out.back() == ' ')) out.pop_back();
  return out;
}

bool looks_like_station(std::string_view t) {
  if (t.size() != 4 || t.front() < 'A' || t.front() > 'Z') return false;
  for (char c : t)
    if (!((c >= 'A' && c <= 'Z') || is_digit(c))) return false;
  return true;
}

// The text from the start of tokens[from] to the end of the last token.
std::string rest_of(const std::string& text, const Tokens& tokens, std::size_t from) {
  if (from >= tokens.size()) return {};
  const auto begin = static_cast<std::size_t>(tokens[from].data() - text.data());
  const auto end =
      static_cast<std::size_t>(tokens.back().data() + tokens.back().size() - text.data());
  return text.substr(begin, end - begin);
}

// The text of tokens[from, to).
std::string span_text(const std::string& text, const Tokens& tokens, std::size_t from,
                      std::size_t to) {
  if (from >= to) return {};
  const auto begin = static_cast<std::size_t>(tokens[from].data() - text.data());
  const auto end =
      static_cast<std::size_t>(tokens[to - 1].data() + tokens[to - 1].size() - text.data());
  return text.substr(begin, end - begin);
}

// WS R24, WS RWY24, WS ALL RWY: wind shear reports in METARs. Answers the tokens used.
std::size_t wind_shear_group(const Tokens& tokens, std::size_t i) {
  if (tokens[i] != "WS" || i + 1 >= tokens.size()) return 0;
  const auto next = tokens[i + 1];
  if (next == "ALL" && i + 2 < tokens.size() && tokens[i + 2] == "RWY") return 3;
  if ((next.size() >= 3 && next.front() == 'R') || next.starts_with("RWY")) return 2;
  return 0;
}

// Sea state (W15/S2): known, not decoded.
bool is_sea_state(std::string_view t) {
  return t.size() >= 3 && t.front() == 'W' && t.find("/S") != std::string_view::npos;
}

// COR, and the CCA, CCB, ... of the bulletins that number their corrections.
bool is_correction(std::string_view t) {
  return t == "COR" || (t.size() == 3 && t.starts_with("CC") && t[2] >= 'A' && t[2] <= 'Z');
}

// FMhhmm: in a METAR, an Australian trend of its own (or the time of a BECMG or TEMPO group).
bool is_hhmm_from(std::string_view t) {
  return t.size() == 6 && groups::is_from_group(t);
}

bool is_trend_start(std::string_view t) {
  return t == "NOSIG" || t == "BECMG" || t == "TEMPO" || t == "INTER" || is_hhmm_from(t);
}

Trend::Kind trend_kind(std::string_view t) {
  if (t == "NOSIG") return Trend::Kind::nosig;
  if (t == "BECMG") return Trend::Kind::becmg;
  if (t == "TEMPO") return Trend::Kind::tempo;
  if (t == "INTER") return Trend::Kind::intermittent;
  return Trend::Kind::from;
}

// Trends end the observation: what follows the first one never joins the current conditions.
void parse_trends(const std::string& text, const Tokens& tokens, std::size_t& i, Metar& m) {
  while (i < tokens.size() && is_trend_start(tokens[i])) {
    const std::size_t start = i;
    Trend trend;
    trend.kind = trend_kind(tokens[i]);
    if (trend.kind == Trend::Kind::from)
      trend.from_hhmm = groups::parse_prefixed_hhmm(tokens[i], "FM");
    ++i;
    while (i < tokens.size() && tokens[i] != "RMK") {
      const auto t = tokens[i];
      // BECMG FM1300 TL1400: an FMhhmm before anything else of a BECMG or TEMPO group is its
      // time; anywhere else it opens a trend of its own.
      const bool awaiting_times =
          (trend.kind == Trend::Kind::becmg || trend.kind == Trend::Kind::tempo) &&
          !trend.from_hhmm && trend.conditions.empty();
      if (is_trend_start(t) && !(awaiting_times && is_hhmm_from(t))) break;
      int range_from = 0;
      int range_to = 0;
      if (auto fm = groups::parse_prefixed_hhmm(t, "FM")) {
        trend.from_hhmm = fm;
      } else if (trend.kind != Trend::Kind::nosig && !trend.from_hhmm && trend.conditions.empty() &&
                 groups::parse_hhmm_range(t, range_from, range_to)) {
        // TEMPO 1230/1400, INTER 0300/0600.
        trend.from_hhmm = range_from;
        trend.until_hhmm = range_to;
      } else if (auto tl = groups::parse_prefixed_hhmm(t, "TL")) {
        trend.until_hhmm = tl;
      } else if (auto at = groups::parse_prefixed_hhmm(t, "AT")) {
        trend.at_hhmm = at;
      } else if (std::size_t used = parse_condition(tokens, i, trend.conditions)) {
        i += used;
        continue;
      } else if (!groups::is_not_reported(t)) {
        m.unparsed.add(t);
      }
      ++i;
    }
    trend.raw = span_text(text, tokens, start, i);
    m.trends.push_back(std::move(trend));
  }
}

}  // namespace

Conditions apply_change(const Conditions& prevailing, const Conditions& stated) {
  Conditions out;
  out.wind = stated.wind ? stated.wind : prevailing.wind;
  out.visibility = stated.visibility ? stated.visibility : prevailing.visibility;
  out.rvr = stated.rvr;
  if (stated.weather_stated) {
    out.weather = stated.weather;
    out.weather_stated = true;
  } else {
    out.weather = prevailing.weather;
    out.weather_stated = prevailing.weather_stated;
  }
  if (stated.clouds_stated) {
    out.clouds = stated.clouds;
    out.sky = stated.sky;
    out.clouds_stated = true;
  } else {
    out.clouds = prevailing.clouds;
    out.sky = prevailing.sky;
    out.clouds_stated = prevailing.clouds_stated;
  }
  // CAVOK survives only while nothing it covers has been changed.
  out.cavok = stated.cavok || (prevailing.cavok && !stated.visibility && !stated.clouds_stated &&
                               !stated.weather_stated);
  if (!out.cavok && out.sky == "CAVOK") out.sky = out.clouds.empty() ? "NSC" : "";
  return out;
}

Metar decode_metar(std::string_view raw, EpochSeconds now) {
  Metar m;
  m.raw = normalize(raw);
  Tokens after_end;
  const Tokens tokens = groups::tokenize(m.raw, &after_end);
  const std::size_t n = tokens.size();
  std::size_t i = 0;

  if (i < n && (tokens[i] == "METAR" || tokens[i] == "SPECI")) m.type = std::string(tokens[i++]);
  while (i < n && (is_correction(tokens[i]) || tokens[i] == "RTD")) {
    if (tokens[i] == "RTD") {
      m.delayed = true;
    } else {
      m.corrected = true;
    }
    ++i;
  }
  // Some stations put AUTO before their code.
  if (i < n && tokens[i] == "AUTO" && i + 1 < n && looks_like_station(tokens[i + 1])) {
    m.automatic = true;
    ++i;
  }
  if (i < n && looks_like_station(tokens[i]) && !is_trend_start(tokens[i]) && tokens[i] != "AUTO") {
    m.station = std::string(tokens[i++]);
  }
  if (i < n) {
    if (auto dt = groups::parse_day_time_z(tokens[i])) {
      m.day_time = dt;
      ++i;
    }
  }

  while (i < n) {
    const auto t = tokens[i];
    if (t == "RMK") {
      m.remarks = rest_of(m.raw, tokens, i + 1);
      break;
    }
    if (is_trend_start(t)) {
      parse_trends(m.raw, tokens, i, m);
      continue;
    }
    RunwayState runway_state;
    if (t == "AUTO") {
      m.automatic = true;
    } else if (is_correction(t)) {
      m.corrected = true;
    } else if (t == "RTD") {
      m.delayed = true;
    } else if (t == "NIL") {
      m.nil = true;
    } else if (std::size_t used = parse_condition(tokens, i, m.conditions)) {
      i += used;
      continue;
    } else if (std::size_t ws = wind_shear_group(tokens, i)) {
      i += ws;
      continue;
    } else if (groups::parse_temperatures(t, m.temperature_c, m.dewpoint_c) ||
               groups::parse_pressure(t, m.altimeter_hpa, m.altimeter_inhg)) {
      // Its parser has read the group into m.
    } else if (WeatherGroup g; t.starts_with("RE") && groups::parse_weather(t, g) && g.recent) {
      m.recent_weather.push_back(std::move(g));
    } else if (groups::parse_runway_state(t, runway_state)) {
      m.runway_states.push_back(std::move(runway_state));
    } else if (!groups::is_not_reported(t) && !is_sea_state(t)) {
      // Groups not reported and sea states are understood and dropped; the rest is kept.
      m.unparsed.add(t);
    }
    ++i;
  }
  for (auto t : after_end) m.unparsed.add(t);

  if (m.day_time) m.obs_time = resolve_not_after(*m.day_time, now, kFutureTolerance);
  if (!m.nil) m.category = flight_category(m.conditions);
  return m;
}

namespace {

bool is_change_start(std::string_view t) {
  return t == "BECMG" || t == "TEMPO" || t == "INTER" || groups::parse_probability(t) ||
         (t.size() == 8 && t.starts_with("FM")) || (t.size() == 6 && t.starts_with("FM"));
}

// WS020/27045KT (low-level wind shear) and QNH2992INS: known TAF groups, not decoded.
bool is_known_taf_extra(std::string_view t) {
  if (t.size() >= 12 && t.starts_with("WS") && t[5] == '/') return true;
  return t.starts_with("QNH") && (t.ends_with("INS") || t.size() == 7);
}

// Remarks the NWS and military TAFs write without RMK: "LAST NO AMDS AFT 2322 NEXT 2409",
// "AMD LTD TO CLD VIS AND WIND", "AMD NOT SKED".
bool starts_taf_remark(const Tokens& tokens, std::size_t i) {
  if (i + 1 >= tokens.size()) return false;
  const auto t = tokens[i];
  const auto next = tokens[i + 1];
  return (t == "LAST" && next == "NO") || (t == "AMD" && (next == "LTD" || next == "NOT"));
}

// A change group with its period (or FMddhhmm): where a forecast goes on after remarks.
bool resumes_forecast(const Tokens& tokens, std::size_t i) {
  const auto t = tokens[i];
  if (t.size() == 8 && groups::is_from_group(t)) return true;
  if (t != "BECMG" && t != "TEMPO" && t != "INTER" && !groups::parse_probability(t)) return false;
  DayTime from;
  DayTime to;
  return i + 1 < tokens.size() && groups::parse_period(tokens[i + 1], from, to);
}

// Header words: AMD, COR and CCA..., RTD. Answers false for anything else.
bool read_taf_header_word(std::string_view t, Taf& taf) {
  if (t == "AMD") {
    taf.amended = true;
  } else if (is_correction(t)) {
    taf.corrected = true;
  } else if (t == "RTD") {
    taf.delayed = true;
  } else {
    return false;
  }
  return true;
}

// No change group lasts longer than a whole TAF may be valid.
constexpr EpochSeconds kMaxChangePeriod = EpochSeconds{30} * 3600;

// The first instant on the hour `hour` (24 is midnight) at or after `base`: the hours of TAFs
// written before November 2008, which give no day.
EpochSeconds hour_at_or_after(int hour, EpochSeconds base) {
  constexpr EpochSeconds kDay = 86'400;
  const UtcDate d = utc_date(base);
  EpochSeconds c = epoch_from_utc(d.year, d.month, d.day, 0, 0) + hour * EpochSeconds{3600};
  while (c < base) c += kDay;
  return c;
}

}  // namespace

Taf decode_taf(std::string_view raw, EpochSeconds now) {
  Taf taf;
  taf.raw = normalize(raw);
  Tokens after_end;
  const Tokens tokens = groups::tokenize(taf.raw, &after_end);
  const std::size_t n = tokens.size();
  std::size_t i = 0;

  // Bulletins repeat the header words: "TAF AMD TAF AMD CYRB ...".
  while (i < n && (tokens[i] == "TAF" || read_taf_header_word(tokens[i], taf))) ++i;
  if (i < n && looks_like_station(tokens[i]) && !is_change_start(tokens[i]))
    taf.station = std::string(tokens[i++]);
  if (i < n) {
    if (auto dt = groups::parse_day_time_z(tokens[i])) {
      taf.issue_time = resolve_not_after(*dt, now, kFutureTolerance);
      ++i;
    } else if (DayTime from, to; tokens[i].size() == 6 && all_digits(tokens[i]) && i + 1 < n &&
                                 groups::parse_period(tokens[i + 1], from, to)) {
      // The issue time without its Z (KMKE 011530 0116/0218).
      const DayTime dt{to_int(tokens[i].substr(0, 2)), to_int(tokens[i].substr(2, 2)),
                       to_int(tokens[i].substr(4))};
      if (is_plausible(dt)) {
        taf.issue_time = resolve_not_after(dt, now, kFutureTolerance);
        ++i;
      }
    }
  }
  const EpochSeconds anchor = taf.issue_time.value_or(now);
  // Before November 2008 the validity was ddhhhh and change groups gave hours only (TEMPO 1220).
  bool old_form = false;
  if (i < n) {
    DayTime from;
    DayTime to;
    int to_hour = 0;
    if (groups::parse_period(tokens[i], from, to)) {
      taf.valid_from = resolve_nearest(from, anchor);
      if (taf.valid_from) taf.valid_to = resolve_at_or_after(to, *taf.valid_from);
      ++i;
    } else if (groups::parse_old_validity(tokens[i], from, to_hour)) {
      old_form = true;
      taf.valid_from = resolve_nearest(from, anchor);
      if (taf.valid_from) taf.valid_to = hour_at_or_after(to_hour, *taf.valid_from + 1);
      ++i;
    }
  }
  const EpochSeconds period_anchor = taf.valid_from.value_or(anchor);

  std::vector<DayTime> temperature_times;
  Conditions prevailing;
  TafPeriod current;  // the base period first
  current.time_from = taf.valid_from;
  std::size_t period_start = i;
  bool have_period = true;

  auto close_period = [&](std::size_t end) {
    if (!have_period) return;
    current.raw = span_text(taf.raw, tokens, period_start, end);
    const bool temporary = current.kind == ChangeKind::tempo ||
                           current.kind == ChangeKind::probability ||
                           current.kind == ChangeKind::intermittent;
    // FM opens a self-contained part of the forecast: what it does not state is not carried
    // over from before (no weather group means no significant weather).
    current.effective = current.kind == ChangeKind::base || current.kind == ChangeKind::from
                            ? current.stated
                            : apply_change(prevailing, current.stated);
    if (!temporary) prevailing = current.effective;
    current.category = flight_category(current.effective);
    taf.periods.push_back(std::move(current));
    current = TafPeriod{};
    have_period = false;
  };

  while (i < n) {
    const auto t = tokens[i];
    if (t == "RMK" || starts_taf_remark(tokens, i)) {
      // Remarks run to the end, unless a change group follows them (a multi-line TAF whose
      // first line ended in remarks): then the forecast goes on there.
      std::size_t end = i + 1;
      while (end < n && !resumes_forecast(tokens, end)) ++end;
      const std::string text = span_text(taf.raw, tokens, t == "RMK" ? i + 1 : i, end);
      if (!text.empty()) taf.remarks = taf.remarks.empty() ? text : taf.remarks + " " + text;
      close_period(i);
      period_start = end;
      i = end;
      continue;
    }
    if (t == "NIL") {
      taf.nil = true;
      ++i;
      continue;
    }
    if (t == "CNL") {
      taf.cancelled = true;
      ++i;
      continue;
    }
    if (read_taf_header_word(t, taf)) {
      ++i;
      continue;
    }
    if (is_change_start(t)) {
      close_period(i);
      period_start = i;
      have_period = true;
      if (t.starts_with("FM")) {
        current.kind = ChangeKind::from;
        const auto digits = t.substr(2);
        if (all_digits(digits) && digits.size() == 6) {
          const DayTime dt{to_int(digits.substr(0, 2)), to_int(digits.substr(2, 2)),
                           to_int(digits.substr(4))};
          current.time_from = resolve_nearest(dt, period_anchor);
        } else if (all_digits(digits)) {
          // The older FMhhmm form: the first such time after the previous period began.
          const int hh = to_int(digits.substr(0, 2));
          const int mm = to_int(digits.substr(2));
          const EpochSeconds base = taf.periods.empty() || !taf.periods.back().time_from
                                        ? period_anchor
                                        : *taf.periods.back().time_from;
          const UtcDate d = utc_date(base);
          if (hh < 24 && mm < 60) {
            EpochSeconds c = epoch_from_utc(d.year, d.month, d.day, hh, mm);
            if (c < base) c += 86'400;
            current.time_from = c;
          }
        }
        if (!current.time_from) taf.unparsed.add(t);
        ++i;
        continue;
      }
      if (auto probability = groups::parse_probability(t)) {
        current.kind = ChangeKind::probability;
        current.probability = *probability;
        if (i + 1 < n && (tokens[i + 1] == "TEMPO" || tokens[i + 1] == "INTER")) {
          current.tempo = tokens[i + 1] == "TEMPO";
          ++i;
        }
      } else if (t == "BECMG") {
        current.kind = ChangeKind::becoming;
      } else if (t == "TEMPO") {
        current.kind = ChangeKind::tempo;
        current.tempo = true;
      } else {
        current.kind = ChangeKind::intermittent;
      }
      ++i;
      DayTime from;
      DayTime to;
      int from_hour = 0;
      int to_hour = 0;
      if (i < n && groups::parse_period(tokens[i], from, to)) {
        const auto start = resolve_nearest(from, period_anchor);
        const auto end = start ? resolve_at_or_after(to, *start) : std::nullopt;
        // An end before the start (BECMG 2423/2224) would otherwise land a month later.
        if (start && end && *end - *start <= kMaxChangePeriod) {
          current.time_from = start;
          current.time_to = end;
        } else {
          taf.unparsed.add(tokens[i]);
        }
        ++i;
      } else if (old_form && i < n && groups::parse_hour_range(tokens[i], from_hour, to_hour)) {
        current.time_from = hour_at_or_after(from_hour, period_anchor);
        current.time_to = hour_at_or_after(to_hour, *current.time_from + 1);
        ++i;
      }
      continue;
    }
    if (groups::TemperatureGroup temperature; groups::parse_temperature_group(t, temperature)) {
      TafTemperature temp;
      temp.maximum = temperature.maximum;
      temp.celsius = temperature.celsius;
      temp.raw = std::string(t);
      taf.temperatures.push_back(std::move(temp));
      temperature_times.push_back(temperature.when);
      ++i;
      continue;
    }
    if (std::size_t used = parse_condition(tokens, i, current.stated)) {
      i += used;
      continue;
    }
    if (!groups::is_not_reported(t) && !is_known_taf_extra(t)) taf.unparsed.add(t);
    ++i;
  }
  close_period(n);
  for (auto t : after_end) taf.unparsed.add(t);

  // A base period that states nothing (NIL, CNL, a report cut after its header) is no forecast.
  if (!taf.periods.empty() && taf.periods.front().kind == ChangeKind::base &&
      taf.periods.front().stated.empty())
    taf.periods.erase(taf.periods.begin());

  // Base and FM periods last until the next FM period or the end of the validity.
  for (std::size_t p = 0; p < taf.periods.size(); ++p) {
    auto& period = taf.periods[p];
    if (period.kind != ChangeKind::base && period.kind != ChangeKind::from) continue;
    period.time_to = taf.valid_to;
    for (std::size_t q = p + 1; q < taf.periods.size(); ++q) {
      if (taf.periods[q].kind == ChangeKind::from && taf.periods[q].time_from) {
        period.time_to = taf.periods[q].time_from;
        break;
      }
    }
  }
  for (std::size_t k = 0; k < taf.temperatures.size(); ++k) {
    taf.temperatures[k].time = resolve_nearest(temperature_times[k], period_anchor);
  }
  return taf;
}

}  // namespace crewdesk::weather
