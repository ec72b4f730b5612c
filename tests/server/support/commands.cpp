/*
 * Builds shell command lines for the tests and runs them through one popen call, so the server
 * binary and the fixture import share its way of gathering output and status.
 */
#include "support/commands.hpp"

#include <sys/wait.h>

#include <cstdio>

namespace crewdesk::testing {

std::string fixture_path(const std::string& relative) {
  return std::string(CREWDESK_TEST_FIXTURES) + "/" + relative;
}

int run_command(const std::string& command, std::string& output) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) output += buf;
  const int status = ::pclose(pipe);
  // pclose answers a wait status, not an exit code: a shell that ends with exit 3 gives 3 here,
  // one killed by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_server_command(const std::string& args, std::string& output) {
  return run_command(std::string(CREWDESK_SERVER_BIN) + " " + args, output);
}

int import_xplane_fixtures(const std::filesystem::path& data_dir, std::string& output) {
  std::string args = "import xplane";
  for (const char* file : {"apt.dat", "nav.dat", "fix.dat", "awy.dat"})
    args += " " + fixture_path(std::string("xplane/") + file);
  return run_server_command(args + " --data " + data_dir.string(), output);
}

}  // namespace crewdesk::testing
