// Running the server's command line from a test, and the paths of the shared fixtures.
#pragma once

#include <filesystem>
#include <string>

namespace crewdesk::testing {

/// A file or folder of tests/fixtures, e.g. fixture_path("xplane/apt.dat").
std::string fixture_path(const std::string& relative);

/// Runs `command` through the shell; answers its exit status (-1 when it did not run to an
/// exit) and appends what it wrote to stdout and stderr to `output`.
int run_command(const std::string& command, std::string& output);

/// Runs the server binary with `args` in the same way.
int run_server_command(const std::string& args, std::string& output);

/// Imports the X-Plane fixtures (apt.dat, nav.dat, fix.dat, awy.dat) into `data_dir` with the
/// import command; answers its exit status and appends its output.
int import_xplane_fixtures(const std::filesystem::path& data_dir, std::string& output);

}  // namespace crewdesk::testing
