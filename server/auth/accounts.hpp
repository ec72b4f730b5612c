// Account rules shared by the command line and the registration page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "auth/password.hpp"
#include "store/store.hpp"

namespace crewdesk::auth {

/// Shortest and longest user names, in characters.
inline constexpr std::size_t kUsernameMin = 3;
inline constexpr std::size_t kUsernameMax = 32;
/// Shortest and longest passwords, in characters.
inline constexpr std::size_t kPasswordMin = 8;
inline constexpr std::size_t kPasswordMax = 128;

/// What is wrong with a user name.
enum class NameProblem { none, too_short, too_long, bad_characters };
/// What is wrong with a password.
enum class PasswordProblem { none, too_short, too_long, invalid_text };

/// 3 to 32 of A-Z a-z 0-9 . _ -, starting with a letter or digit.
NameProblem check_username(std::string_view name);
/// 8 to 128 characters of valid UTF-8 without control characters.
PasswordProblem check_password(std::string_view password);
/// The English explanation of a problem (for the command line and logs).
std::string describe(NameProblem p);
std::string describe(PasswordProblem p);

/// The outcome of create_account.
struct CreateOutcome {
  enum class Status { created, name_taken, bad_name, bad_password };
  Status status = Status::created;
  std::int64_t user_id = 0;
  NameProblem name_problem = NameProblem::none;
  PasswordProblem password_problem = PasswordProblem::none;
};

/// Checks both texts, hashes the password and stores the account, holding `roles`.
CreateOutcome create_account(store::AccountStore& accounts, PasswordHasher& hasher,
                             std::string_view username, std::string_view password, std::int64_t now,
                             const std::vector<std::string>& roles = {});

}  // namespace crewdesk::auth
