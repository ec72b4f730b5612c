/*
 * Cuts route text into upper-case words and tells from a word's shape alone whether it can be a
 * coordinate, a speed and level group, or a procedure name with a runway or transition. The
 * functions share no changing state, so they can be called in any order. The patterns accept
 * capitals only, so a word should come from the tokeniser or be upper-cased first. A word that
 * does not fit gives nullopt, leaving the caller free to try another reading.
 */
#include "dispatch/route_tokens.hpp"

#include <cctype>
#include <cstdlib>
#include <regex>

namespace crewdesk::dispatch {
namespace {

constexpr double kMaxLat = 90.0;
constexpr double kMaxLon = 180.0;
constexpr double kMinutesPerDegree = 60.0;
constexpr double kSecondsPerDegree = 3600.0;
constexpr double kHundredDegrees = 100.0;
/// Longest procedure or transition identifier (ARINC 424 gives six; one spare).
constexpr std::size_t kMaxProcedureChars = 7;

bool is_alnum(char c) {
  // The cast matters: std::isalnum is undefined for a negative char, which a non-ASCII byte can
  // be.
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

double number(const std::ssub_match& m) {
  return std::strtod(m.str().c_str(), nullptr);
}

// Degrees, minutes and seconds checked for range; nullopt when any part is out of it.
std::optional<double> angle(double degrees, double minutes, double seconds, double max) {
  // The limit of 60 serves seconds as well as minutes, and 60 itself is refused.
  if (minutes >= kMinutesPerDegree || seconds >= kMinutesPerDegree) return std::nullopt;
  // 462030N gives 46 + 20/60 + 30/3600, about 46.3417.
  const double value = degrees + minutes / kMinutesPerDegree + seconds / kSecondsPerDegree;
  // Checked on the sum, so 9000N passes as exactly 90 while 9001N is refused.
  if (value > max) return std::nullopt;
  return value;
}

std::optional<Position> signed_position(std::optional<double> lat, char ns,
                                        std::optional<double> lon, char ew) {
  if (!lat || !lon) return std::nullopt;
  return Position{ns == 'S' ? -*lat : *lat, ew == 'W' ? -*lon : *lon};
}

// The quadrant letter of the five-character codes: N is north and west, E north and east,
// S south and east, W south and west.
std::optional<Position> quadrant_position(double lat, double lon, char quadrant) {
  const char ns = (quadrant == 'N' || quadrant == 'E') ? 'N' : 'S';
  const char ew = (quadrant == 'N' || quadrant == 'W') ? 'W' : 'E';
  return signed_position(angle(lat, 0, 0, kMaxLat), ns, angle(lon, 0, 0, kMaxLon), ew);
}

}  // namespace

std::vector<std::string> route_tokens(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (!current.empty()) out.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it must be cleared before the next word
      // is built.
      current.clear();
      continue;
    }
    // Only a to z change; the bytes of non-ASCII characters pass through as they are.
    current.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  // Text need not end in white space, so the last word is still waiting here.
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

std::optional<Position> parse_coordinate(std::string_view token) {
  // No text fits two of these six patterns, so the order of the tests below is free. A word that
  // fits one but is out of range gives nullopt at once.
  static const std::regex degrees(R"(^(\d{2})([NS])(\d{3})([EW])$)");
  static const std::regex minutes(R"(^(\d{2})(\d{2})([NS])(\d{3})(\d{2})([EW])$)");
  static const std::regex seconds(R"(^(\d{2})(\d{2})(\d{2})([NS])(\d{3})(\d{2})(\d{2})([EW])$)");
  static const std::regex decimal(
      R"(^([NS])(\d{2})(\d{2}(?:\.\d{1,4})?)([EW])(\d{3})(\d{2}(?:\.\d{1,4})?)$)");
  static const std::regex code_low(R"(^(\d{2})(\d{2})([NESW])$)");
  static const std::regex code_high(R"(^(\d{2})([NESW])(\d{2})$)");

  // The match results point into this string, so it has to outlive them.
  const std::string s(token);
  std::smatch m;
  if (std::regex_match(s, m, degrees)) {
    return signed_position(angle(number(m[1]), 0, 0, kMaxLat), m[2].str()[0],
                           angle(number(m[3]), 0, 0, kMaxLon), m[4].str()[0]);
  }
  if (std::regex_match(s, m, minutes)) {
    return signed_position(angle(number(m[1]), number(m[2]), 0, kMaxLat), m[3].str()[0],
                           angle(number(m[4]), number(m[5]), 0, kMaxLon), m[6].str()[0]);
  }
  if (std::regex_match(s, m, seconds)) {
    return signed_position(angle(number(m[1]), number(m[2]), number(m[3]), kMaxLat), m[4].str()[0],
                           angle(number(m[5]), number(m[6]), number(m[7]), kMaxLon), m[8].str()[0]);
  }
  if (std::regex_match(s, m, decimal)) {
    // The hemisphere letters come first in this form, hence groups 1 and 4 for them.
    return signed_position(angle(number(m[2]), number(m[3]), 0, kMaxLat), m[1].str()[0],
                           angle(number(m[5]), number(m[6]), 0, kMaxLon), m[4].str()[0]);
  }
  if (std::regex_match(s, m, code_low)) {
    return quadrant_position(number(m[1]), number(m[2]), m[3].str()[0]);
  }
  if (std::regex_match(s, m, code_high)) {
    // The letter in the middle stands for a longitude of 100 or more: 50N20 is 120 west, and 50N85
    // would be 185 and is refused.
    return quadrant_position(number(m[1]), kHundredDegrees + number(m[3]), m[2].str()[0]);
  }
  return std::nullopt;
}

std::optional<SpeedLevel> parse_speed_level(std::string_view token) {
  // Each unit letter fixes its digit count, so a group can split in one way only: M078M0610 is
  // M078 and M0610. The numbers stay text and are not checked for range.
  static const std::regex group(R"(^(N\d{4}|K\d{4}|M\d{3})(F\d{3}|A\d{3}|S\d{4}|M\d{4}|VFR)$)");
  const std::string s(token);
  std::smatch m;
  if (!std::regex_match(s, m, group)) return std::nullopt;
  return SpeedLevel{m[1].str(), m[2].str()};
}

std::optional<ProcedureToken> split_procedure_token(std::string_view token) {
  static const std::regex runway(R"(^(?:RW)?(\d{2}[LRC]?)$)");
  const auto dot = token.find('.');
  const std::string_view name = token.substr(0, dot);
  // Generated sample procedures carry a hyphen (DEP-XENRC), which no published name has.
  const auto hyphen = name.find('-');
  // The name is split at its first hyphen, so a second one lands in the latter part and fails
  // there, as does an empty part. Each part may have up to seven characters.
  const bool named = hyphen == std::string_view::npos
                         ? is_identifier(name, kMaxProcedureChars)
                         : hyphen > 0 &&
                               is_identifier(name.substr(0, hyphen), kMaxProcedureChars) &&
                               is_identifier(name.substr(hyphen + 1), kMaxProcedureChars);
  if (!named) return std::nullopt;
  ProcedureToken out{std::string(name), {}, {}};
  if (dot == std::string_view::npos) return out;
  const std::string rest(token.substr(dot + 1));
  // Refuses a trailing dot, which leaves this part empty, and a second dot, which is neither
  // letter nor digit.
  if (!is_identifier(rest, kMaxProcedureChars)) return std::nullopt;
  std::smatch m;
  if (std::regex_match(rest, m, runway)) {
    // 05L and RW05L both become RW05L, so callers compare one form.
    out.runway = "RW" + m[1].str();
  } else {
    out.transition = rest;
  }
  return out;
}

bool is_identifier(std::string_view token, std::size_t max_chars) {
  if (token.empty() || token.size() > max_chars) return false;
  for (const char c : token) {
    if (!is_alnum(c)) return false;
  }
  return true;
}

}  // namespace crewdesk::dispatch
