#include "navdata/text.hpp"
#include "navdata/xplane_parsers.hpp"

namespace crewdesk::navdata {
namespace {

bool is_ils_dme_name(std::string_view name) {
  const size_t sp = name.find_last_of(' ');
  const std::string_view last = sp == std::string_view::npos ? name : name.substr(sp + 1);
  return last == "DME-ILS" || last == "DME-LOC" || last == "DME-LDA" || last == "DME-SDF";
}

// Fills the identity fields of a row; returns a problem text or empty.
template <size_t N>
std::string read_identity(const Tokens<N>& t, bool new_format, NavRecord& r) {
  const int type = r.type;
  const bool ils_part = type >= 4 && type <= 9;
  // 810: ident [airport runway] name; 1100+: ident terminal region [runway] name.
  if (!new_format) {
    if (ils_part || ((type == 12 || type == 13) && t.count >= 11 && is_ils_dme_name(t.rest(10)))) {
      if (t.count < 11) return "navaid row needs identifier, airport, runway and name";
      r.ident = std::string(t[7]);
      r.terminal = std::string(t[8]);
      r.runway = std::string(t[9]);
      r.name = to_valid_utf8(t.rest(10));
    } else {
      if (t.count < 8) return "navaid row has no identifier";
      r.ident = std::string(t[7]);
      r.name = to_valid_utf8(t.rest(8));
    }
    return {};
  }
  if (t.count < 10) return "navaid row needs identifier, terminal region and ICAO region";
  r.ident = std::string(t[7]);
  r.terminal = std::string(t[8]);
  r.region = std::string(t[9]);
  if (ils_part || ((type == 12 || type == 13) && t.count >= 12 && is_ils_dme_name(t.rest(11)))) {
    if (t.count < 11) return "navaid row needs a runway";
    r.runway = std::string(t[10]);
    r.name = to_valid_utf8(t.rest(11));
  } else {
    r.name = to_valid_utf8(t.rest(10));
  }
  return {};
}

}  // namespace

bool parse_nav(LineReader& reader, const FileHeader& header, ParseReport& report,
               std::vector<NavRecord>& out, const ProgressFn& progress, std::string& error) {
  if (!check_version(reader, header, "nav.dat", header.version == 810 || header.version >= 1100,
                     "810 and 1100 and later", error))
    return false;
  const bool new_format = header.version >= 1100;
  const std::string& file = reader.path();
  return read_rows(reader, progress, error, [&](std::string_view line) {
    const auto t = tokenize<24>(line);
    if (t.count == 0) return true;
    const size_t line_no = reader.line_number();
    if (const std::string control = control_character_problem(line); !control.empty()) {
      report.malformed(file, line_no, control);
      return true;
    }
    const auto type = to_long(t[0]);
    if (!type) {
      report.malformed(file, line_no,
                       "row type is not a number: " + to_valid_utf8(t[0].substr(0, 20)));
      return true;
    }
    if (*type == 99) return false;
    if (*type >= 14 && *type <= 16) {
      // Final approach path points and GLS: not used by any view yet.
      report.skipped(file, line_no, "nav.dat FPAP/GLS/threshold row (type 14-16)");
      return true;
    }
    if (!(*type >= 2 && *type <= 9) && *type != 12 && *type != 13) {
      report.skipped(file, line_no, "nav.dat row type " + std::to_string(*type));
      return true;
    }
    NavRecord r;
    r.type = static_cast<int>(*type);
    r.line = line_no;
    const auto lat = to_double(t[1]);
    const auto lon = to_double(t[2]);
    const auto elev = to_double(t[3]);
    const auto freq = to_long(t[4]);
    const auto range = to_double(t[5]);
    const auto param = to_double(t[6]);
    if (!lat || !lon || !is_valid_position(*lat, *lon)) {
      report.malformed(file, line_no, "navaid has a bad position");
      return true;
    }
    if (!elev || !freq || !range || !param) {
      report.malformed(file, line_no, "navaid row has a non-numeric field");
      return true;
    }
    r.pos = {*lat, *lon};
    r.elevation_ft = *elev;
    r.frequency = *freq;
    r.range_nm = *range;
    r.param = *param;
    if (std::string problem = read_identity(t, new_format, r); !problem.empty()) {
      report.malformed(file, line_no, problem);
      return true;
    }
    out.push_back(std::move(r));
    return true;
  });
}

}  // namespace crewdesk::navdata
