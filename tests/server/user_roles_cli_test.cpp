// The operator role on the command line: given when the account is made or later, taken away,
// and shown by the list.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/commands.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

/// Runs the server's user command over a data directory with cheap password hashing.
class Users {
 public:
  Users() {
    std::ofstream(dir_.path() / "settings.json")
        << R"({"auth": {"password": {"opslimit": 1, "memlimit_kib": 8}}})";
    std::ofstream(dir_.path() / "password") << "flight level 350\n";
  }
  /// Exit status; `output` gets stdout and stderr.
  int run(const std::string& args, std::string& output) const {
    const auto& d = dir_.path();
    return run_server_command(args + " --data '" + (d / "data").string() + "' --config '" +
                                  (d / "settings.json").string() + "' < '" +
                                  (d / "password").string() + "'",
                              output);
  }
  /// The role column of `name` in `user list`.
  std::string roles_of(const std::string& name) const {
    std::string out;
    EXPECT_EQ(run("user list", out), 0) << out;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("\t" + name + "\t") == std::string::npos) continue;
      return line.substr(line.rfind('\t') + 1);
    }
    return "(no user)";
  }

 private:
  TempDir dir_;
};

TEST(UserRoles, GrantedAtCreationOrLaterAndRevoked) {
  Users users;
  std::string out;
  ASSERT_EQ(users.run("user add opal --operator --password-stdin", out), 0) << out;
  EXPECT_NE(out.find("with the operator role"), std::string::npos) << out;
  ASSERT_EQ(users.run("user add ursa --password-stdin", out), 0) << out;
  EXPECT_EQ(users.roles_of("opal"), "operator");
  EXPECT_EQ(users.roles_of("ursa"), "-");

  ASSERT_EQ(users.run("user grant ursa operator", out), 0) << out;
  ASSERT_EQ(users.run("user grant ursa operator", out), 0) << "granting twice is no error";
  EXPECT_EQ(users.roles_of("ursa"), "operator");
  ASSERT_EQ(users.run("user revoke opal operator", out), 0) << out;
  EXPECT_EQ(users.roles_of("opal"), "-");
}

TEST(UserRoles, RefusesUnknownUsersAndRoles) {
  Users users;
  std::string out;
  ASSERT_EQ(users.run("user add opal --password-stdin", out), 0) << out;
  struct Case {
    const char* args;
    const char* message_part;
  };
  const Case cases[] = {
      {"user grant nobody operator", "no user nobody"},
      {"user revoke nobody operator", "no user nobody"},
      {"user grant opal admin", "no role admin"},
      {"user revoke opal admin", "no role admin"},
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_EQ(users.run(c.args, output), 1) << c.args;
    EXPECT_NE(output.find(c.message_part), std::string::npos) << c.args << ": " << output;
  }
  EXPECT_EQ(users.roles_of("opal"), "-");
}

}  // namespace
}  // namespace crewdesk::testing
