/*
 * Turns a requested link or program name into something the system's opener may be given, or into
 * an error that says why not. openable_url scans the raw text for control characters and counts
 * its spaces, gets the scheme from url_scheme, applies the host rules to http and https, and only
 * then builds the encoded copy. The functions keep no state, so calls may come in any order.
 */
#include "core/policies/opener_policy.hpp"

#include <algorithm>

namespace crewdesk::host {
namespace {

constexpr std::size_t kMaxUrlLength = std::size_t{32} * 1024;
constexpr std::size_t kMaxProgramNameLength = 64;

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string url_scheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  // With no colon the test stops before url[0], so empty text is not indexed.
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    if (!(is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) return {};
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return scheme;
}

Result<std::string> openable_url(std::string_view url) {
  if (url.empty()) return fail("no URL to open");
  if (url.size() > kMaxUrlLength) return fail("the URL to open is too long");
  std::size_t spaces = 0;
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return fail("the URL to open contains control characters");
    // Each space becomes "%20", two bytes more, so "tel:+1 555 0100" grows from 15 bytes to 19;
    // the count lets the limit be tested again on the encoded length.
    if (c == ' ') ++spaces;
  }
  const std::string scheme = url_scheme(url);
  if (std::find(kOpenerSchemes.begin(), kOpenerSchemes.end(), scheme) == kOpenerSchemes.end()) {
    return fail("links with the scheme \"" + scheme +
                "\" are not opened; allowed are http, https, mailto and tel");
  }
  // The scheme matched a non-empty list entry, so a colon follows it and this offset stays within
  // the text.
  const std::string_view rest = url.substr(scheme.size() + 1);
  if (scheme == "http" || scheme == "https") {
    if (!rest.starts_with("//") || rest.size() == 2) return fail("the URL to open has no host");
    // In "//a.com/x" the search stops at 7, which leaves 5 characters, "a.com"; with no delimiter
    // the count is huge and substr clips it to the end.
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (authority.find(' ') != std::string_view::npos)
      return fail("the URL to open has a space in its host");
  }
  if (rest.find_first_not_of(' ') == std::string_view::npos)
    return fail("the URL to open is empty after its scheme");
  // Browsers keep the spaces of mailto: and tel: links ("tel:+1 555 0100") as typed;
  // the system's opener takes a URL with none.
  if (url.size() + 2 * spaces > kMaxUrlLength) return fail("the URL to open is too long");
  std::string encoded;
  encoded.reserve(url.size() + 2 * spaces);
  for (char c : url) {
    if (c == ' ')
      encoded += "%20";
    else
      encoded += c;
  }
  return encoded;
}

Status check_openable_url(std::string_view url) {
  if (auto opened = openable_url(url); !opened) return Error{opened.error()};
  return {};
}

Status check_program_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxProgramNameLength)
    return fail("the application name is empty or too long");
  // The first character must be a letter or digit, which rules out ".." and names like "-x" that
  // could be taken for an option.
  if (!(is_alpha(name[0]) || is_digit(name[0])))
    return fail("\"" + std::string(name) + "\" is not a program name");
  for (char c : name) {
    if (!(is_alpha(c) || is_digit(c) || c == '.' || c == '_' || c == '-' || c == '+')) {
      return fail("\"" + std::string(name) + "\" is not a plain program name");
    }
  }
  return {};
}

}  // namespace crewdesk::host
