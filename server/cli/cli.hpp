// The command line: `crewdesk-server <command> ...`. A new command is one register
// function and one line in commands.cpp.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.hpp"
#include "store/sqlite_store.hpp"

namespace crewdesk::cli {

/// Set by a command's callback: what to run once the whole line has parsed.
using Runner = std::function<int()>;
/// Adds one command (with its subcommands) to the application.
using Registrar = void (*)(CLI::App& app, Runner& run);

/// The registered commands, in the order `--help` lists them.
const std::vector<Registrar>& commands();

void register_serve_command(CLI::App& app, Runner& run);
void register_user_command(CLI::App& app, Runner& run);
/// `import xplane PATH... --data DIR` (navigation data).
void register_import_command(CLI::App& app, Runner& run);

/// `import airports FILE --data DIR` (OurAirports' IATA codes, cities, keywords).
void register_import_airports_command(CLI::App& app, Runner& run);

/// `import arinc424 FILE` and `import cifp DIR` (instrument procedures).
void register_import_procedures_command(CLI::App& app, Runner& run);

/// `import charts DIR` (imported chart files with their sidecars).
void register_import_charts_command(CLI::App& app, Runner& run);

/// `import weather FILE... --data DIR` (METAR/TAF report files).
void register_import_weather_command(CLI::App& app, Runner& run);

/// `import basemap|elevation|sectors` (the map's data).
void register_import_map_commands(CLI::App& app, Runner& run);

/// Settings from `--config` (when given), then `--data` over them, finalized.
Settings resolve_settings(const std::string& config_file, const std::string& data_dir);

/// Adds the `--config FILE` and `--data DIR` options that every command takes.
void add_settings_options(CLI::App* cmd, std::string& config_file, std::string& data_dir);

/// The `import` command that each importer adds its subcommand to (created by the first).
CLI::App* import_command(CLI::App& app);

/// The store in the settings' data directory, both created when missing (modes 0700 and
/// 0600), read-only when the settings say so; refuses a directory or database that cannot be
/// written (see store::open_data_store).
std::unique_ptr<store::SqliteStore> open_store(const Settings& s, std::size_t connections = 1);

/// Parses the command line and runs the chosen command; the process exit code.
int run(int argc, char** argv);

}  // namespace crewdesk::cli
