// `crewdesk-server import charts DIR`: replaces the imported charts with the files of DIR, one
// folder per airport (DIR/ZSAM/*.pdf|*.png), each file with a sidecar `<file>.json` naming its
// category, title, runways, procedures and (PNG only) georeference. Everything is checked
// first; a chart whose sidecar or file is broken is reported and left out, never half
// imported. The files are copied below the data directory, then one transaction replaces the
// imported charts.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "charts/chart_ids.hpp"
#include "charts/chart_service.hpp"
#include "cli/cli.hpp"
#include "cli/import_progress.hpp"
#include "core/clock.hpp"
#include "core/strict_json.hpp"
#include "store/navdata_store.hpp"
#include "store/sqlite_chart_store.hpp"

namespace crewdesk::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kUnchanged = " (the previous charts are unchanged)";
/// The largest chart file and sidecar read.
constexpr std::uintmax_t kMaxChartBytes = std::uintmax_t{64} << 20;
constexpr std::uintmax_t kMaxSidecarBytes = std::uintmax_t{64} << 10;
constexpr std::size_t kMaxNameChars = 200;
constexpr std::size_t kMaxListItems = 64;
constexpr std::string_view kPdfMagic = "%PDF-";
constexpr std::string_view kPngMagic = "\x89PNG\r\n\x1a\n";

/// A chart that passed every check, with its file's bytes.
struct CheckedChart {
  store::ImportedChartRow row;
  std::string bytes;
};

/// A file left out, and why.
struct Problem {
  std::string file;
  std::string reason;
};

std::string read_file(const fs::path& path, std::uintmax_t limit) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) throw std::runtime_error("cannot be read: " + ec.message());
  if (size > limit) throw std::runtime_error("is larger than " + std::to_string(limit) + " bytes");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) throw std::runtime_error("cannot be read");
  return text.str();
}

bool plain_text(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

std::vector<std::string> read_list(const json& sidecar, const char* field, const std::regex& form,
                                   bool runways) {
  std::vector<std::string> out;
  const auto it = sidecar.find(field);
  if (it == sidecar.end()) return out;
  if (!it->is_array() || it->size() > kMaxListItems)
    throw std::runtime_error(std::string("\"") + field + "\" must be a list of at most " +
                             std::to_string(kMaxListItems) + " texts");
  for (const auto& v : *it) {
    if (!v.is_string() || !std::regex_match(v.get<std::string>(), form))
      throw std::runtime_error(
          std::string("\"") + field + "\" holds " + v.dump() + ", which is not " +
          (runways ? "a runway such as \"05L\" or \"RW05L\"" : "a procedure identifier"));
    std::string s = v.get<std::string>();
    std::transform(s.begin(), s.end(), s.begin(), [](char c) {
      return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    if (runways && !s.starts_with("RW")) s.insert(0, "RW");
    out.push_back(std::move(s));
  }
  return out;
}

json read_georeference(const json& g) {
  if (!g.is_object()) throw std::runtime_error("\"georeference\" must be an object");
  json out = json::object();
  for (const char* k : {"lat1", "lng1", "lat2", "lng2", "x1", "y1", "x2", "y2"}) {
    const auto it = g.find(k);
    if (it == g.end() || !it->is_number() || !std::isfinite(it->get<double>()))
      throw std::runtime_error(std::string("\"georeference.") + k + "\" must be a number");
    out[k] = it->get<double>();
  }
  if (g.size() != out.size()) throw std::runtime_error("\"georeference\" has unknown members");
  const auto v = [&](const char* k) { return out[k].get<double>(); };
  if (std::abs(v("lat1")) > 90 || std::abs(v("lat2")) > 90 || std::abs(v("lng1")) > 180 ||
      std::abs(v("lng2")) > 180)
    throw std::runtime_error("\"georeference\" has a position off the globe");
  if (v("x1") < 0 || v("y1") < 0 || v("x2") < 0 || v("y2") < 0)
    throw std::runtime_error("\"georeference\" has a negative pixel");
  // South-west first: further right and further up (smaller y) at the second point.
  if (!(v("lat2") > v("lat1") && v("lng2") > v("lng1") && v("x2") > v("x1") && v("y2") < v("y1")))
    throw std::runtime_error(
        "\"georeference\" must give the south-west point first and the north-east second");
  return out;
}

// Checks one chart file and its sidecar; throws with the reason.
CheckedChart check_chart(const std::string& icao, const fs::path& file) {
  const std::string ext = file.extension().string();
  const bool pdf = ext == ".pdf" || ext == ".PDF";
  const fs::path sidecar_path = fs::path(file.string() + ".json");
  std::error_code ec;
  if (!fs::exists(sidecar_path, ec))
    throw std::runtime_error("has no sidecar " + sidecar_path.filename().string());
  const auto parsed = parse_strict_json(read_file(sidecar_path, kMaxSidecarBytes));
  if (!parsed.ok() || !parsed.value.is_object())
    throw std::runtime_error("its sidecar is not a JSON object" +
                             (parsed.duplicate_member
                                  ? " (\"" + *parsed.duplicate_member + "\" is named twice)"
                                  : std::string()));
  const json& s = parsed.value;
  static const std::set<std::string> known_members = {"category", "name", "runways", "procedures",
                                                      "georeference"};
  for (const auto& [key, value] : s.items()) {
    if (!known_members.contains(key))
      throw std::runtime_error("its sidecar has an unknown member \"" + key + "\"");
  }
  static const std::set<std::string> categories = {"APT", "SID", "STAR", "APP", "REF"};
  const auto category = s.find("category");
  if (category == s.end() || !category->is_string() ||
      !categories.contains(category->get<std::string>()))
    throw std::runtime_error("\"category\" must be APT, SID, STAR, APP or REF");
  const auto name = s.find("name");
  if (name == s.end() || !name->is_string() || name->get<std::string>().empty() ||
      name->get<std::string>().size() > kMaxNameChars || !plain_text(name->get<std::string>()))
    throw std::runtime_error("\"name\" must be a text of 1 to " + std::to_string(kMaxNameChars) +
                             " characters without control characters");
  static const std::regex runway_form("^(RW)?[0-9]{1,2}[LRCB]?$", std::regex::icase);
  static const std::regex procedure_form("^[A-Za-z0-9-]{1,16}$");
  CheckedChart c;
  c.row.runways_json = json(read_list(s, "runways", runway_form, true)).dump();
  c.row.procedures_json = json(read_list(s, "procedures", procedure_form, false)).dump();
  if (const auto g = s.find("georeference"); g != s.end()) {
    if (pdf) throw std::runtime_error("a georeference is only taken for PNG files");
    c.row.georeference_json = read_georeference(*g).dump();
  }
  c.bytes = read_file(file, kMaxChartBytes);
  const std::string_view magic = pdf ? kPdfMagic : kPngMagic;
  if (!std::string_view(c.bytes).starts_with(magic))
    throw std::runtime_error(pdf ? "is not a PDF file (it does not start with %PDF-)"
                                 : "is not a PNG file (it has no PNG signature)");
  c.row.chart_id = charts::make_chart_id(icao, "IMPORTED", file.filename().string(),
                                         charts::sha256_hex(c.bytes));
  c.row.airport_icao = icao;
  c.row.category = category->get<std::string>();
  c.row.name = name->get<std::string>();
  c.row.content_type = pdf ? "application/pdf" : "image/png";
  c.row.file_name = c.row.chart_id + (pdf ? ".pdf" : ".png");
  c.row.size = static_cast<std::int64_t>(c.bytes.size());
  return c;
}

void write_whole(const fs::path& target, const std::string& bytes) {
  fs::path tmp = target;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      throw std::runtime_error("cannot write " + tmp.string() + kUnchanged);
    }
  }
  ::chmod(tmp.c_str(), 0600);
  fs::rename(tmp, target);
}

int import_charts(const Settings& s, const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    throw std::runtime_error(dir.string() + " is not a folder" + kUnchanged);
  const auto main_store = open_store(s, 1);
  auto navdata = store::make_sqlite_navdata_store(main_store->pool());
  static const std::regex airport_form("^[A-Z0-9]{4}$");

  // Every file first, in a fixed order, so that positions and the report do not depend on
  // the order the file system lists them in.
  std::vector<std::pair<std::string, fs::path>> files;
  std::vector<Problem> problems;
  for (const auto& folder : fs::directory_iterator(dir)) {
    if (!folder.is_directory()) continue;
    std::string icao = folder.path().filename().string();
    std::transform(icao.begin(), icao.end(), icao.begin(), [](char c) {
      return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    if (!std::regex_match(icao, airport_form) && !navdata->airport_by_ident(icao)) {
      problems.push_back({folder.path().filename().string(),
                          "is neither an airport of the navigation data nor a four-letter code"});
      continue;
    }
    for (const auto& f : fs::directory_iterator(folder.path())) {
      const std::string ext = f.path().extension().string();
      if (!f.is_regular_file() || ext == ".json") continue;
      if (ext != ".pdf" && ext != ".png" && ext != ".PDF" && ext != ".PNG") {
        problems.push_back({f.path().string(), "is neither a .pdf nor a .png file"});
        continue;
      }
      files.emplace_back(icao, f.path());
    }
  }
  std::sort(files.begin(), files.end());

  ImportProgressBar view("Checking", false);
  std::vector<CheckedChart> charts;
  std::map<std::string, int> positions;
  std::set<std::string> ids;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [icao, path] = files[i];
    view.update(i, files.size(), path.string());
    try {
      auto c = check_chart(icao, path);
      // Two folders of one airport (ZSAM and zsam) holding the same file.
      if (!ids.insert(c.row.chart_id).second)
        throw std::runtime_error("is the same chart as a file of another folder of " + icao);
      c.row.position = positions[icao]++;
      charts.push_back(std::move(c));
    } catch (const std::exception& e) {
      problems.push_back({path.string(), e.what()});
    }
  }
  view.update(files.size(), files.size());
  view.finish();
  for (const auto& p : problems) std::cout << "left out " << p.file << ": " << p.reason << "\n";
  if (charts.empty())
    throw std::runtime_error("no chart could be imported" + std::string(kUnchanged));

  const std::int64_t now = Clock().now_s();
  const fs::path target = charts::imported_charts_dir(s.data_dir);
  if (!fs::exists(target, ec)) {
    fs::create_directories(target);
    ::chmod(target.c_str(), 0700);
  }
  std::set<std::string> before;
  for (const auto& f : fs::directory_iterator(target)) before.insert(f.path().filename().string());
  std::set<std::string> wanted;
  std::vector<store::ImportedChartRow> rows;
  for (auto& c : charts) {
    c.row.revision_date = iso_date_utc(now);
    if (!before.contains(c.row.file_name)) write_whole(target / c.row.file_name, c.bytes);
    wanted.insert(c.row.file_name);
    rows.push_back(c.row);
  }
  store::SqliteChartStore store(main_store->pool());
  try {
    store.replace_imported_charts(
        rows, {dir.filename().string(), now, static_cast<std::int64_t>(rows.size())});
  } catch (...) {
    for (const auto& name : wanted) {
      if (!before.contains(name)) fs::remove(target / name, ec);
    }
    throw;
  }
  // The previous import's files that no chart names any more.
  for (const auto& name : before) {
    if (!wanted.contains(name)) fs::remove(target / name, ec);
  }
  std::cout << "Imported " << rows.size() << (rows.size() == 1 ? " chart" : " charts") << " of "
            << positions.size() << (positions.size() == 1 ? " airport" : " airports");
  if (!problems.empty()) std::cout << "; " << problems.size() << " left out";
  std::cout << "\n";
  return 0;
}

}  // namespace

void register_import_charts_command(CLI::App& app, Runner& run) {
  struct Options {
    std::string config, data, dir;
  };
  auto opts = std::make_shared<Options>();
  auto* cmd = import_command(app)->add_subcommand(
      "charts",
      "Replace the imported charts with those of a folder: one folder per airport "
      "(DIR/ZSAM/*.pdf|*.png), each file with a sidecar <file>.json");
  cmd->add_option("DIR", opts->dir, "The chart folder")->required();
  add_settings_options(cmd, opts->config, opts->data);
  cmd->callback([opts, &run] {
    run = [opts] {
      const Settings s = resolve_settings(opts->config, opts->data);
      return import_charts(s, opts->dir);
    };
  });
}

}  // namespace crewdesk::cli
