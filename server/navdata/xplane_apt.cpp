#include <unordered_map>

#include "navdata/text.hpp"
#include "navdata/xplane_parsers.hpp"

namespace crewdesk::navdata {
namespace {

// Layout rows: minimum token count and where their coordinate pairs stand.
struct LayoutRow {
  size_t min_tokens;
  int coord_a;  // index of the first latitude, or -1
  int coord_b;  // index of a second latitude (bezier control point), or -1
};

const std::unordered_map<long, LayoutRow>& layout_rows() {
  static const std::unordered_map<long, LayoutRow> rows = {
      {10, {10, 1, -1}},    // legacy (850) runway or taxiway segment
      {14, {5, 1, -1}},     // viewpoint
      {15, {4, 1, -1}},     // start-up location (old form)
      {18, {4, 1, -1}},     // airport beacon
      {19, {4, 1, -1}},     // windsock
      {20, {7, 1, -1}},     // taxiway sign
      {21, {6, 1, -1}},     // lighting object (VASI, PAPI, ...)
      {110, {4, -1, -1}},   // pavement header
      {111, {3, 1, -1}},    // node
      {112, {5, 1, 3}},     // bezier node
      {113, {3, 1, -1}},    // closing node
      {114, {5, 1, 3}},     // closing bezier node
      {115, {3, 1, -1}},    // end node
      {116, {5, 1, 3}},     // end bezier node
      {120, {1, -1, -1}},   // linear feature header
      {130, {1, -1, -1}},   // airport boundary header
      {1000, {1, -1, -1}},  // traffic flow
      {1001, {5, -1, -1}},  // wind rule
      {1002, {3, -1, -1}},  // ceiling rule
      {1003, {3, -1, -1}},  // visibility rule
      {1004, {3, -1, -1}},  // time rule
      {1100, {7, -1, -1}},  // runway-in-use rule
      {1101, {3, -1, -1}},  // VFR pattern rule
      {1200, {1, -1, -1}},  // taxi routing header
      {1201, {5, 1, -1}},   // taxi routing node
      {1202, {5, -1, -1}},  // taxi routing edge
      {1204, {3, -1, -1}},  // edge active zone
      {1206, {4, -1, -1}},  // ground vehicle edge
      {1300, {6, 1, -1}},   // start-up location
      {1301, {3, -1, -1}},  // start-up location metadata
      {1400, {6, 1, -1}},   // truck parking
      {1401, {5, 1, -1}},   // truck destination
  };
  return rows;
}

bool read_pos(std::string_view lat, std::string_view lon, LatLon& out) {
  const auto a = to_double(lat);
  const auto b = to_double(lon);
  if (!a || !b || !is_valid_position(*a, *b)) return false;
  out = {*a, *b};
  return true;
}

template <size_t N>
bool read_int(const Tokens<N>& t, size_t i, int& out) {
  const auto v = to_long(t[i]);
  if (!v) return false;
  out = static_cast<int>(*v);
  return true;
}

template <size_t N>
bool read_num(const Tokens<N>& t, size_t i, double& out) {
  const auto v = to_double(t[i]);
  if (!v) return false;
  out = *v;
  return true;
}

template <size_t N>
std::string parse_runway(const Tokens<N>& t, Runway& r) {
  if (t.count < 26) return "land runway row needs 26 fields, has " + std::to_string(t.count);
  int centre = 0;
  int signs = 0;
  if (!read_num(t, 1, r.width_m) || !read_int(t, 2, r.surface) || !read_int(t, 3, r.shoulder) ||
      !read_num(t, 4, r.smoothness) || !read_int(t, 5, centre) || !read_int(t, 6, r.edge_lights) ||
      !read_int(t, 7, signs)) {
    return "land runway row has a non-numeric field";
  }
  if (r.width_m <= 0) return "land runway width is not positive";
  r.centreline_lights = centre != 0;
  r.distance_signs = signs != 0;
  for (size_t e = 0; e < 2; ++e) {
    const size_t b = 8 + 9 * e;
    RunwayEnd& end = r.ends[e];
    end.number = std::string(t[b]);
    int tdz = 0;
    if (!read_pos(t[b + 1], t[b + 2], end.pos))
      return "runway end " + end.number + " has a bad position";
    if (!read_num(t, b + 3, end.displaced_threshold_m) || !read_num(t, b + 4, end.overrun_m) ||
        !read_int(t, b + 5, end.markings) || !read_int(t, b + 6, end.approach_lights) ||
        !read_int(t, b + 7, tdz) || !read_int(t, b + 8, end.reil)) {
      return "runway end " + end.number + " has a non-numeric field";
    }
    end.touchdown_lights = tdz != 0;
  }
  return {};
}

template <size_t N>
std::string parse_water(const Tokens<N>& t, WaterRunway& w) {
  if (t.count < 9) return "water runway row needs 9 fields, has " + std::to_string(t.count);
  int buoys = 0;
  if (!read_num(t, 1, w.width_m) || !read_int(t, 2, buoys))
    return "water runway row has a non-numeric field";
  w.buoys = buoys != 0;
  for (size_t e = 0; e < 2; ++e) {
    w.numbers[e] = std::string(t[3 + 3 * e]);
    if (!read_pos(t[4 + 3 * e], t[5 + 3 * e], w.ends[e]))
      return "water runway end has a bad position";
  }
  return {};
}

template <size_t N>
std::string parse_helipad(const Tokens<N>& t, Helipad& h) {
  if (t.count < 12) return "helipad row needs 12 fields, has " + std::to_string(t.count);
  h.designator = std::string(t[1]);
  if (!read_pos(t[2], t[3], h.pos)) return "helipad has a bad position";
  if (!read_num(t, 4, h.heading_true) || !read_num(t, 5, h.length_m) ||
      !read_num(t, 6, h.width_m) || !read_int(t, 7, h.surface) || !read_int(t, 8, h.markings) ||
      !read_int(t, 9, h.shoulder) || !read_num(t, 10, h.smoothness) ||
      !read_int(t, 11, h.edge_lights)) {
    return "helipad row has a non-numeric field";
  }
  return {};
}

template <size_t N>
std::string parse_frequency(const Tokens<N>& t, long code, Frequency& f) {
  if (t.count < 2) return "frequency row has no frequency";
  const auto v = to_long(t[1]);
  if (!v) return "frequency is not a whole number: " + std::string(t[1]);
  f.row_code = static_cast<int>(code);
  // Rows 50-56 count in 10 kHz (12250 = 122.50 MHz); rows 1050-1056 in kHz (122725 = 122.725).
  f.mhz = code >= 1000 ? static_cast<double>(*v) / 1000.0 : static_cast<double>(*v) / 100.0;
  if (f.mhz < 10.0 || f.mhz > 1000.0) return "frequency out of range: " + std::string(t[1]);
  f.name = to_valid_utf8(t.rest(2));
  return {};
}

template <size_t N>
std::string check_layout(const Tokens<N>& t, const LayoutRow& row) {
  if (t.count < row.min_tokens) {
    return "row " + std::string(t[0]) + " needs " + std::to_string(row.min_tokens) +
           " fields, has " + std::to_string(t.count);
  }
  LatLon p;
  if (row.coord_a >= 0 && !read_pos(t[row.coord_a], t[row.coord_a + 1], p)) {
    return "row " + std::string(t[0]) + " has a bad position";
  }
  if (row.coord_b >= 0 && !read_pos(t[row.coord_b], t[row.coord_b + 1], p)) {
    return "row " + std::string(t[0]) + " has a bad control point";
  }
  return {};
}

// Whether row `code` belongs to the layout feature that row `header` starts: the nodes of a
// pavement, line or boundary, a start-up location's metadata, a traffic flow's rules, the taxi
// routing network's rows.
bool is_part_of(long header, long code) {
  switch (header) {
    case 110:
    case 120:
    case 130:
      return code >= 111 && code <= 116;
    case 1300:
      return code == 1301;
    case 1000:
      return (code >= 1001 && code <= 1004) || code == 1100 || code == 1101;
    case 1200:
      return code >= 1201 && code <= 1206;
    default:
      return false;
  }
}

bool has_parts(long code) {
  return code == 110 || code == 120 || code == 130 || code == 1300 || code == 1000 || code == 1200;
}

}  // namespace

bool parse_apt(LineReader& reader, const FileHeader& header, ParseReport& report,
               const std::function<void(Airport&&)>& sink, const ProgressFn& progress,
               std::string& error) {
  if (!check_version(reader, header, "apt.dat", header.version >= 1000, "versions 1000 and later",
                     error))
    return false;
  const std::string& file = reader.path();
  std::optional<Airport> current;
  bool in_bad_airport = false;
  // The header of the layout feature that was left out, whose parts are left out with it
  // rather than joined to the feature before; 0 when none.
  long left_out_feature = 0;
  auto flush = [&] {
    if (current) sink(std::move(*current));
    current.reset();
  };

  const bool read = read_rows(reader, progress, error, [&](std::string_view line) {
    const auto t = tokenize<32>(line);
    if (t.count == 0) return true;
    const std::string control = control_character_problem(line);
    const auto code_opt = to_long(t[0]);
    const size_t line_no = reader.line_number();
    if (!code_opt) {
      report.malformed(file, line_no,
                       !control.empty()
                           ? control
                           : "row code is not a number: " + to_valid_utf8(t[0].substr(0, 20)));
      return true;
    }
    const long code = *code_opt;
    if (code == 99 && control.empty()) return false;

    if (code == 1 || code == 16 || code == 17) {
      flush();
      in_bad_airport = false;
      left_out_feature = 0;
      double elevation = 0;
      if (!control.empty() || t.count < 5 || !read_num(t, 1, elevation)) {
        report.malformed(
            file, line_no,
            !control.empty() ? control : "airport header needs elevation and identifier");
        in_bad_airport = true;
        return true;
      }
      Airport a;
      a.kind = code == 1    ? AirportKind::land
               : code == 16 ? AirportKind::seaplane_base
                            : AirportKind::heliport;
      a.elevation_ft = elevation;
      a.ident = normalize_code(t[4]);
      a.name = to_valid_utf8(t.rest(5));
      a.line = line_no;
      current = std::move(a);
      return true;
    }
    if (!current) {
      if (in_bad_airport) {
        report.skipped(file, line_no, "row of an airport whose header was malformed");
      } else {
        report.malformed(file, line_no,
                         "row " + std::to_string(code) + " before the first airport header");
      }
      return true;
    }

    if (left_out_feature != 0) {
      if (is_part_of(left_out_feature, code)) {
        report.skipped(file, line_no, "row of a layout feature whose header was left out");
        return true;
      }
      left_out_feature = 0;
    }
    if (!control.empty()) {
      report.malformed(file, line_no, control);
      if (has_parts(code)) left_out_feature = code;
      return true;
    }

    std::string problem;
    if (code == 100) {
      Runway r;
      problem = parse_runway(t, r);
      if (problem.empty()) current->runways.push_back(std::move(r));
    } else if (code == 101) {
      WaterRunway w;
      problem = parse_water(t, w);
      if (problem.empty()) current->water_runways.push_back(std::move(w));
    } else if (code == 102) {
      Helipad h;
      problem = parse_helipad(t, h);
      if (problem.empty()) current->helipads.push_back(std::move(h));
    } else if ((code >= 50 && code <= 56) || (code >= 1050 && code <= 1056)) {
      Frequency f;
      problem = parse_frequency(t, code, f);
      if (problem.empty()) current->frequencies.push_back(std::move(f));
    } else if (code == 1302) {
      if (t.count < 2) {
        problem = "metadata row has no key";
      } else {
        current->metadata[to_valid_utf8(t[1])] = to_valid_utf8(t.rest(2));
      }
    } else if (const auto it = layout_rows().find(code); it != layout_rows().end()) {
      problem = check_layout(t, it->second);
      if (problem.empty()) {
        current->layout.append(line);
        current->layout.push_back('\n');
        ++current->layout_rows;
      } else if (has_parts(code)) {
        left_out_feature = code;
      }
    } else {
      report.skipped(file, line_no, "apt.dat row code " + std::to_string(code));
      return true;
    }
    if (!problem.empty()) report.malformed(file, line_no, problem);
    return true;
  });
  flush();
  return read;
}

}  // namespace crewdesk::navdata
