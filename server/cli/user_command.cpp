#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "auth/accounts.hpp"
#include "cli/cli.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "store/sqlite_store.hpp"

namespace crewdesk::cli {
namespace {

/// Turns terminal echo off for its lifetime.
class EchoOff {
 public:
  EchoOff() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

std::string read_line_from_stdin() {
  std::string line;
  if (!std::getline(std::cin, line) && line.empty())
    throw std::runtime_error("no password on standard input");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string prompt_hidden(const char* prompt) {
  std::cerr << prompt << std::flush;
  std::string line;
  {
    EchoOff quiet;
    std::getline(std::cin, line);
  }
  std::cerr << "\n";
  return line;
}

std::string read_password(bool from_stdin) {
  if (from_stdin) return read_line_from_stdin();
  if (!isatty(STDIN_FILENO))
    throw std::runtime_error(
        "standard input is not a terminal: pass --password-stdin to read the password from it");
  auto first = prompt_hidden("Password: ");
  auto second = prompt_hidden("Repeat password: ");
  bool same = first == second;
  sodium_memzero(second.data(), second.size());
  if (!same) throw std::runtime_error("the passwords do not match");
  return first;
}

// The roles the command line grants; the name the operator typed must be one of them.
const std::vector<std::string_view> kKnownRoles = {store::kOperatorRole};

std::string checked_role(const std::string& role) {
  for (auto known : kKnownRoles)
    if (role == known) return role;
  std::string names;
  for (auto known : kKnownRoles) names += (names.empty() ? "" : ", ") + std::string(known);
  throw std::runtime_error("there is no role " + role + " (roles: " + names + ")");
}

}  // namespace

void register_user_command(CLI::App& app, Runner& run) {
  struct Options {
    std::string config, data, name, role;
    bool password_stdin = false;
    bool make_operator = false;
  };
  auto opts = std::make_shared<Options>();
  auto* user = app.add_subcommand("user", "Manage accounts");
  user->require_subcommand(1);
  auto common = [&](CLI::App* cmd) { add_settings_options(cmd, opts->config, opts->data); };

  auto* add = user->add_subcommand("add", "Create an account");
  add->add_option("NAME", opts->name, "User name")->required();
  add->add_flag("--password-stdin", opts->password_stdin,
                "Read the password from one line of standard input");
  add->add_flag("--operator", opts->make_operator,
                "Give the account the operator role (chart cache administration)");
  common(add);
  add->callback([opts, &run] {
    run = [opts] {
      auto s = resolve_settings(opts->config, opts->data);
      if (auto p = auth::check_username(opts->name); p != auth::NameProblem::none)
        throw std::runtime_error(auth::describe(p));
      auto password = read_password(opts->password_stdin);
      auto store = open_store(s);
      auth::PasswordHasher hasher(s.auth.password);
      Clock clock;
      std::vector<std::string> roles;
      if (opts->make_operator) roles.emplace_back(store::kOperatorRole);
      auto out = auth::create_account(store->accounts(), hasher, opts->name, password,
                                      clock.now_s(), roles);
      sodium_memzero(password.data(), password.size());
      using S = auth::CreateOutcome::Status;
      switch (out.status) {
        case S::created:
          std::cout << "created user " << opts->name << " (id " << out.user_id << ")"
                    << (opts->make_operator ? " with the operator role" : "") << "\n";
          return 0;
        case S::name_taken:
          throw std::runtime_error("the user name " + opts->name + " is already taken");
        case S::bad_name:
          throw std::runtime_error(auth::describe(out.name_problem));
        case S::bad_password:
          throw std::runtime_error(auth::describe(out.password_problem));
      }
      return 1;
    };
  });

  auto* list = user->add_subcommand("list", "List the accounts with their roles");
  common(list);
  list->callback([opts, &run] {
    run = [opts] {
      auto store = open_store(resolve_settings(opts->config, opts->data));
      auto& accounts = store->accounts();
      for (const auto& u : accounts.list()) {
        std::string roles;
        for (const auto& r : accounts.roles(u.id)) roles += (roles.empty() ? "" : ",") + r;
        std::cout << u.id << "\t" << u.username << "\t" << iso8601_utc(u.created_at) << "\t"
                  << (roles.empty() ? "-" : roles) << "\n";
      }
      return 0;
    };
  });

  auto* grant = user->add_subcommand("grant", "Give an account a role");
  grant->add_option("NAME", opts->name, "User name")->required();
  grant->add_option("ROLE", opts->role, "Role (operator)")->required();
  common(grant);
  grant->callback([opts, &run] {
    run = [opts] {
      auto role = checked_role(opts->role);
      auto store = open_store(resolve_settings(opts->config, opts->data));
      Clock clock;
      if (!store->accounts().grant_role(opts->name, role, clock.now_s()))
        throw std::runtime_error("there is no user " + opts->name);
      std::cout << "user " << opts->name << " holds the role " << role << "\n";
      return 0;
    };
  });

  auto* revoke = user->add_subcommand("revoke", "Take a role from an account");
  revoke->add_option("NAME", opts->name, "User name")->required();
  revoke->add_option("ROLE", opts->role, "Role (operator)")->required();
  common(revoke);
  revoke->callback([opts, &run] {
    run = [opts] {
      auto role = checked_role(opts->role);
      auto store = open_store(resolve_settings(opts->config, opts->data));
      if (!store->accounts().revoke_role(opts->name, role))
        throw std::runtime_error("there is no user " + opts->name);
      std::cout << "user " << opts->name << " no longer holds the role " << role << "\n";
      return 0;
    };
  });

  auto* remove = user->add_subcommand("remove", "Remove an account and everything it owns");
  remove->add_option("NAME", opts->name, "User name")->required();
  common(remove);
  remove->callback([opts, &run] {
    run = [opts] {
      auto store = open_store(resolve_settings(opts->config, opts->data));
      if (!store->accounts().remove(opts->name))
        throw std::runtime_error("there is no user " + opts->name);
      std::cout << "removed user " << opts->name << "\n";
      return 0;
    };
  });
}

}  // namespace crewdesk::cli
