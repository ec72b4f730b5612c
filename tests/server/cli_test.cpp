// The command line, run as a separate process: user add, list and remove, and the modes of
// what the commands create.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "core/log.hpp"
#include "store/sqlite_store.hpp"
#include "support/commands.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

namespace fs = std::filesystem;

struct Run {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

/// A data directory and a settings file with cheap password hashing.
class Cli {
 public:
  Cli() {
    std::ofstream(dir_.path() / "settings.json")
        << R"({"auth": {"password": {"opslimit": 1, "memlimit_kib": 8}}})";
  }

  /// Runs the server binary with `args`; `shell_prefix` goes before it (such as "umask 000;").
  Run run(const std::string& args, const std::string& stdin_text = "",
          const std::string& shell_prefix = "") {
    auto in = dir_.path() / "stdin", out = dir_.path() / "stdout", err = dir_.path() / "stderr";
    std::ofstream(in) << stdin_text;
    std::string cmd = shell_prefix + quote(CREWDESK_SERVER_BIN) + " " + args + " --data " +
                      quote(data().string()) + " --config " +
                      quote((dir_.path() / "settings.json").string()) + " < " + quote(in.string()) +
                      " > " + quote(out.string()) + " 2> " + quote(err.string());
    int status = std::system(cmd.c_str());
    return Run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
  }
  fs::path data() const { return dir_.path() / "data"; }
  const fs::path& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
};

TEST(CommandLine, AddListAndRemoveUsers) {
  Cli cli;
  auto added = cli.run("user add alice --password-stdin", "flight level 350\n");
  EXPECT_EQ(added.exit_code, 0) << added.err;
  EXPECT_NE(added.out.find("created user alice"), std::string::npos);
  EXPECT_EQ(cli.run("user add bob --password-stdin", "another password\r\n").exit_code, 0);

  auto list = cli.run("user list");
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_NE(list.out.find("\talice\t"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\tbob\t"), std::string::npos) << list.out;

  EXPECT_EQ(cli.run("user remove alice").exit_code, 0);
  list = cli.run("user list");
  EXPECT_EQ(list.out.find("alice"), std::string::npos);
  EXPECT_NE(list.out.find("bob"), std::string::npos);
}

TEST(CommandLine, RefusesWithAClearMessage) {
  Cli cli;
  ASSERT_EQ(cli.run("user add alice --password-stdin", "flight level 350\n").exit_code, 0);
  struct Case {
    const char* name;
    std::string args;
    std::string input;
    std::string message_part;
  };
  const std::vector<Case> cases = {
      {"taken name", "user add ALICE --password-stdin", "flight level 350\n", "already taken"},
      {"bad name", "user add 'a b' --password-stdin", "flight level 350\n", "user name"},
      {"short password", "user add carol --password-stdin", "short\n", "at least 8"},
      {"no password", "user add carol --password-stdin", "", "no password"},
      {"no terminal", "user add carol", "", "--password-stdin"},
      {"unknown user", "user remove nobody", "", "no user nobody"},
  };
  for (const auto& c : cases) {
    auto r = cli.run(c.args, c.input);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.err.find(c.message_part), std::string::npos) << c.name << ": " << r.err;
  }
}

TEST(CommandLine, UsageErrorsAndVersion) {
  Cli cli;
  EXPECT_NE(cli.run("frobnicate").exit_code, 0);
  auto version = cli.run("--version");
  EXPECT_NE(version.out.find("1.7.2"), std::string::npos) << version.out << version.err;
}

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Every command that creates the data directory or the database makes them readable by their
// owner only whatever the umask: the directory 0700, the database and its -wal and -shm 0600.
TEST(CommandLine, CreatesAPrivateDataDirectoryAndDatabaseWhateverTheUmask) {
  const std::string xplane = fixture_path("xplane/apt.dat") + " " + fixture_path("xplane/nav.dat");
  const struct Case {
    const char* name;
    std::string args;
    std::string input;
    bool database;
  } cases[] = {
      {"user add", "user add alice --password-stdin", "flight level 350\n", true},
      {"user list", "user list", "", true},
      {"import xplane", "import xplane " + xplane, "", true},
      {"import weather", "import weather " + fixture_path("weather/reports.txt"), "", true},
      {"import sectors", "import sectors " + fixture_path("map/sectors/FIRBoundaries.dat"), "",
       true},
      {"import basemap", "import basemap " + fixture_path("map/natural_earth"), "", true},
      {"import elevation", "import elevation GRID", "", false},
  };
  for (const Case& c : cases) {
    Cli cli;
    std::string args = c.args;
    if (const auto at = args.find("GRID"); at != std::string::npos) {
      const fs::path grid = cli.dir() / "grid.asc";
      std::ofstream(grid)
          << "ncols 2\nnrows 2\nxllcorner 10\nyllcorner 45\ncellsize 0.5\n1 2\n3 4\n";
      args.replace(at, 4, grid.string());
    }
    const auto r = cli.run(args, c.input, "umask 000; ");
    ASSERT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
    EXPECT_EQ(mode_of(cli.data()), 0700u) << c.name;
    if (c.database) EXPECT_EQ(mode_of(cli.data() / "crewdesk.db"), 0600u) << c.name;
  }
}

TEST(CommandLine, AnExistingDataDirectoryKeepsItsMode) {
  Cli cli;
  fs::create_directories(cli.data());
  ::chmod(cli.data().c_str(), 0750);
  ASSERT_EQ(
      cli.run("user add alice --password-stdin", "flight level 350\n", "umask 000; ").exit_code, 0);
  EXPECT_EQ(mode_of(cli.data()), 0750u);
  EXPECT_EQ(mode_of(cli.data() / "crewdesk.db"), 0600u);
}

TEST(Serve, CreatesAPrivateDataDirectoryAndDatabaseWhateverTheUmask) {
  const mode_t saved = ::umask(0);
  auto server = std::make_unique<TestServer>();
  ::umask(saved);
  const fs::path data = server->app().settings().data_dir;
  server->create_user("alice", "flight level 350");  // the -wal and -shm exist while it runs
  EXPECT_EQ(mode_of(data), 0700u);
  for (const char* file : {"crewdesk.db", "crewdesk.db-wal", "crewdesk.db-shm"})
    EXPECT_EQ(mode_of(data / file), 0600u) << file;
}

TEST(DataStore, NarrowsADatabaseThatEarlierVersionsLeftReadableByOthers) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  std::vector<std::string> lines;
  log::set_sink([&](std::string_view line) { lines.emplace_back(line); });
  const auto narrowed_lines = [&] {
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("\"database_mode_narrowed\"") != std::string::npos;
    });
  };
  // The first store keeps the -wal and -shm files in place while the second opens.
  const auto first = store::open_data_store(data, {});
  ::chmod(data.c_str(), 0755);
  const char* files[] = {"crewdesk.db", "crewdesk.db-wal", "crewdesk.db-shm"};
  for (const char* file : files) ASSERT_EQ(::chmod((data / file).c_str(), 0644), 0) << file;
  const auto second = store::open_data_store(data, {});
  for (const char* file : files) EXPECT_EQ(mode_of(data / file), 0600u) << file;
  EXPECT_EQ(mode_of(data), 0755u) << "the directory keeps its owner's mode";
  EXPECT_EQ(narrowed_lines(), 1);
  const auto third = store::open_data_store(data, {});
  EXPECT_EQ(narrowed_lines(), 1) << "nothing more to say";
  log::set_sink({});
}

TEST(Log, RequestLinesGoToTheirOwnFileAndTheRestStays) {
  TempDir dir;
  const fs::path file = dir.path() / "requests.log";
  std::vector<std::string> lines;
  log::set_sink([&](std::string_view line) { lines.emplace_back(line); });
  const mode_t saved = ::umask(0);
  log::divert_event_to_file("request", file);
  ::umask(saved);
  log::info("request", {{"path", "/health"}});
  log::warn("store_busy");
  log::info("request", {{"path", "/search/text"}});
  log::stop_diverting();
  log::info("request", {{"path", "/after"}});
  log::set_sink({});

  const std::string written = slurp(file);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;
  EXPECT_NE(written.find("/search/text"), std::string::npos);
  EXPECT_EQ(written.find("store_busy"), std::string::npos);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("store_busy"), std::string::npos);
  EXPECT_NE(lines[1].find("/after"), std::string::npos);
  EXPECT_EQ(mode_of(file), 0600u) << "request paths and addresses are the owner's business";
  EXPECT_THROW(log::divert_event_to_file("request", dir.path() / "missing" / "x.log"),
               std::runtime_error);
}

TEST(CommandLine, BaseMapIfMissingConvertsOnlyWhatIsNotThere) {
  Cli cli;
  const auto natural_earth = quote(fixture_path("map/natural_earth"));
  auto first = cli.run("import basemap " + natural_earth + " --if-missing");
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_NE(first.out.find("base-map features"), std::string::npos) << first.out;
  auto again = cli.run("import basemap " + natural_earth + " --if-missing");
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("already holds the current base map"), std::string::npos) << again.out;
  auto forced = cli.run("import basemap " + natural_earth);
  EXPECT_NE(forced.out.find("base-map features"), std::string::npos) << "without the flag";
}

}  // namespace
}  // namespace crewdesk::testing
