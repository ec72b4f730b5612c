#include "cli/cli.h"

#include <iostream>

#include "core/log.h"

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
  } catch (const std::exception& e) {
    std::cerr << "crewdesk-server: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace crewdesk::cli
