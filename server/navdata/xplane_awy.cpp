#include "navdata/text.hpp"
#include "navdata/xplane_parsers.hpp"

namespace crewdesk::navdata {
namespace {

std::vector<std::string> split_names(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    const size_t dash = s.find('-', start);
    const std::string_view part =
        s.substr(start, dash == std::string_view::npos ? s.npos : dash - start);
    if (!part.empty()) out.emplace_back(part);
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  return out;
}

}  // namespace

bool parse_awy(LineReader& reader, const FileHeader& header, ParseReport& report,
               std::vector<AirwaySegment>& out, const ProgressFn& progress, std::string& error) {
  if (!check_version(reader, header, "awy.dat", header.version == 640 || header.version >= 1100,
                     "640 and 1100 and later", error))
    return false;
  const bool new_format = header.version >= 1100;
  const std::string& file = reader.path();
  return read_rows(reader, progress, error, [&](std::string_view line) {
    const auto t = tokenize<16>(line);
    if (t.count == 0) return true;
    const size_t line_no = reader.line_number();
    if (const std::string control = control_character_problem(line); !control.empty()) {
      report.malformed(file, line_no, control);
      return true;
    }
    if (t.count == 1 && t[0] == "99") return false;
    AirwaySegment s;
    s.line = line_no;
    size_t k = 0;  // index of the level field
    if (!new_format) {
      if (t.count < 10) {
        report.malformed(file, line_no,
                         "airway row needs 10 fields, has " + std::to_string(t.count));
        return true;
      }
      const auto lat1 = to_double(t[1]);
      const auto lon1 = to_double(t[2]);
      const auto lat2 = to_double(t[4]);
      const auto lon2 = to_double(t[5]);
      if (!lat1 || !lon1 || !lat2 || !lon2 || !is_valid_position(*lat1, *lon1) ||
          !is_valid_position(*lat2, *lon2)) {
        report.malformed(file, line_no, "airway segment has a bad position");
        return true;
      }
      s.from = {std::string(t[0]), {}, 0, LatLon{*lat1, *lon1}};
      s.to = {std::string(t[3]), {}, 0, LatLon{*lat2, *lon2}};
      k = 6;
    } else {
      if (t.count < 11) {
        report.malformed(file, line_no,
                         "airway row needs 11 fields, has " + std::to_string(t.count));
        return true;
      }
      const auto kind1 = to_long(t[2]);
      const auto kind2 = to_long(t[5]);
      if (!kind1 || !kind2) {
        report.malformed(file, line_no, "airway fix type is not a number");
        return true;
      }
      s.from = {std::string(t[0]), std::string(t[1]), static_cast<int>(*kind1), std::nullopt};
      s.to = {std::string(t[3]), std::string(t[4]), static_cast<int>(*kind2), std::nullopt};
      if (t[6] != "N" && t[6] != "F" && t[6] != "B") {
        report.malformed(file, line_no, "airway direction must be N, F or B");
        return true;
      }
      s.direction = t[6][0];
      k = 7;
    }
    const auto level = to_long(t[k]);
    const auto base = to_long(t[k + 1]);
    const auto top = to_long(t[k + 2]);
    if (!level || !base || !top || (*level != 1 && *level != 2)) {
      report.malformed(file, line_no, "airway level must be 1 or 2 with numeric base and top");
      return true;
    }
    s.level = static_cast<int>(*level);
    s.base_fl = static_cast<int>(*base);
    s.top_fl = static_cast<int>(*top);
    s.names = split_names(t[k + 3]);
    if (s.names.empty()) {
      report.malformed(file, line_no, "airway segment has no airway name");
      return true;
    }
    out.push_back(std::move(s));
    return true;
  });
}

}  // namespace crewdesk::navdata
