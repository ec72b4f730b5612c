/*
 * Sets the rules for user names and passwords, words their refusals and creates accounts. Each
 * check returns the first problem it meets, and create_account runs both before it hashes or
 * stores, so a text that breaks a rule costs no hashing. Its refusals come back as a status with
 * the problem, not as an exception.
 */
#include "auth/accounts.hpp"

#include <algorithm>

#include "crewdesk/sealing/utf8.h"

namespace crewdesk::auth {
namespace {

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, only C3
// counts, so the result is 1. The figure means characters only for valid UTF-8.
std::size_t chars(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

}  // namespace

NameProblem check_username(std::string_view name) {
  // Counting bytes is enough, since a name that passes the checks below is pure ASCII. An empty
  // name returns here, so front() has a character to read.
  if (name.size() < kUsernameMin) return NameProblem::too_short;
  if (name.size() > kUsernameMax) return NameProblem::too_long;
  if (!is_alnum(name.front())) return NameProblem::bad_characters;
  for (char c : name)
    if (!is_alnum(c) && c != '.' && c != '_' && c != '-') return NameProblem::bad_characters;
  return NameProblem::none;
}

PasswordProblem check_password(std::string_view password) {
  // Must come before chars(), which relies on well-formed sequences.
  if (!sealing::is_valid_utf8(password)) return PasswordProblem::invalid_text;
  for (char c : password) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass for
    // control characters.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return PasswordProblem::invalid_text;
  }
  auto n = chars(password);
  if (n < kPasswordMin) return PasswordProblem::too_short;
  if (n > kPasswordMax) return PasswordProblem::too_long;
  return PasswordProblem::none;
}

std::string describe(NameProblem p) {
  switch (p) {
    case NameProblem::none:
      return "";
    case NameProblem::too_short:
      return "the user name needs at least 3 characters";
    case NameProblem::too_long:
      return "the user name may have at most 32 characters";
    case NameProblem::bad_characters:
      return "the user name may hold only letters A-Z, digits, '.', '_' and '-', and must start "
             "with a letter or digit";
  }
  return "";
}

std::string describe(PasswordProblem p) {
  switch (p) {
    case PasswordProblem::none:
      return "";
    case PasswordProblem::too_short:
      return "the password needs at least 8 characters";
    case PasswordProblem::too_long:
      return "the password may have at most 128 characters";
    case PasswordProblem::invalid_text:
      return "the password must be valid UTF-8 text without control characters";
  }
  return "";
}

CreateOutcome create_account(store::AccountStore& accounts, PasswordHasher& hasher,
                             std::string_view username, std::string_view password, std::int64_t now,
                             const std::vector<std::string>& roles) {
  using S = CreateOutcome::Status;
  if (auto p = check_username(username); p != NameProblem::none) return {S::bad_name, 0, p};
  if (auto p = check_password(password); p != PasswordProblem::none)
    return {S::bad_password, 0, NameProblem::none, p};
  // Spares the costly hash when the name is already taken. The name can still be taken while the
  // hash runs, so the result of create() decides.
  if (accounts.find_by_name(username)) return {S::name_taken};
  auto id = accounts.create(username, hasher.hash(password), now, roles);
  if (!id) return {S::name_taken};
  return {S::created, *id};
}

}  // namespace crewdesk::auth
