#include "navdata/text.hpp"
#include "navdata/xplane_parsers.hpp"

namespace crewdesk::navdata {
namespace {

// Version 1101 packs the three ARINC 424 waypoint-type letters into one integer, first letter in
// the lowest byte.
std::string decode_waypoint_type(long packed) {
  std::string s;
  for (int i = 0; i < 3; ++i) {
    const auto c = static_cast<char>((packed >> (8 * i)) & 0xFF);
    s.push_back(c >= 0x20 && c < 0x7F ? c : ' ');
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

bool parse_fix(LineReader& reader, const FileHeader& header, ParseReport& report,
               std::vector<FixRecord>& out, const ProgressFn& progress, std::string& error) {
  if (!check_version(reader, header, "fix.dat", header.version == 600 || header.version >= 1100,
                     "600 and 1100 and later", error))
    return false;
  const bool new_format = header.version >= 1100;
  const std::string& file = reader.path();
  return read_rows(reader, progress, error, [&](std::string_view line) {
    const auto t = tokenize<12>(line);
    if (t.count == 0) return true;
    const size_t line_no = reader.line_number();
    if (const std::string control = control_character_problem(line); !control.empty()) {
      report.malformed(file, line_no, control);
      return true;
    }
    if (t.count == 1 && t[0] == "99") return false;
    if (t.count < (new_format ? 5u : 3u)) {
      report.malformed(file, line_no,
                       new_format ? "fix row needs latitude, longitude, identifier and regions"
                                  : "fix row needs latitude, longitude and identifier");
      return true;
    }
    const auto lat = to_double(t[0]);
    const auto lon = to_double(t[1]);
    if (!lat || !lon || !is_valid_position(*lat, *lon)) {
      report.malformed(file, line_no, "fix has a bad position");
      return true;
    }
    FixRecord f;
    f.pos = {*lat, *lon};
    f.ident = std::string(t[2]);
    f.line = line_no;
    if (new_format) {
      f.terminal = std::string(t[3]);
      f.region = std::string(t[4]);
      if (t.count >= 6) {
        const auto packed = to_long(t[5]);
        if (!packed) {
          report.malformed(file, line_no, "fix type is not a number");
          return true;
        }
        f.type = decode_waypoint_type(*packed);
        f.name = to_valid_utf8(t.rest(6));
      }
    }
    out.push_back(std::move(f));
    return true;
  });
}

}  // namespace crewdesk::navdata
