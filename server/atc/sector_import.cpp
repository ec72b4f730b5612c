/*
 * Turns a sector boundary file, and optionally a names file, into the rows and version record the
 * store keeps. read_sectors picks the reader by file extension; both readers check the input and
 * gather polygons into one map of outlines keyed by sector identifier. It then applies the names,
 * derives the served identifier, merges outlines that end up sharing one, and hashes the result
 * into the bundle id. Most problems end in fail(), which throws, so no partial result is returned.
 */
#include "atc/sector_import.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace crewdesk::atc {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Only the first, second and fourth fields are read, but all ten must be there. A leftover point
// line such as 50|10, after a point count that is too small, is therefore refused instead of being
// taken for a header.
constexpr std::size_t kHeaderFields = 10;
constexpr std::size_t kBundleHashChars = 12;

[[noreturn]] void fail(const fs::path& file, std::size_t line, const std::string& problem) {
  throw std::runtime_error(file.string() + (line ? ":" + std::to_string(line) : std::string()) +
                           ": " + problem);
}

// getline yields nothing after a final separator, so the empty last field is added by hand: "a|b|"
// gives "a", "b" and "". An empty string gives no fields.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(cur);
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

// Also drops the carriage return that getline leaves at the end of each line of a CRLF file.
std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// from_chars accepts no leading plus sign, so one is removed first. The whole text must be
// consumed, which refuses "12x", and isfinite refuses "inf" and "nan", which from_chars would
// accept.
bool number(const std::string& s, double& v) {
  std::string_view t = s;
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc{} && r.ptr == t.data() + t.size() && std::isfinite(v);
}

// The first C0 control character (other than a tab) or DEL in `s`, described; empty when
// there is none. Names and callsigns with one would be served as they are.
std::string control_character(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      // Columns count bytes from 1 within the string passed in, which callers reading text lines
      // have already trimmed.
      return std::string("control character ") + code + " in column " + std::to_string(i + 1);
    }
  }
  return {};
}

bool valid_ident(const std::string& s) {
  if (s.empty() || s.size() > 24) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// One sector as gathered from the input. Several blocks or features with the same identifier add
// their polygons to the same outline.
struct Outline {
  std::string id;
  bool oceanic = false;
  std::vector<json> polygons;  ///< each a Polygon's coordinates
};

// Takes longitude, latitude pairs and closes the ring as GeoJSON requires: three distinct points
// give four positions, while a ring that already ends where it starts is left alone.
json ring_json(const std::vector<std::pair<double, double>>& pts) {
  json ring = json::array();
  for (const auto& [lon, lat] : pts) ring.push_back(json::array({lon, lat}));
  if (!pts.empty() && pts.front() != pts.back())
    ring.push_back(json::array({pts.front().first, pts.front().second}));
  return ring;
}

// Reads blocks of one header line followed by exactly as many point lines as the header announces.
// Blank lines and those starting with a semicolon are skipped only between blocks; inside one they
// fail as malformed points.
void read_dat(const fs::path& file, std::map<std::string, Outline>& out) {
  std::ifstream in(file);
  if (!in) fail(file, 0, "cannot be read");
  std::string line;
  std::size_t line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    line = trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (const auto control = control_character(line); !control.empty())
      fail(file, line_no, control);
    const auto f = split(line, '|');
    if (f.size() < kHeaderFields)
      fail(file, line_no, "expected a header ICAO|IsOceanic|IsExtension|PointCount|...");
    const std::string id = trim(f[0]);
    if (!valid_ident(id)) fail(file, line_no, "not a sector identifier: " + id.substr(0, 32));
    // Parsed as a double, so "3.0" passes and "3.5" does not. The range is checked before the loop
    // casts the value to an unsigned type.
    double count;
    if (!number(trim(f[3]), count) || count < 3 || count != std::floor(count) ||
        count > kMaxPointsPerSector)
      fail(file, line_no,
           "point count must be a whole number from 3 to " + std::to_string(kMaxPointsPerSector));
    std::vector<std::pair<double, double>> pts;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      if (!std::getline(in, line)) fail(file, line_no, "the file ends inside sector " + id);
      ++line_no;
      if (const auto control = control_character(trim(line)); !control.empty())
        fail(file, line_no, control);
      const auto p = split(trim(line), '|');
      double lat, lon;
      if (p.size() < 2 || !number(trim(p[0]), lat) || !number(trim(p[1]), lon) ||
          std::abs(lat) > 90 || std::abs(lon) > 180)
        fail(file, line_no, "expected a point lat|lon in degrees");
      // The file gives latitude first; the pair is stored longitude first, the order GeoJSON uses.
      pts.emplace_back(lon, lat);
    }
    auto& o = out[id];
    o.id = id;
    // One oceanic block makes the whole sector oceanic, whatever the order of its blocks.
    o.oceanic = o.oceanic || trim(f[1]) == "1";
    o.polygons.push_back(json::array({ring_json(pts)}));
    if (out.size() > kMaxSectors)
      fail(file, line_no, "more than " + std::to_string(kMaxSectors) + " sectors");
  }
}

// Checks one polygon's coordinates before they are copied unchanged into an outline. Four
// positions are the least a closed ring can have, a triangle with its first point repeated. The
// type tests must stay ahead of get<double>(), which throws on a value that is not a number.
void check_coordinates(const fs::path& file, const json& rings) {
  if (!rings.is_array() || rings.empty()) fail(file, 0, "a polygon has no rings");
  for (const auto& ring : rings) {
    if (!ring.is_array() || ring.size() < 4 || ring.size() > kMaxPointsPerSector)
      fail(file, 0, "a ring needs 4 to " + std::to_string(kMaxPointsPerSector) + " positions");
    for (const auto& p : ring)
      if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number() ||
          std::abs(p[0].get<double>()) > 180 || std::abs(p[1].get<double>()) > 90)
        fail(file, 0, "a position is not [longitude, latitude] in degrees");
  }
}

// Adds each feature's polygons to the outline of its identifier and collects the names found in
// the properties. Unlike read_dat it reports problems without a line number, as the document is
// parsed whole.
void read_geojson(const fs::path& file, std::map<std::string, Outline>& out,
                  std::map<std::string, std::string>& names) {
  std::ifstream in(file);
  if (!in) fail(file, 0, "cannot be read");
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || doc.value("type", "") != "FeatureCollection" ||
      !doc.contains("features") || !doc["features"].is_array())
    fail(file, 0, "not a GeoJSON feature collection");
  for (const auto& f : doc["features"]) {
    const json props = f.value("properties", json::object());
    std::string id;
    // The first of these keys that holds a string wins, even if its value then fails valid_ident;
    // later keys are not tried.
    for (const char* k : {"id", "icao", "ICAO"})
      if (props.contains(k) && props[k].is_string()) {
        id = props[k].get<std::string>();
        break;
      }
    if (!valid_ident(id)) fail(file, 0, "a feature has no sector identifier in properties.id");
    const json geom = f.value("geometry", json::object());
    const std::string type = geom.value("type", "");
    auto& o = out[id];
    o.id = id;
    if (props.contains("oceanic")) {
      const auto& v = props["oceanic"];
      // Accepts true, "1" or 1; other values leave the flag as earlier features set it.
      o.oceanic = o.oceanic || (v.is_boolean() && v.get<bool>()) ||
                  (v.is_string() && v.get<std::string>() == "1") ||
                  (v.is_number() && v.get<double>() == 1);
    }
    if (props.contains("name") && props["name"].is_string()) {
      const auto name = props["name"].get<std::string>();
      if (const auto control = control_character(name); !control.empty())
        fail(file, 0,
             std::string("the name of sector ").append(id).append(" has a ").append(control));
      // emplace keeps the first name when several features share an identifier.
      names.emplace(id, name);
    }
    if (type == "Polygon") {
      check_coordinates(file, geom.at("coordinates"));
      o.polygons.push_back(geom["coordinates"]);
    } else if (type == "MultiPolygon" && geom.contains("coordinates") &&
               geom["coordinates"].is_array()) {
      for (const auto& p : geom["coordinates"]) {
        check_coordinates(file, p);
        o.polygons.push_back(p);
      }
    } else {
      fail(file, 0, "sector " + id + " has no Polygon or MultiPolygon geometry");
    }
    // Tested after the insertion and against distinct identifiers, so exactly kMaxSectors sectors
    // pass and further polygons for a known one do not count.
    if (out.size() > kMaxSectors)
      fail(file, 0, "more than " + std::to_string(kMaxSectors) + " sectors");
  }
}

struct FirName {
  std::string name, prefix;
};

// VATSpy.dat: the [FIRs] section lists ICAO|NAME|CALLSIGN PREFIX|FIR BOUNDARY.
std::map<std::string, FirName> read_names(const fs::path& file) {
  std::map<std::string, FirName> out;
  // No names file is a valid case: sectors then keep the name from the GeoJSON, or their
  // identifier.
  if (file.empty()) return out;
  std::ifstream in(file);
  if (!in) fail(file, 0, "cannot be read");
  std::string line, section;
  std::size_t line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    line = trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line;
      continue;
    }
    // Comes before the control character check, so bytes in other sections cannot fail the import.
    if (section != "[FIRs]") continue;
    if (const auto control = control_character(line); !control.empty())
      fail(file, line_no, control);
    const auto f = split(line, '|');
    if (f.size() < 4) continue;
    // The key is the boundary identifier, with the first field standing in when the fourth is
    // blank. "AAAA|Name|PFX|" splits into four fields, the last empty, and is stored under AAAA.
    // The first row for a boundary wins.
    const std::string boundary = trim(f[3]).empty() ? trim(f[0]) : trim(f[3]);
    out.emplace(boundary, FirName{trim(f[1]), trim(f[2])});
  }
  return out;
}

// Folds every byte into a 64-bit value, where unsigned overflow simply wraps. The zero-padded
// format always gives 16 digits, so the cut to kBundleHashChars has enough. Changing a constant
// here changes the bundle id of unchanged data.
std::string hash_hex(const std::string& text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return std::string(buf).substr(0, kBundleHashChars);
}

}  // namespace

SectorImport read_sectors(const fs::path& boundaries, const fs::path& names_file,
                          const std::string& imported_at) {
  std::map<std::string, Outline> outlines;
  std::map<std::string, std::string> geo_names;
  // The comparison is exact, including case; every other extension is read as the line format.
  const std::string ext = boundaries.extension().string();
  if (ext == ".geojson" || ext == ".json")
    read_geojson(boundaries, outlines, geo_names);
  else
    read_dat(boundaries, outlines);
  const auto names = read_names(names_file);
  // Keyed by the served identifier, not the boundary's, since two boundaries can lead to the same
  // one.
  std::map<std::string, store::SectorRow> by_icao;
  for (const auto& [id, o] : outlines) {
    // The name falls back in steps: the names file first, then the GeoJSON property, then the
    // identifier itself.
    std::string icao = id, name = id;
    if (auto it = geo_names.find(id); it != geo_names.end()) name = it->second;
    std::string base = id;
    if (auto it = names.find(id); it != names.end()) {
      if (!it->second.name.empty()) name = it->second.name;
      if (!it->second.prefix.empty()) base = it->second.prefix;
    }
    // Boundary ABCD with prefix AB becomes AB_CTR, or AB_FSS when oceanic; without a prefix it
    // becomes ABCD_CTR. An identifier that already has an underscore is kept whole and ignores the
    // prefix.
    if (id.find('_') == std::string::npos) icao = base + (o.oceanic ? "_FSS" : "_CTR");
    json geometry = o.polygons.size() == 1
                        ? json{{"type", "Polygon"}, {"coordinates", o.polygons[0]}}
                        : json{{"type", "MultiPolygon"}, {"coordinates", o.polygons}};
    json fc = {{"type", "FeatureCollection"},
               {"features", json::array({json{{"type", "Feature"},
                                              {"properties", {{"id", id}, {"oceanic", o.oceanic}}},
                                              {"geometry", std::move(geometry)}}})}};
    // operator[] creates an empty row for a new identifier, so a filled icao means an earlier
    // outline already took it.
    auto& row = by_icao[icao];
    if (!row.icao.empty()) {
      // Two boundaries for one position (an extension): one outline of both.
      json merged = json::parse(row.geojson);
      auto& g = merged["features"][0]["geometry"];
      // A single Polygon's coordinates are wrapped in a list to match the MultiPolygon shape, so
      // one polygon joined by two becomes a MultiPolygon of three. The row keeps the name and
      // feature properties of the first boundary in identifier order.
      json polys = g["type"] == "Polygon" ? json::array({g["coordinates"]}) : g["coordinates"];
      for (const auto& p : o.polygons) polys.push_back(p);
      g = {{"type", "MultiPolygon"}, {"coordinates", polys}};
      row.geojson = merged.dump();
      continue;
    }
    row = store::SectorRow{icao, name, fc.dump()};
  }
  SectorImport out;
  std::string all;
  for (auto& [icao, row] : by_icao) {
    // The text must be gathered before the row is moved away. Rows come in identifier order, and
    // neither the import time nor the file name is hashed, so importing the same outlines again
    // gives the same bundle id.
    all += row.icao + row.name + row.geojson;
    out.rows.push_back(std::move(row));
  }
  // Catches a file with only comments or an empty feature list, which would otherwise let
  // import_sectors replace the stored outlines with nothing.
  if (out.rows.empty()) fail(boundaries, 0, "no sector outlines found");
  out.info.bundle_id = "crewdesk-sectors-" + hash_hex(all);
  out.info.version_id =
      std::to_string(out.rows.size()) + " sectors from " + boundaries.filename().string();
  out.info.update_date = imported_at;
  out.info.source = boundaries.filename().string() +
                    (names_file.empty() ? "" : " + " + names_file.filename().string());
  return out;
}

}  // namespace crewdesk::atc
