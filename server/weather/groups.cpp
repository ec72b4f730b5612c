/*
 * Recognises the blank-separated groups of a weather report one at a time and turns them into
 * typed values. tokenize cuts the text into views up to the '=' sign, and parse_condition offers a
 * token to the wind, visibility, runway range, cloud and weather parsers in turn, stores the first
 * match in a Conditions and answers how many tokens it used, 0 for no match. Runway states,
 * temperatures, pressure, times and TAF markers have parsers of their own. A group that does not
 * fit is answered with false, nullopt or 0 and leaves the caller's result as it was, so one token
 * can be tried against several parsers. There is no state between calls; tokens point into the
 * caller's text, while text kept in a result is copied.
 */
#include "weather/groups.hpp"

#include <array>
#include <cmath>

namespace crewdesk::weather::groups {
namespace {

// Multipliers from the reported unit to knots: 10MPS becomes 19.43844 kt.
constexpr double kKnotsPerMetrePerSecond = 1.943844;
constexpr double kKnotsPerKilometrePerHour = 0.539957;
// Figures outside these ranges are garbage rather than weather.
constexpr int kMaxWindSpeed = 250;
// Both ends are still accepted, so Q0850 passes and Q0849 does not.
constexpr int kMinHectopascals = 850;
constexpr int kMaxHectopascals = 1090;
// Compared with the four digits as written, before the division by 100: A2992 is checked as 2992.
constexpr int kMinInHgHundredths = 2500;
constexpr int kMaxInHgHundredths = 3250;
// Three digits: Canadian and some US stations report 100SM and more in clear air.
constexpr double kMaxStatuteMiles = 999;
// Also the cap for kilometre groups, so that 10KM and 9999 give the same figure.
constexpr int kMaxVisibilityMetres = 9999;

// Compares characters directly because std::isdigit depends on the locale and is undefined for
// negative char values, which stray non-ASCII bytes can be.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}

// Shortens `s` only when the suffix is there. After a failed call it is unchanged, which lets
// callers try one unit after another on the same view.
bool strip_suffix(std::string_view& s, std::string_view suffix) {
  if (s.size() < suffix.size() || s.substr(s.size() - suffix.size()) != suffix) return false;
  s.remove_suffix(suffix.size());
  return true;
}

// An empty string is no direction, so a plain 0800 cannot pass for a directional minimum.
bool is_compass_direction(std::string_view s) {
  static constexpr std::array<std::string_view, 8> kPoints{"N", "NE", "E", "SE",
                                                           "S", "SW", "W", "NW"};
  for (auto p : kPoints)
    if (s == p) return true;
  return false;
}

bool is_descriptor(std::string_view s) {
  static constexpr std::array<std::string_view, 8> kDescriptors{"MI", "PR", "BC", "DR",
                                                                "BL", "SH", "TS", "FZ"};
  for (auto d : kDescriptors)
    if (s == d) return true;
  return false;
}

bool is_phenomenon(std::string_view s) {
  static constexpr std::array<std::string_view, 22> kPhenomena{
      "DZ", "RA", "SN", "SG", "IC", "PL", "GR", "GS", "UP", "BR", "FG",
      "FU", "VA", "DU", "SA", "HZ", "PY", "PO", "SQ", "FC", "SS", "DS"};
  for (auto p : kPhenomena)
    if (s == p) return true;
  return false;
}

// The other cloud genera some stations append to a layer (SCT040SC, BKN090AC).
bool is_cloud_genus(std::string_view s) {
  static constexpr std::array<std::string_view, 9> kGenera{"CI", "CC", "CS", "AC", "AS",
                                                           "NS", "SC", "ST", "CU"};
  for (auto g : kGenera)
    if (s == g) return true;
  return false;
}

// Takes up to four two-letter codes in a row, such as RASN. The empty string passes too;
// parse_weather decides afterwards whether a group may do without a phenomenon.
bool all_phenomena(std::string_view s) {
  if (s.size() % 2 != 0 || s.size() > 8) return false;
  for (std::size_t i = 0; i < s.size(); i += 2)
    if (!is_phenomenon(s.substr(i, 2))) return false;
  return true;
}

// A fraction n/d with 0 < n < d, both at most two digits.
bool parse_fraction(std::string_view s, double& out) {
  const auto slash = s.find('/');
  if (slash == std::string_view::npos) return false;
  const auto n = s.substr(0, slash);
  const auto d = s.substr(slash + 1);
  // The length limit comes before to_int and keeps the numbers small. all_digits refuses an empty
  // part, so /2 and 1/ fail here.
  if (n.size() > 2 || d.size() > 2 || !all_digits(n) || !all_digits(d)) return false;
  const int num = to_int(n);
  const int den = to_int(d);
  // Demanding n < d is what separates 1/2 from the joined 11/2, which has to fail here to reach
  // parse_joined_fraction. It also keeps a zero denominator out of the division.
  if (den == 0 || num == 0 || num >= den) return false;
  out = static_cast<double>(num) / den;
  return true;
}

// A whole number run into a fraction without the blank, as Canadian TAFs write it: 11/2 is
// 1 1/2, 23/4 is 2 3/4. Answers the whole number and the fraction's text.
bool parse_joined_fraction(std::string_view s, int& whole, double& frac,
                           std::string_view& frac_text) {
  const auto slash = s.find('/');
  if (slash == std::string_view::npos || slash < 2) return false;
  // Tries the shortest whole number first and takes the first split that leaves a proper fraction.
  // For 111/2, k = 1 leaves 11/2, which is refused, and k = 2 leaves 1/2, giving 11 1/2. A token
  // like 11/16 does not get here, since parse_miles has already read it as a fraction.
  for (std::size_t k = 1; k < slash; ++k) {
    const auto w = s.substr(0, k);
    if (!all_digits(w)) return false;
    if (parse_fraction(s.substr(k), frac)) {
      whole = to_int(w);
      frac_text = s.substr(k);
      return true;
    }
  }
  return false;
}

// The number in front of SM: a whole number, a decimal or a fraction.
bool parse_miles(std::string_view s, double& out) {
  if (s.find('/') != std::string_view::npos) return parse_fraction(s, out);
  const auto dot = s.find('.');
  if (dot == std::string_view::npos) {
    if (s.size() > 3 || !all_digits(s)) return false;
    out = to_int(s);
    return true;
  }
  const auto whole = s.substr(0, dot);
  const auto frac = s.substr(dot + 1);
  // Exactly one decimal is accepted, which is why the sum below can divide by 10: 1.5 is 1 + 5 /
  // 10.
  if (whole.empty() || whole.size() > 2 || frac.size() != 1 || !all_digits(whole) ||
      !all_digits(frac))
    return false;
  out = to_int(whole) + to_int(frac) / 10.0;
  return true;
}

// Statute-mile groups: 10SM, 1/2SM, M1/4SM, P6SM, 1.5SM.
bool parse_statute_miles(std::string_view t, Visibility& out) {
  std::string_view body = t;
  if (!strip_suffix(body, "SM")) return false;
  // P and M are taken off before the number is read, since parse_miles knows only digits, '.' and
  // '/'. The text keeps them.
  Qualifier q = Qualifier::none;
  if (!body.empty() && body.front() == 'P') {
    q = Qualifier::more_than;
    body.remove_prefix(1);
  } else if (!body.empty() && body.front() == 'M') {
    q = Qualifier::less_than;
    body.remove_prefix(1);
  }
  double miles = 0;
  std::string text(t);
  if (!parse_miles(body, miles)) {
    int whole = 0;
    double frac = 0;
    std::string_view frac_text;
    if (!parse_joined_fraction(body, whole, frac, frac_text)) return false;
    // The text below keeps a P or M in front: its length is what remains of the token after the
    // body and SM. For P11/2SM that is 7 - 4 - 2 = 1, so the text becomes P1 1/2SM.
    miles = whole + frac;
    // Served in the usual spaced form, so that every reader takes it as 1 1/2 and not 11/2.
    text = std::string(t.substr(0, t.size() - body.size() - 2)) + std::to_string(whole) + " " +
           std::string(frac_text) + "SM";
  }
  if (miles > kMaxStatuteMiles) return false;
  out = Visibility{};
  out.unit = Visibility::Unit::statute_miles;
  out.value = miles;
  out.qualifier = q;
  out.text = std::move(text);
  return true;
}

// Metre groups: 0800, 9999, 9999NDV, 4000NE, 10KM.
bool parse_metres(std::string_view t, int& metres, std::string_view& suffix) {
  if (t.size() >= 3 && t.substr(t.size() - 2) == "KM") {
    const auto n = t.substr(0, t.size() - 2);
    if (n.size() > 2 || !all_digits(n)) return false;
    // 5KM gives 5000, while 10KM would give 10000 and is held at 9999.
    metres = std::min(to_int(n) * 1000, kMaxVisibilityMetres);
    suffix = {};
    return true;
  }
  if (t.size() < 4 || !all_digits(t.substr(0, 4))) return false;
  suffix = t.substr(4);
  // Anything else after the four digits refuses the token. This keeps longer digit groups, such as
  // the time 251530Z or the period 2512/2618, from being read as a visibility.
  if (!suffix.empty() && suffix != "NDV" && !is_compass_direction(suffix)) return false;
  metres = to_int(t.substr(0, 4));
  return true;
}

// Reads a visibility at tokens[i] and sets `used` to the tokens taken, only on success. The first
// visibility stays; a later group can only add the directional minimum to one given in metres.
bool parse_visibility_token(std::span<const std::string_view> tokens, std::size_t i, Conditions& c,
                            std::size_t& used) {
  const std::string_view t = tokens[i];
  // "1 1/2SM": a whole number followed by a fraction of a mile.
  if (t.size() <= 2 && all_digits(t) && i + 1 < tokens.size()) {
    // A copy of the view: strip_suffix shortens it, while the text below is built from the
    // untouched token with its SM.
    std::string_view next = tokens[i + 1];
    double frac = 0;
    if (strip_suffix(next, "SM") && parse_fraction(next, frac) && !c.visibility) {
      Visibility v;
      v.unit = Visibility::Unit::statute_miles;
      v.value = to_int(t) + frac;
      v.text = std::string(t) + " " + std::string(tokens[i + 1]);
      c.visibility = std::move(v);
      // Tells the caller to step over the fraction as well. Otherwise 1/2SM would be offered again
      // as a group of its own.
      used = 2;
      return true;
    }
  }
  Visibility sm;
  if (parse_statute_miles(t, sm)) {
    if (c.visibility) return false;
    c.visibility = std::move(sm);
    used = 1;
    return true;
  }
  int metres = 0;
  std::string_view suffix;
  if (!parse_metres(t, metres, suffix)) return false;
  if (!c.visibility) {
    Visibility v;
    v.unit = Visibility::Unit::metres;
    v.value = metres;
    v.ndv = suffix == "NDV";
    // The suffix is empty or a compass point here, so a plain 0800 gets an empty direction.
    if (!v.ndv) v.direction = std::string(suffix);
    c.visibility = std::move(v);
    used = 1;
    return true;
  }
  // A second metre group with a direction is the directional minimum.
  auto& v = *c.visibility;
  // For 4000 1200SW the value stays 4000 and the minimum becomes 1200 towards SW. A third such
  // group finds minimum_m set and is refused.
  if (v.unit == Visibility::Unit::metres && !v.cavok && !v.minimum_m &&
      is_compass_direction(suffix)) {
    v.minimum_m = metres;
    v.minimum_direction = std::string(suffix);
    used = 1;
    return true;
  }
  return false;
}

}  // namespace

// An empty string answers false. The parsers rely on this to refuse a group with a missing number.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// The caller must have made sure that `s` holds only digits and that the number fits an int.
// Leading zeros are harmless: 0800 gives 800.
int to_int(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Reads "M?dd" (minus written as M) into `out`.
bool signed_two_digits(std::string_view s, int& out) {
  bool negative = false;
  if (!s.empty() && s.front() == 'M') {
    negative = true;
    s.remove_prefix(1);
  }
  if (s.size() != 2 || !all_digits(s)) return false;
  // M05 gives -5. M00 gives plain 0, as an int has no negative zero.
  out = negative ? -to_int(s) : to_int(s);
  return true;
}

// Splits at blanks and line breaks; the first '=' ends the report. Q1013=NOSIG yields Q1013 in the
// result and NOSIG in `after_end`, along with all later tokens; with a null `after_end` they are
// dropped. The views point into `text`, which must outlive them.
std::vector<std::string_view> tokenize(std::string_view text,
                                       std::vector<std::string_view>* after_end) {
  std::vector<std::string_view> out;
  out.reserve(32);
  bool ended = false;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                     text[i] == '\v' || text[i] == '\f'))
      ++i;
    const std::size_t start = i;
    while (i < n && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                      text[i] == '\v' || text[i] == '\f'))
      ++i;
    // Reached when only blanks were left. Without it a trailing blank would add an empty token.
    if (i == start) break;
    std::string_view token = text.substr(start, i - start);
    if (ended) {
      if (after_end) after_end->push_back(token);
      continue;
    }
    const auto eq = token.find('=');
    if (eq != std::string_view::npos) {
      ended = true;
      // A '=' standing alone or at the start of a token adds nothing before it, so the result
      // holds no empty tokens.
      if (eq > 0) out.push_back(token.substr(0, eq));
      if (eq + 1 < token.size() && after_end) after_end->push_back(token.substr(eq + 1));
      continue;
    }
    out.push_back(token);
  }
  return out;
}

// Reads from both ends: the unit comes off the back, then direction, speed and gust off the front.
// 24015G25KT gives 240 degrees, 15 and gust 25. `out` is assigned only once the whole token has
// fitted.
bool parse_wind(std::string_view t, Wind& out) {
  SpeedUnit unit;
  std::string_view s = t;
  if (strip_suffix(s, "KT")) {
    unit = SpeedUnit::knots;
  } else if (strip_suffix(s, "MPS")) {
    unit = SpeedUnit::metres_per_second;
  } else if (strip_suffix(s, "KMH")) {
    unit = SpeedUnit::kilometres_per_hour;
  } else {
    return false;
  }
  Wind w;
  w.unit = unit;
  // 0000KT: calm written with one digit short.
  if (s == "0000") {
    w.direction_deg = 0;
    out = w;
    return true;
  }
  // Three characters of direction and at least two of speed; this also makes the removal of the
  // first three safe to do.
  if (s.size() < 5) return false;
  const auto dir = s.substr(0, 3);
  if (dir == "VRB") {
    w.variable = true;
  } else if (all_digits(dir)) {
    const int d = to_int(dir);
    // Both 000 and 360 are accepted.
    if (d > 360) return false;
    w.direction_deg = d;
  } else {
    return false;
  }
  s.remove_prefix(3);
  if (!s.empty() && s.front() == 'P') {
    w.speed_above = true;
    s.remove_prefix(1);
  }
  std::size_t digits = 0;
  while (digits < s.size() && is_digit(s[digits])) ++digits;
  // The count stops at the first non-digit, so what follows the speed must be a gust or nothing.
  if (digits < 2 || digits > 3) return false;
  w.speed = to_int(s.substr(0, digits));
  s.remove_prefix(digits);
  if (!s.empty()) {
    if (s.front() != 'G') return false;
    s.remove_prefix(1);
    if (!s.empty() && s.front() == 'P') s.remove_prefix(1);
    if (s.size() < 2 || s.size() > 3 || !all_digits(s)) return false;
    w.gust = to_int(s);
  }
  if (w.speed > kMaxWindSpeed || w.gust.value_or(0) > kMaxWindSpeed) return false;
  const double factor = unit == SpeedUnit::knots               ? 1.0
                        : unit == SpeedUnit::metres_per_second ? kKnotsPerMetrePerSecond
                                                               : kKnotsPerKilometrePerHour;
  // The speed as reported stays in `speed` with its unit; the knots are kept beside it, unrounded.
  w.speed_kt = w.speed * factor;
  if (w.gust) w.gust_kt = *w.gust * factor;
  out = w;
  return true;
}

// Fills the sector of a wind that has already been read. The two directions may come in descending
// order, because a sector can cross north, as 350V020 does.
bool parse_wind_sector(std::string_view t, Wind& wind) {
  if (t.size() != 7 || t[3] != 'V' || !all_digits(t.substr(0, 3)) || !all_digits(t.substr(4)))
    return false;
  const int from = to_int(t.substr(0, 3));
  const int to = to_int(t.substr(4));
  if (from > 360 || to > 360) return false;
  wind.sector_from = from;
  wind.sector_to = to;
  return true;
}

// M05/M10 gives -5 and -10. In 12/ and 12/// the dew point is not reported, and the group still
// counts as read.
bool parse_temperatures(std::string_view t, std::optional<int>& temp, std::optional<int>& dew) {
  const auto slash = t.find('/');
  if (slash == std::string_view::npos || slash == 0) return false;
  const auto left = t.substr(0, slash);
  auto right = t.substr(slash + 1);
  std::optional<int> tv;
  std::optional<int> dv;
  int v = 0;
  if (signed_two_digits(left, v)) {
    tv = v;
  } else if (left != "//") {
    return false;
  }
  if (right.empty() || right == "//") {
    // dew point not reported
  } else if (signed_two_digits(right, v)) {
    dv = v;
  } else {
    return false;
  }
  if (!tv && !dv && right.empty()) return false;
  // Both are assigned even when empty, so a dew point the caller held before does not survive a
  // group without one.
  temp = tv;
  dew = dv;
  return true;
}

// Q1013 sets the hectopascals alone; A2992 sets 29.92 inches and the hectopascals derived from
// them, rounded to one decimal.
bool parse_pressure(std::string_view t, std::optional<double>& hpa, std::optional<double>& inhg) {
  if (t.size() != 5 || (t.front() != 'Q' && t.front() != 'A')) return false;
  const auto digits = t.substr(1);
  // The group is recognised but carries no value, so it counts as read and both results stay as
  // they are.
  if (digits == "////") return true;
  if (!all_digits(digits)) return false;
  const int v = to_int(digits);
  if (t.front() == 'Q') {
    if (v < kMinHectopascals || v > kMaxHectopascals) return false;
    hpa = v;
    // Clears inches left from an earlier A group, which would no longer match the new
    // hectopascals.
    inhg.reset();
  } else {
    if (v < kMinInHgHundredths || v > kMaxInHgHundredths) return false;
    inhg = v / 100.0;
    hpa = std::round(v / 100.0 * kHectopascalsPerInchOfMercury * 10.0) / 10.0;
  }
  return true;
}

// Takes the parts off in a fixed order: RE, intensity, VC, one descriptor, phenomena. +TSRAGR
// becomes heavy, descriptor TS and phenomena RAGR. What is left over at the end must consist of
// known phenomena or the token is refused.
bool parse_weather(std::string_view t, WeatherGroup& out) {
  if (t.empty() || t.size() > 14) return false;
  WeatherGroup g;
  std::string_view s = t;
  if (s.size() > 2 && s.substr(0, 2) == "RE") {
    g.recent = true;
    s.remove_prefix(2);
  }
  if (!s.empty() && s.front() == '-') {
    g.intensity = WeatherGroup::Intensity::light;
    s.remove_prefix(1);
  } else if (!s.empty() && s.front() == '+') {
    g.intensity = WeatherGroup::Intensity::heavy;
    s.remove_prefix(1);
  }
  // Vicinity may follow an intensity: -VCTSRA, +VCTSRA.
  if (s.size() >= 2 && s.substr(0, 2) == "VC") {
    g.vicinity = true;
    s.remove_prefix(2);
  }
  if (s.size() >= 2 && is_descriptor(s.substr(0, 2))) {
    g.descriptor = std::string(s.substr(0, 2));
    s.remove_prefix(2);
  }
  if (!all_phenomena(s)) return false;
  g.phenomena = std::string(s);
  if (g.phenomena.empty()) {
    // Only thunderstorms and (vicinity) showers stand without a phenomenon.
    if (g.descriptor != "TS" && g.descriptor != "SH") return false;
    // VCSH passes, while SH and -SH need a phenomenon such as RA behind them.
    if (g.descriptor == "SH" && !g.vicinity) return false;
  }
  g.raw = std::string(t);
  out = std::move(g);
  return true;
}

// Reads alternatives: RA/SN gives two groups, the second marked `alternative`. Empty parts are
// skipped, so RA// is just RA, and a token of slashes alone is refused.
bool parse_slashed_weather(std::string_view t, std::vector<WeatherGroup>& out) {
  if (t.find('/') == std::string_view::npos) return false;
  std::vector<WeatherGroup> parts;
  std::size_t start = 0;
  // With `<=` a trailing slash leads to one more round with an empty part. After the last part
  // `start` is t.size() + 1, which ends the loop.
  while (start <= t.size()) {
    auto slash = t.find('/', start);
    if (slash == std::string_view::npos) slash = t.size();
    const auto part = t.substr(start, slash - start);
    if (!part.empty()) {
      WeatherGroup g;
      if (!parse_weather(part, g) || g.recent) return false;
      // Collected apart first, so that a part that fails later leaves nothing behind in `out`.
      parts.push_back(std::move(g));
    }
    start = slash + 1;
  }
  if (parts.empty()) return false;
  for (std::size_t i = 1; i < parts.size(); ++i) parts[i].alternative = true;
  for (auto& g : parts) out.push_back(std::move(g));
  return true;
}

// BKN012CB gives a broken layer at 1200 ft of type CB, and VV003 a vertical visibility of 300 ft.
// With /// as the height the layer is kept without a base.
bool parse_cloud(std::string_view t, CloudLayer& out) {
  CloudLayer layer;
  std::string_view rest;
  if (t.size() >= 5 && t.substr(0, 2) == "VV") {
    layer.cover = CloudCover::vertical_visibility;
    rest = t.substr(2);
    if (rest.size() != 3) return false;
  } else if (t.size() >= 6) {
    const auto amount = t.substr(0, 3);
    if (amount == "FEW")
      layer.cover = CloudCover::few;
    else if (amount == "SCT")
      layer.cover = CloudCover::scattered;
    else if (amount == "BKN")
      layer.cover = CloudCover::broken;
    else if (amount == "OVC")
      layer.cover = CloudCover::overcast;
    else
      return false;
    rest = t.substr(3);
  } else {
    return false;
  }
  const auto base = rest.substr(0, 3);
  if (all_digits(base)) {
    layer.base_ft = to_int(base) * 100;
  } else if (base != "///") {
    return false;
  }
  // The size checks above leave at least three characters in `rest`, so this substr cannot throw.
  // For VV it is always empty.
  const auto type = rest.substr(3);
  if (type == "CB" || type == "TCU" || is_cloud_genus(type)) {
    layer.type = std::string(type);
  } else if (!type.empty() && type != "///") {
    return false;
  }
  layer.raw = std::string(t);
  out = std::move(layer);
  return true;
}

// R06/0600V1200U gives runway 06, value 600, maximum 1200 and trend U. The trend and unit are
// taken off the back first, then the values are read from the front.
bool parse_rvr(std::string_view t, RunwayVisualRange& out) {
  if (t.size() < 7 || t.front() != 'R' || !is_digit(t[1]) || !is_digit(t[2])) return false;
  std::size_t i = 3;
  if (i < t.size() && (t[i] == 'L' || t[i] == 'C' || t[i] == 'R')) ++i;
  if (i >= t.size() || t[i] != '/') return false;
  RunwayVisualRange r;
  r.runway = std::string(t.substr(1, i - 1));
  std::string_view s = t.substr(i + 1);
  // The trend has to go before the unit is looked for, because it stands behind it: 4000FT/D is
  // cut to 4000FT/, then 4000FT, then 4000.
  if (!s.empty() && (s.back() == 'U' || s.back() == 'D' || s.back() == 'N')) {
    r.trend = s.back();
    s.remove_suffix(1);
  }
  // R36/4000FT/D has the trend after a slash; R08/6000FT/ has the slash without one.
  if (!s.empty() && s.back() == '/') s.remove_suffix(1);
  if (strip_suffix(s, "FT")) {
    r.feet = true;
  } else if (s.size() >= 5 && s.back() == 'M' && is_digit(s[s.size() - 2])) {
    s.remove_suffix(1);  // R17L/0800M: metres said explicitly
  }
  // Takes an optional P or M and exactly four digits off the front of `v`, leaving the rest for
  // the caller to check.
  auto read_value = [](std::string_view& v, int& value, Qualifier& q) {
    q = Qualifier::none;
    if (!v.empty() && v.front() == 'P') {
      q = Qualifier::more_than;
      v.remove_prefix(1);
    } else if (!v.empty() && v.front() == 'M') {
      q = Qualifier::less_than;
      v.remove_prefix(1);
    }
    if (v.size() < 4 || !all_digits(v.substr(0, 4))) return false;
    value = to_int(v.substr(0, 4));
    v.remove_prefix(4);
    return true;
  };
  if (!read_value(s, r.value, r.qualifier)) return false;
  if (!s.empty()) {
    if (s.front() != 'V') return false;
    s.remove_prefix(1);
    int max = 0;
    // Characters left after the maximum refuse the whole token.
    if (!read_value(s, max, r.max_qualifier) || !s.empty()) return false;
    r.max_value = max;
  }
  r.raw = std::string(t);
  out = std::move(r);
  return true;
}

// Accepts SNOCLO alone, the form without R, and R with a runway and a slash. Each branch only
// splits the token into runway and state; the state is then checked in one place below.
bool parse_runway_state(std::string_view t, RunwayState& out) {
  RunwayState r;
  std::string_view state;
  if (t == "SNOCLO") {
    state = t;
  } else if (t.size() == 8 && is_digit(t[0]) && is_digit(t[1]) && t[2] != '/') {
    // The form before 2013, without R and slash: 09690692, 09SNOCLO, 09CLRD//.
    r.runway = std::string(t.substr(0, 2));
    state = t.substr(2);
  } else {
    if (t.size() < 3 || t.front() != 'R') return false;
    const auto slash = t.find('/');
    if (slash == std::string_view::npos) return false;
    const auto runway = t.substr(1, slash - 1);
    if (!runway.empty()) {
      if (runway.size() < 2 || runway.size() > 3 || !is_digit(runway[0]) || !is_digit(runway[1]))
        return false;
      if (runway.size() == 3 && runway[2] != 'L' && runway[2] != 'C' && runway[2] != 'R')
        return false;
    }
    r.runway = std::string(runway);
    state = t.substr(slash + 1);
    // R/SNOCLO is the one form with a slash that may leave out the runway.
    if (runway.empty() && state != "SNOCLO") return false;
  }
  if (state == "SNOCLO") {
    r.snow_closed = true;
  } else if (state.starts_with("CLRD")) {
    // CLRD followed by the braking figure, or by // when it is not given.
    const auto braking = state.substr(4);
    if (braking.size() != 2 || !(all_digits(braking) || braking == "//")) return false;
    r.cleared = true;
  } else if (state.size() == 6) {
    // Deposit, extent, depth and braking: digits, or slashes for what is not reported.
    bool any_digit = false;
    for (char c : state) {
      if (!is_digit(c) && c != '/') return false;
      any_digit = any_digit || is_digit(c);
    }
    // Six slashes tell nothing about the runway; R24////// is left to is_not_reported.
    if (!any_digit) return false;
  } else if (state.size() == 3 && is_digit(state[0]) && is_digit(state[1]) && is_upper(state[2])) {
    // The abbreviated braking form some stations use (R88/60D): kept as reported.
    if (r.runway.empty()) return false;
  } else {
    return false;
  }
  r.state = std::string(state);
  r.raw = std::string(t);
  out = std::move(r);
  return true;
}

// Recognises groups whose value is replaced by slashes, such as /////KT or //////CB, so a caller
// can tell them from unreadable text.
bool is_not_reported(std::string_view t) {
  std::string_view s = t;
  // An RVR without its value: R23/////, R28L/////FT, R28L//////N.
  if (s.size() >= 4 && s.front() == 'R' && is_digit(s[1]) && is_digit(s[2])) {
    const auto slash = s.find('/');
    if (slash == 3 || (slash == 4 && (s[3] == 'L' || s[3] == 'C' || s[3] == 'R'))) {
      s.remove_prefix(slash + 1);
      if (!s.empty() && (s.back() == 'N' || s.back() == 'U' || s.back() == 'D')) s.remove_suffix(1);
      strip_suffix(s, "FT");
      // R23///// has four slashes left after the runway and its separator, the least that is
      // accepted.
      if (s.size() < 4) return false;
      for (char c : s)
        if (c != '/') return false;
      return true;
    }
  }
  // The chain stops at the first suffix that fits, so at most one is removed.
  if (!strip_suffix(s, "KT") && !strip_suffix(s, "MPS") && !strip_suffix(s, "SM") &&
      !strip_suffix(s, "TCU"))
    strip_suffix(s, "CB");
  if (s.size() < 2) return false;
  for (char c : s)
    if (c != '/') return false;
  return true;
}

// The order of the tests matters. Fixed words come first, and wind goes before visibility because
// both can begin with a digit. A letter test only saves needless attempts: a token that fails
// there falls through to the next parser. On 0 the caller has to deal with the token itself.
std::size_t parse_condition(std::span<const std::string_view> tokens, std::size_t i,
                            Conditions& c) {
  const std::string_view t = tokens[i];
  if (t.empty()) return 0;
  const char first = t.front();

  if (t == "CAVOK") {
    Visibility v;
    v.unit = Visibility::Unit::metres;
    v.value = 10'000;
    v.qualifier = Qualifier::none;
    v.cavok = true;
    c.visibility = std::move(v);
    c.cavok = true;
    // CAVOK speaks for clouds and weather too, so earlier layers and phenomena are dropped. The
    // stated flags mark the empty lists as reported, which makes them replace the prevailing ones
    // in a change group instead of carrying those forward.
    c.clouds.clear();
    c.sky = "CAVOK";
    c.clouds_stated = true;
    c.weather.clear();
    c.weather_stated = true;
    return 1;
  }
  if (t == "NSC" || t == "NCD" || t == "SKC" || t == "CLR") {
    c.sky = std::string(t);
    c.clouds_stated = true;
    return 1;
  }
  if (t == "NSW") {
    c.weather.clear();
    c.weather_stated = true;
    return 1;
  }
  // Only the first wind is taken. A sector such as 180V240 is tried only once there is a wind to
  // attach it to, and only once per wind.
  if (!c.wind) {
    Wind w;
    if (parse_wind(t, w)) {
      c.wind = w;
      return 1;
    }
  } else if (!c.wind->sector_from && parse_wind_sector(t, *c.wind)) {
    return 1;
  }
  if (is_digit(first) || first == 'M' || first == 'P') {
    std::size_t used = 0;
    if (parse_visibility_token(tokens, i, c, used)) return used;
  }
  // Rain begins with R as well, so a failed runway range goes on to the weather test.
  if (first == 'R') {
    RunwayVisualRange r;
    if (parse_rvr(t, r)) {
      c.rvr.push_back(std::move(r));
      return 1;
    }
  }
  // SN, FG and BR share these first letters with cloud groups and are picked up by the weather
  // test below.
  if (first == 'F' || first == 'S' || first == 'B' || first == 'O' || first == 'V') {
    CloudLayer layer;
    if (parse_cloud(t, layer)) {
      c.clouds.push_back(std::move(layer));
      c.clouds_stated = true;
      return 1;
    }
  }
  if (first == '-' || first == '+' || is_upper(first)) {
    WeatherGroup g;
    // Recent weather such as RERA is refused here, and by parse_slashed_weather too, so it is not
    // mixed with the present weather.
    if (parse_weather(t, g) && !g.recent) {
      c.weather.push_back(std::move(g));
      c.weather_stated = true;
      return 1;
    }
    if (parse_slashed_weather(t, c.weather)) {
      c.weather_stated = true;
      return 1;
    }
  }
  return 0;
}

// Answers the time as hour * 100 + minute, not as minutes: FM1230 with prefix FM gives 1230, and
// FM0030 gives 30.
std::optional<int> parse_prefixed_hhmm(std::string_view t, std::string_view prefix) {
  if (t.size() != prefix.size() + 4 || t.substr(0, prefix.size()) != prefix) return std::nullopt;
  const auto digits = t.substr(prefix.size());
  if (!all_digits(digits)) return std::nullopt;
  const int hh = to_int(digits.substr(0, 2));
  const int mm = to_int(digits.substr(2));
  if (hh > 24 || mm > 59) return std::nullopt;
  return hh * 100 + mm;
}

std::optional<DayTime> parse_day_time_z(std::string_view t) {
  if (t.size() != 7 || t.back() != 'Z' || !all_digits(t.substr(0, 6))) return std::nullopt;
  DayTime d{to_int(t.substr(0, 2)), to_int(t.substr(2, 2)), to_int(t.substr(4, 2))};
  if (!is_plausible(d)) return std::nullopt;
  return d;
}

// 2512/2618 runs from day 25, 12:00 to day 26, 18:00. The order of the two is not checked, because
// a period can cross the end of a month, as 3118/0124 does.
bool parse_period(std::string_view t, DayTime& from, DayTime& to) {
  if (t.size() != 9 || t[4] != '/' || !all_digits(t.substr(0, 4)) || !all_digits(t.substr(5)))
    return false;
  DayTime f{to_int(t.substr(0, 2)), to_int(t.substr(2, 2)), 0};
  DayTime e{to_int(t.substr(5, 2)), to_int(t.substr(7, 2)), 0};
  if (!is_plausible(f) || !is_plausible(e)) return false;
  from = f;
  to = e;
  return true;
}

// 251206 starts on day 25 at 12 and ends at hour 06, with no day of its own. Hour 24 is allowed
// only as the end.
bool parse_old_validity(std::string_view t, DayTime& from, int& to_hour) {
  if (t.size() != 6 || !all_digits(t)) return false;
  const DayTime f{to_int(t.substr(0, 2)), to_int(t.substr(2, 2)), 0};
  const int e = to_int(t.substr(4, 2));
  if (!is_plausible(f) || f.hour == 24 || e > 24) return false;
  from = f;
  to_hour = e;
  return true;
}

// Equal hours are refused, but a smaller end is accepted since the range can cross midnight, as
// 2206 does.
bool parse_hour_range(std::string_view t, int& from_hour, int& to_hour) {
  if (t.size() != 4 || !all_digits(t)) return false;
  const int f = to_int(t.substr(0, 2));
  const int e = to_int(t.substr(2));
  if (f > 24 || e > 24 || f == e) return false;
  from_hour = f;
  to_hour = e;
  return true;
}

bool parse_hhmm_range(std::string_view t, int& from_hhmm, int& to_hhmm) {
  if (t.size() != 9 || t[4] != '/') return false;
  // With an empty prefix this checks a bare four-digit time.
  const auto a = parse_prefixed_hhmm(t.substr(0, 4), "");
  const auto b = parse_prefixed_hhmm(t.substr(5), "");
  if (!a || !b) return false;
  from_hhmm = *a;
  to_hhmm = *b;
  return true;
}

// Takes FM with day, hour and minute (FM251200) or with hour and minute only (FM1200).
bool is_from_group(std::string_view t) {
  if (!t.starts_with("FM")) return false;
  const auto digits = t.substr(2);
  if (!all_digits(digits)) return false;
  if (digits.size() == 6) {
    return is_plausible(DayTime{to_int(digits.substr(0, 2)), to_int(digits.substr(2, 2)),
                                to_int(digits.substr(4))});
  }
  return digits.size() == 4 && parse_prefixed_hhmm(t, "FM").has_value();
}

std::optional<int> parse_probability(std::string_view t) {
  if (t.size() != 6 || !t.starts_with("PROB") || !all_digits(t.substr(4))) return std::nullopt;
  const int p = to_int(t.substr(4));
  if (p == 0) return std::nullopt;
  return p;
}

// TX25/1512Z is a maximum of 25 degrees on day 15 at 12:00, and TNM02/1506Z a minimum of -2.
bool parse_temperature_group(std::string_view t, TemperatureGroup& out) {
  if (t.size() < 10 || (!t.starts_with("TX") && !t.starts_with("TN")) || t.back() != 'Z')
    return false;
  const auto slash = t.find('/');
  if (slash == std::string_view::npos) return false;
  // Leaves out the slash and the final Z. As the last character is known to be Z, the slash stands
  // before it and the length cannot fall below zero.
  const auto time = t.substr(slash + 1, t.size() - slash - 2);
  int celsius = 0;
  if (!signed_two_digits(t.substr(2, slash - 2), celsius) || time.size() != 4 || !all_digits(time))
    return false;
  const DayTime d{to_int(time.substr(0, 2)), to_int(time.substr(2)), 0};
  if (!is_plausible(d)) return false;
  out.maximum = t[1] == 'X';
  out.celsius = celsius;
  out.when = d;
  return true;
}

// Tells whether a token begins or belongs to a further part of a TAF. The parsers are used only as
// tests here, and the values they read are thrown away.
bool continues_taf(std::string_view t) {
  if (t == "BECMG" || t == "TEMPO" || t == "INTER" || t == "RMK") return true;
  if (parse_probability(t) || is_from_group(t)) return true;
  TemperatureGroup temperature;
  if (parse_temperature_group(t, temperature)) return true;
  DayTime from;
  DayTime to;
  return parse_period(t, from, to);
}

}  // namespace crewdesk::weather::groups
