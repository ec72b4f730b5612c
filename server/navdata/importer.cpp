#include "navdata/importer.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "navdata/airway_chain.hpp"
#include "navdata/convert.hpp"
#include "navdata/line_reader.hpp"
#include "navdata/text.hpp"
#include "navdata/xplane_parsers.hpp"

namespace crewdesk::navdata {
namespace {

namespace fs = std::filesystem;

const char* kind_name(FileKind k) {
  switch (k) {
    case FileKind::apt:
      return "apt.dat";
    case FileKind::nav:
      return "nav.dat";
    case FileKind::fix:
      return "fix.dat";
    case FileKind::awy:
      return "awy.dat";
  }
  return "";
}

std::optional<FileKind> kind_of(const fs::path& path) {
  std::string name = path.filename().string();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name.ends_with(".gz")) name.resize(name.size() - 3);
  if (name == "apt.dat") return FileKind::apt;
  if (name == "nav.dat" || name == "earth_nav.dat") return FileKind::nav;
  if (name == "fix.dat" || name == "earth_fix.dat") return FileKind::fix;
  if (name == "awy.dat" || name == "earth_awy.dat") return FileKind::awy;
  return std::nullopt;
}

// Day of a decimal year inside the model's validity, as "YYYY-MM-DD".
std::chrono::sys_days day_of_year_fraction(double decimal) {
  using namespace std::chrono;
  const int y = static_cast<int>(std::floor(decimal));
  const sys_days start{year{y} / January / 1};
  const sys_days next{year{y + 1} / January / 1};
  const double frac = decimal - y;
  return start + days{static_cast<int>(
                     std::floor(frac * static_cast<double>((next - start).count()) + 1e-9))};
}

struct Resolver {
  std::unordered_map<std::string, LatLon> by_key;
  std::unordered_map<std::string, std::vector<LatLon>> by_ident;

  static std::string key(int kind, const std::string& ident, const std::string& region) {
    return std::to_string(kind) + "|" + ident + "|" + region;
  }
  void add(int kind, const std::string& ident, const std::optional<std::string>& region, LatLon p) {
    by_key.emplace(key(kind, ident, region.value_or("")), p);
    by_ident[std::to_string(kind) + "|" + ident].push_back(p);
  }
  std::optional<LatLon> find(int kind, const std::string& ident, const std::string& region) const {
    if (const auto it = by_key.find(key(kind, ident, region)); it != by_key.end())
      return it->second;
    // Without a region match, an identifier that exists once is still unambiguous.
    if (const auto it = by_ident.find(std::to_string(kind) + "|" + ident);
        it != by_ident.end() && it->second.size() == 1) {
      return it->second.front();
    }
    return std::nullopt;
  }
};

}  // namespace

std::optional<std::vector<InputFile>> find_input_files(const std::vector<std::string>& paths,
                                                       std::string& error) {
  std::vector<InputFile> out;
  std::set<FileKind> seen;
  auto take = [&](const fs::path& p, FileKind k) {
    if (!seen.insert(k).second) {
      error = "more than one " + std::string(kind_name(k)) + " given (" + p.string() + ")";
      return false;
    }
    out.push_back({p.string(), k});
    return true;
  };
  if (paths.empty()) {
    error = "no files given";
    return std::nullopt;
  }
  for (const std::string& text : paths) {
    const fs::path p(text);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      bool found = false;
      for (const fs::path& dir : {p, p / "Airports", p / "Navaids"}) {
        if (!fs::is_directory(dir, ec)) continue;
        std::vector<fs::path> entries;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
          if (e.is_regular_file(ec)) entries.push_back(e.path());
        }
        std::sort(entries.begin(), entries.end());
        for (const fs::path& e : entries) {
          if (const auto k = kind_of(e)) {
            if (!take(e, *k)) return std::nullopt;
            found = true;
          }
        }
      }
      if (!found) {
        error = text + ": no apt.dat, nav.dat, fix.dat or awy.dat in this folder";
        return std::nullopt;
      }
      continue;
    }
    if (!fs::is_regular_file(p, ec)) {
      error = text + ": no such file";
      return std::nullopt;
    }
    const auto k = kind_of(p);
    if (!k) {
      error =
          text +
          ": not an X-Plane data file name (apt.dat, nav.dat, fix.dat, awy.dat, optionally .gz)";
      return std::nullopt;
    }
    if (!take(p, *k)) return std::nullopt;
  }
  return out;
}

ImportResult import_xplane(const ImportOptions& options, DatasetWriter& writer) {
  ImportResult result;
  const MagneticModel& model = options.model != nullptr ? *options.model : MagneticModel::builtin();

  // Open every file and read its version line first: the cycle decides the declination date.
  struct Open {
    InputFile file;
    std::unique_ptr<LineReader> reader;
    FileHeader header;
  };
  std::vector<Open> files;
  std::uint64_t total = 0;
  for (const InputFile& f : options.files) {
    std::string error;
    auto reader = LineReader::open(f.path, error);
    if (!reader) {
      result.error = error;
      return result;
    }
    auto header = read_header(*reader, error);
    if (!header) {
      result.error = error;
      return result;
    }
    total += reader->total_bytes();
    files.push_back({f, std::move(reader), *header});
  }
  // Read in dependency order: airways need fixes and navaids, runways need localizers.
  std::sort(files.begin(), files.end(), [](const Open& a, const Open& b) {
    auto rank = [](FileKind k) {
      return k == FileKind::nav ? 0 : k == FileKind::fix ? 1 : k == FileKind::awy ? 2 : 3;
    };
    return rank(a.file.kind) < rank(b.file.kind);
  });

  DatasetInfo& info = result.info;
  info.source = "X-Plane navigation data files";
  const FileHeader* cycle_source = nullptr;
  for (const Open& f : files) {
    if (f.header.cycle && (cycle_source == nullptr || f.file.kind == FileKind::apt))
      cycle_source = &f.header;
  }
  std::chrono::sys_days data_day = options.today;
  if (cycle_source != nullptr) {
    info.cycle = cycle_source->cycle->name();
    info.cycle_text = cycle_source->cycle_text;
    info.cycle_effective = format_date(cycle_source->cycle->effective);
    info.cycle_expiry = format_date(cycle_source->cycle->expiry);
    info.build = cycle_source->build;
    data_day = cycle_source->cycle->effective;
  }
  const double data_year = decimal_year(data_day);
  const double used_year = model.clamp_year(data_year);
  const std::chrono::sys_days used_day =
      used_year == data_year ? data_day : day_of_year_fraction(used_year);
  info.magnetic_model = model.name();
  info.declination_date = format_date(used_day);
  const std::string data_what =
      cycle_source != nullptr
          ? "data cycle " + info.cycle + " (" + info.cycle_effective + ")"
          : "the import date " + format_date(data_day) + " (the files name no cycle)";
  if (used_year > data_year) {
    info.declination_note = data_what + " is older than " + model.name() +
                            "; declinations are evaluated at the model's epoch, " +
                            info.declination_date;
  } else if (used_year < data_year) {
    info.declination_note = data_what + " is past the validity of " + model.name() +
                            "; declinations are evaluated at its last day, " +
                            info.declination_date;
  } else {
    info.declination_note = "declinations are evaluated at " + data_what;
  }

  std::uint64_t done_before = 0;
  const Open* current = nullptr;
  auto report_progress = [&] {
    if (options.progress && current != nullptr) {
      options.progress({current->file.path, done_before + current->reader->bytes_read(), total});
    }
  };

  auto& counts = result.counts;
  nlohmann::json files_json = nlohmann::json::array();
  try {
    info.imported_at = "";  // the writer stamps the time
    writer.begin(info);
    std::vector<NavRecord> nav;
    std::vector<FixRecord> fixes;
    std::vector<AirwaySegment> segments;
    NavaidSet navaids;
    Resolver resolver;
    std::set<std::string> airport_idents;
    for (Open& f : files) {
      current = &f;
      report_progress();
      std::string error;
      bool ok = true;
      const size_t malformed_before = result.report.malformed_count();
      switch (f.file.kind) {
        case FileKind::nav:
          ok = parse_nav(*f.reader, f.header, result.report, nav, report_progress, error);
          if (ok) {
            navaids = build_navaids(nav);
            for (const StoredVhf& v : navaids.vhf) {
              writer.add_vhf(v);
              resolver.add(kAirwayFixVhf, v.ident, v.region, {v.lat, v.lon});
            }
            for (const StoredNdb& n : navaids.ndbs) {
              writer.add_ndb(n);
              resolver.add(kAirwayFixNdb, n.ident, n.region, {n.lat, n.lon});
            }
            for (const StoredIls& i : navaids.ils) writer.add_ils(i);
            for (const StoredMarker& m : navaids.markers) writer.add_marker(m);
            counts["vhf_navaids"] = navaids.vhf.size();
            counts["ndbs"] = navaids.ndbs.size();
            counts["ils"] = navaids.ils.size();
            counts["markers"] = navaids.markers.size();
          }
          break;
        case FileKind::fix:
          ok = parse_fix(*f.reader, f.header, result.report, fixes, report_progress, error);
          if (ok) {
            for (const FixRecord& r : fixes) {
              StoredWaypoint w;
              w.ident = r.ident;
              if (!r.name.empty()) w.name = r.name;
              if (!r.type.empty()) w.type = r.type;
              if (!r.region.empty()) w.region = r.region;
              if (!r.terminal.empty()) w.terminal = r.terminal;
              w.lat = r.pos.lat;
              w.lon = r.pos.lon;
              writer.add_waypoint(w);
              resolver.add(kAirwayFixWaypoint, w.ident, w.region, r.pos);
            }
            counts["waypoints"] = fixes.size();
          }
          break;
        case FileKind::awy:
          ok = parse_awy(*f.reader, f.header, result.report, segments, report_progress, error);
          if (ok) {
            for (AirwaySegment& s : segments) {
              for (AirwayFix* end : {&s.from, &s.to}) {
                if (end->pos) continue;
                end->pos = resolver.find(end->kind, end->ident, end->region);
                if (!end->pos) {
                  result.report.malformed(f.file.path, s.line,
                                          "airway fix " + end->ident + " (" + end->region +
                                              ") is in none of the navaid and fix files");
                }
              }
            }
            const auto points = chain_airways(segments);
            std::set<std::string> routes;
            for (const StoredAirwayPoint& p : points) {
              writer.add_airway_point(p);
              routes.insert(p.route_identifier);
            }
            counts["airway_points"] = points.size();
            counts["airways"] = routes.size();
          }
          break;
        case FileKind::apt: {
          AirportContext ctx;
          ctx.model = &model;
          ctx.declination_year = used_year;
          ctx.declination_date = info.declination_date;
          ctx.localizers = &navaids.localizers;
          ctx.layout_format = "apt.dat " + std::to_string(f.header.version);
          size_t airports = 0, runways = 0, helipads = 0, frequencies = 0, layout_rows = 0;
          ok = parse_apt(
              *f.reader, f.header, result.report,
              [&](Airport&& a) {
                if (a.ident.empty()) return;
                if (!airport_idents.insert(a.ident).second) {
                  result.report.malformed(
                      f.file.path, a.line,
                      "airport " + a.ident + " appears a second time; this one is left out");
                  return;
                }
                const BuiltAirport b = build_airport(a, writer.airport_id(a.ident), ctx);
                writer.add_airport(b.airport, b.runways, b.helipads, b.frequencies, b.layout);
                ++airports;
                runways += b.runways.size();
                helipads += b.helipads.size();
                frequencies += b.frequencies.size();
                layout_rows += b.layout.rows;
              },
              report_progress, error);
          counts["airports"] = airports;
          counts["runway_ends"] = runways;
          counts["helipads"] = helipads;
          counts["frequencies"] = frequencies;
          counts["layout_rows"] = layout_rows;
          break;
        }
      }
      if (!ok) {
        writer.abandon();
        result.error = error;
        return result;
      }
      files_json.push_back(
          {{"path", f.file.path},
           {"kind", kind_name(f.file.kind)},
           {"version", f.header.version},
           {"cycle", f.header.cycle_text},
           {"build", f.header.build},
           {"header", f.header.text},
           {"lines", f.reader->line_number()},
           {"malformed_lines", result.report.malformed_count() - malformed_before}});
      done_before += f.reader->total_bytes();
    }
    if (options.progress && !files.empty())
      options.progress({files.back().file.path, total, total});
    counts["malformed_lines"] = result.report.malformed_count();
    counts["skipped_lines"] = result.report.skipped_count();
    info.files_json = files_json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    info.counts_json = nlohmann::json(counts).dump();
    writer.commit(info);
  } catch (const std::exception& e) {
    writer.abandon();
    result.error = std::string("the import failed and nothing was changed: ") + e.what();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace crewdesk::navdata
