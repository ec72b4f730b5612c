// `crewdesk-server import weather FILE...`: stores METAR/TAF report files in the database.
#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/cli.hpp"
#include "core/clock.hpp"
#include "store/sqlite_store.hpp"
#include "store/weather_store.hpp"
#include "weather/report_file.hpp"

namespace crewdesk::cli {
namespace {

// Cycle files of the whole world are a few tens of megabytes; anything far larger is not one.
constexpr std::uintmax_t kMaxWeatherFileBytes = 512ull * 1024 * 1024;
// Problems printed per file; the rest are counted.
constexpr std::size_t kProblemsShown = 10;

std::string read_whole_file(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw std::runtime_error("cannot read " + path + ": " + ec.message());
  if (size > kMaxWeatherFileBytes)
    throw std::runtime_error(path + " is larger than " +
                             std::to_string(kMaxWeatherFileBytes >> 20) +
                             " MiB; not a report file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return text;
}

}  // namespace

void register_import_weather_command(CLI::App& app, Runner& run) {
  struct Options {
    std::string config, data;
    std::vector<std::string> files;
  };
  auto opts = std::make_shared<Options>();
  auto* cmd = import_command(app)->add_subcommand(
      "weather", "Import METAR/TAF report files (raw lines or cycle-file CSV)");
  cmd->add_option("FILE", opts->files, "Report files")->required()->check(CLI::ExistingFile);
  add_settings_options(cmd, opts->config, opts->data);
  cmd->callback([opts, &run] {
    run = [opts] {
      const Settings s = resolve_settings(opts->config, opts->data);
      const Clock clock;
      const auto now = clock.now_s();
      // Every file is read and checked before anything is stored, so a file that cannot be
      // read leaves the database as it was.
      std::vector<weather::ImportedReport> all;
      for (const auto& path : opts->files) {
        const auto file = weather::read_report_file(read_whole_file(path), now);
        std::size_t tafs = 0;
        for (const auto& r : file.reports) tafs += r.kind == weather::ReportKind::taf;
        std::cout << path << ": " << file.reports.size() << " reports ("
                  << file.reports.size() - tafs << " METAR, " << tafs << " TAF)";
        if (!file.problems.empty()) std::cout << ", " << file.problems.size() << " not imported";
        std::cout << "\n";
        for (std::size_t i = 0; i < file.problems.size() && i < kProblemsShown; ++i)
          std::cout << "  " << path << ":" << file.problems[i].line << ": "
                    << file.problems[i].message << "\n";
        if (file.problems.size() > kProblemsShown)
          std::cout << "  ... and " << file.problems.size() - kProblemsShown << " more\n";
        all.insert(all.end(), file.reports.begin(), file.reports.end());
      }
      if (all.empty()) throw std::runtime_error("no reports found in the given files");
      const auto db = open_store(s);
      store::SqliteWeatherReports reports(db->pool());
      const auto result = reports.add(all, now);
      weather::EpochSeconds newest = 0;
      for (const auto& r : all) newest = std::max(newest, r.obs_time);
      std::cout << "stored " << result.added << " new, " << result.replaced << " corrected, "
                << result.unchanged << " already present; newest report "
                << weather::iso_utc(newest) << "\n";
      if (now - newest > s.weather.metar_stale_after.count())
        std::cout << "note: these observations are older than "
                  << s.weather.metar_stale_after.count() / 3600
                  << " h and are served marked stale\n";
      return 0;
    };
  });
}

}  // namespace crewdesk::cli
