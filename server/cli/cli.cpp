#include "cli/cli.hpp"

#include <iostream>

#include "core/log.hpp"
#include "store/failures.hpp"

#ifndef CREWDESK_VERSION
#define CREWDESK_VERSION "0.0.0"
#endif

namespace crewdesk::cli {

Settings resolve_settings(const std::string& config_file, const std::string& data_dir) {
  Settings s = config_file.empty() ? Settings{} : load_settings_file(config_file);
  if (!data_dir.empty()) s.data_dir = std::filesystem::absolute(data_dir);
  finalize_settings(s);
  return s;
}

void add_settings_options(CLI::App* cmd, std::string& config_file, std::string& data_dir) {
  cmd->add_option("--config", config_file, "Settings file (JSON)")->check(CLI::ExistingFile);
  cmd->add_option("--data", data_dir, "Data directory (default: $XDG_DATA_HOME/crewdesk)");
}

CLI::App* import_command(CLI::App& app) {
  for (auto* sub : app.get_subcommands([](CLI::App*) { return true; }))
    if (sub->get_name() == "import") return sub;
  auto* import = app.add_subcommand("import", "Import data into the database");
  import->require_subcommand(1);
  return import;
}

std::unique_ptr<store::SqliteStore> open_store(const Settings& s, std::size_t connections) {
  return store::open_data_store(s.data_dir, {connections, s.read_only});
}

int run(int argc, char** argv) {
  CLI::App app{"Altivo CrewDesk back-end service", "crewdesk-server"};
  app.set_version_flag("--version", std::string("crewdesk-server ") + CREWDESK_VERSION);
  app.require_subcommand(1);
  Runner runner;
  for (auto reg : commands()) reg(app, runner);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (!runner) {
    std::cerr << app.help();
    return 2;
  }
  try {
    return runner();
  } catch (const sqlite::Error& e) {
    // Say first what it means (a full disk, a database that cannot be written), then SQLite's
    // own words.
    std::cerr << "crewdesk-server: " << store::describe(store::failure_kind(e)) << ": " << e.what()
              << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "crewdesk-server: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace crewdesk::cli
