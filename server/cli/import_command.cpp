// `crewdesk-server import xplane PATH... --data DIR`: replaces the navigation data set with the
// given X-Plane-format files, with a progress bar on a terminal.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "cli/cli.hpp"
#include "navdata/importer.hpp"
#include "store/navdata_store.hpp"
#include "store/sqlite_store.hpp"

namespace crewdesk::cli {
namespace {

constexpr int kBarWidth = 30;
// A terminal bar is redrawn at most this often; plain output gets one line per tenth.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string megabytes(std::uint64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(bytes) / 1e6);
  return buf;
}

std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Draws the import's progress on standard error.
class ProgressView {
 public:
  ProgressView() : tty_(isatty(STDERR_FILENO) == 1) {}

  void update(const navdata::ImportProgress& p) {
    const int percent =
        p.total == 0
            ? 100
            : static_cast<int>(100.0 * static_cast<double>(p.done) / static_cast<double>(p.total));
    if (tty_) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last_ < kRedrawEvery && percent < 100) return;
      last_ = now;
      const int filled = kBarWidth * percent / 100;
      std::string bar(static_cast<size_t>(filled), '#');
      bar.append(static_cast<size_t>(kBarWidth - filled), '-');
      std::fprintf(stderr, "\rImporting [%s] %3d%%  %s/%s MB  %-24s", bar.c_str(), percent,
                   megabytes(p.done).c_str(), megabytes(p.total).c_str(),
                   base_name(p.file).c_str());
      std::fflush(stderr);
      drawn_ = true;
    } else if (percent / 10 != last_tenth_) {
      last_tenth_ = percent / 10;
      std::fprintf(stderr, "import: %d%% (%s of %s MB) %s\n", percent, megabytes(p.done).c_str(),
                   megabytes(p.total).c_str(), base_name(p.file).c_str());
    }
  }

  void finish() {
    if (tty_ && drawn_) std::fprintf(stderr, "\n");
    drawn_ = false;
  }

 private:
  bool tty_;
  bool drawn_ = false;
  int last_tenth_ = -1;
  std::chrono::steady_clock::time_point last_{};
};

void print_summary(const navdata::ImportResult& r, double seconds) {
  const auto& i = r.info;
  auto count = [&](const char* key) {
    const auto it = r.counts.find(key);
    return it == r.counts.end() ? std::size_t{0} : it->second;
  };
  std::cout << "Imported ";
  if (!i.cycle.empty()) {
    std::cout << "data cycle " << i.cycle << " (written " << i.cycle_text << ", effective "
              << i.cycle_effective << ")";
  } else {
    std::cout << "navigation data that names no cycle";
  }
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", seconds);
  std::cout << " in " << took << " s:\n"
            << "  " << count("airports") << " airports, " << count("runway_ends")
            << " runway ends, " << count("helipads") << " helipads, " << count("frequencies")
            << " frequencies, " << count("layout_rows") << " layout rows\n"
            << "  " << count("vhf_navaids") << " VHF navaids, " << count("ndbs") << " NDBs, "
            << count("ils") << " localizers, " << count("markers") << " markers\n"
            << "  " << count("waypoints") << " waypoints, " << count("airways") << " airways ("
            << count("airway_points") << " points)\n"
            << "  magnetic bearings: " << i.magnetic_model << "; " << i.declination_note << "\n";
  const auto& report = r.report;
  if (report.malformed_count() > 0) {
    std::cout << report.malformed_count() << " malformed lines were left out";
    if (report.malformed_count() > report.first_malformed().size()) {
      std::cout << "; the first " << report.first_malformed().size();
    }
    std::cout << ":\n";
    for (const auto& m : report.first_malformed())
      std::cout << "  " << m.file << ":" << m.line << ": " << m.reason << "\n";
  }
  for (const auto& [kind, n] : report.skipped_by_kind())
    std::cout << "  not stored: " << n << " x " << kind << "\n";
}

}  // namespace

void register_import_command(CLI::App& app, Runner& run) {
  struct Options {
    std::string config, data;
    std::vector<std::string> paths;
  };
  auto opts = std::make_shared<Options>();
  auto* cmd =
      import_command(app)->add_subcommand("xplane",
                                          "Replace the navigation data with X-Plane-format files "
                                          "(apt.dat, nav.dat, fix.dat, awy.dat; plain or .gz)");
  cmd->add_option("PATH", opts->paths, "Files, or folders holding them")->required();
  add_settings_options(cmd, opts->config, opts->data);
  cmd->callback([opts, &run] {
    run = [opts] {
      const Settings s = resolve_settings(opts->config, opts->data);
      std::string error;
      auto files = navdata::find_input_files(opts->paths, error);
      if (!files) throw std::runtime_error(error);
      const auto main_store = open_store(s, 2);
      ProgressView view;
      bool switched = false, said = false;
      auto navdata_store =
          store::make_sqlite_navdata_store(main_store->pool(), [&](store::ImportStep step) {
            // The old set goes in small steps after the switch, which takes a few seconds for
            // the world data: say what the command is doing meanwhile.
            switched = switched || step == store::ImportStep::switched;
            if (!switched || said || step != store::ImportStep::old_rows_removed) return;
            said = true;
            view.finish();
            std::fprintf(stderr, "import: the new data set is served; removing the previous one\n");
          });
      auto writer = navdata_store->writer();

      navdata::ImportOptions options;
      options.files = *files;
      options.today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
      options.model = &navdata::MagneticModel::builtin();
      options.progress = [&view](const navdata::ImportProgress& p) { view.update(p); };
      const auto started = std::chrono::steady_clock::now();
      const auto result = navdata::import_xplane(options, *writer);
      view.finish();
      if (!result.ok)
        throw std::runtime_error(result.error + " (the previous navigation data is unchanged)");
      print_summary(
          result,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      return 0;
    };
  });
}

}  // namespace crewdesk::cli
