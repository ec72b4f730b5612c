/*
 * Checks the rules that decide which links, program names, navigations, versions and command
 * arguments are accepted. Each test feeds literal inputs straight to the functions, with no host,
 * server or desktop involved. Most are tables that pair an input with its expected outcome, and
 * the input is streamed into the failure message so that the failing row can be found. Accepted
 * and refused inputs sit side by side to mark where each rule ends.
 */
#include <gtest/gtest.h>

#include "core/bridge/commands.hpp"
#include "core/policies/navigation_policy.hpp"
#include "core/policies/opener_policy.hpp"
#include "core/update/semver.hpp"

namespace crewdesk::host {
namespace {

TEST(OpenerPolicy, OpensOnlyTheFourSchemes) {
  // Each URL with the form the opener is handed, or nullptr when it is refused.
  const std::pair<const char*, const char*> cases[] = {
      {"https://www.example.com/a?b=c", "https://www.example.com/a?b=c"},
      {"HTTP://example.com", "HTTP://example.com"},
      {"mailto:ops@example.com", "mailto:ops@example.com"},
      {"tel:+4969123456", "tel:+4969123456"},
      {"tel:+1 555 0100", "tel:+1%20555%200100"},
      {"mailto:ops@example.com?subject=Gate change",
       "mailto:ops@example.com?subject=Gate%20change"},
      {"https://example.com/a b", "https://example.com/a%20b"},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"crewdesk://localhost/", nullptr},
      {"ftp://example.com", nullptr},
      {"https://", nullptr},
      {"https:example.com", nullptr},
      {"https://exa mple.com", nullptr},
      {"https:// /a", nullptr},
      {"https://example.com/\n", nullptr},
      {"tel:+1\t555 0100", nullptr},
      {"mailto:ops@example.com?subject=Gate\nBcc: x@example.com", nullptr},
      {"tel:+1\x7f-555-0100", nullptr},
      {" tel:+15550100", nullptr},
      {"mailto:", nullptr},
      {"mailto: ", nullptr},
      {"", nullptr},
      {"//example.com", nullptr},
  };
  for (const auto& [url, opened] : cases) {
    const auto result = openable_url(url);
    // The yes-or-no check and the function that returns the encoded form must agree on every row.
    EXPECT_EQ(check_openable_url(url).ok(), opened != nullptr) << url;
    // Reading value() on a refusal is avoided by comparing an error text instead, which also makes
    // the failure message show the reason.
    if (opened)
      EXPECT_EQ(result.ok() ? result.value() : "refused: " + result.error(), opened) << url;
    else
      EXPECT_FALSE(result.ok()) << url << " opened as " << result.value();
  }
}

// Dots and hyphens are fine inside a name, but a leading hyphen is refused because a program could
// read it as an option. Slashes, spaces and shell characters are refused too, so the value can't
// carry a path or arguments.
TEST(OpenerPolicy, AcceptsOnlyPlainProgramNames) {
  const std::pair<const char*, bool> cases[] = {
      {"firefox", true},
      {"google-chrome", true},
      {"chromium.desktop", true},
      {"x-www-browser", true},
      {"/usr/bin/firefox", false},
      {"../firefox", false},
      {"firefox --new-window", false},
      {"sh -c 'rm -rf ~'", false},
      {"$(id)", false},
      {"-flag", false},
      {"", false},
  };
  for (const auto& [name, allowed] : cases)
    EXPECT_EQ(check_program_name(name).ok(), allowed) << name;
}

TEST(NavigationPolicy, KeepsTheMainFrameOnTheAppOrigin) {
  const std::vector<std::string> origins = {"crewdesk://localhost"};
  // The rows that open externally use schemes the opener accepts too. A tel link with a space goes
  // out, while the same link with a tab is refused, as in the opener's own rules.
  const std::pair<const char*, NavigationVerdict> cases[] = {
      {"crewdesk://localhost/", NavigationVerdict::allow},
      {"crewdesk://localhost/airports?icao=EDDF#x", NavigationVerdict::allow},
      {"crewdesk://localhost", NavigationVerdict::allow},
      {"crewdesk://localhost.evil.com/", NavigationVerdict::refuse},
      {"crewdesk://other/", NavigationVerdict::refuse},
      {"about:blank", NavigationVerdict::allow},
      {"about:srcdoc", NavigationVerdict::allow},
      {"blob:crewdesk://localhost/1234", NavigationVerdict::allow},
      {"https://www.jeppesen.com/", NavigationVerdict::open_externally},
      {"mailto:ops@example.com", NavigationVerdict::open_externally},
      {"tel:+1 555 0100", NavigationVerdict::open_externally},
      {"tel:+1\t555 0100", NavigationVerdict::refuse},
      {"file:///etc/passwd", NavigationVerdict::refuse},
      {"ftp://example.com/", NavigationVerdict::refuse},
  };
  for (const auto& [uri, verdict] : cases)
    EXPECT_EQ(classify_navigation(uri, origins), verdict) << uri;
}

// Numeric parts compare as numbers, so beta.2 comes before beta.11 and 1.7.2 before 1.7.10, where
// a text comparison would reverse them. A pre-release comes before its release: 1.0.0-rc.1 is
// older than 1.0.0.
TEST(SemanticVersion, ComparesByPrecedence) {
  // Each version is older than the next.
  const char* ordered[] = {"0.9.9",      "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
                           "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                           "1.0.0",      "1.7.2",        "1.7.10",        "1.8.0",
                           "2.0.0"};
  // Stopping at i + 1 keeps the second index inside the array; 13 versions give 12 neighbouring
  // pairs.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    const auto a = SemanticVersion::parse(ordered[i]);
    const auto b = SemanticVersion::parse(ordered[i + 1]);
    // Must be fatal, because the next lines dereference both optionals.
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_LT(compare(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    // Swapping the arguments must flip the sign, which catches a comparison that handles only one
    // direction.
    EXPECT_GT(compare(*b, *a), 0);
  }
  // A leading v is accepted, and build metadata after the plus sign has no effect on precedence.
  EXPECT_EQ(compare(*SemanticVersion::parse("v1.7.2+build.7"), *SemanticVersion::parse("1.7.2")),
            0);
  // Covers a wrong number of parts, leading zeros (also in a numeric pre-release part), a letter
  // in place of a number, and a hyphen or plus sign with nothing after it.
  for (const char* bad :
       {"", "1.7", "1.7.2.1", "01.7.2", "1.7.2-", "1.7.2-01", "1.x.2", "1.7.2+", "latest"}) {
    EXPECT_FALSE(SemanticVersion::parse(bad).has_value()) << bad;
  }
}

TEST(CommandArgs, ValidatesHeadersAndTimeouts) {
  EXPECT_EQ(headers_arg(nlohmann::json::parse(R"({"headers":[["Accept","application/json"]]})"),
                        "headers")
                .value(),
            (HttpHeaders{{"Accept", "application/json"}}));
  // Refused in turn: an object in place of a list, a pair without a value, a name containing a
  // space, and a value with a line break that would start another header line.
  for (const char* bad :
       {R"({"headers":{"Accept":"x"}})", R"({"headers":[["Accept"]]})",
        R"({"headers":[["Bad Name","x"]]})", R"({"headers":[["X","a\r\nB: c"]]})"}) {
    EXPECT_FALSE(headers_arg(nlohmann::json::parse(bad), "headers").ok()) << bad;
  }
  EXPECT_EQ(timeout_arg(nlohmann::json::parse(R"({"timeoutMs":1500})"), "timeoutMs").value(),
            std::chrono::milliseconds(1500));
  // The parser stores 1500.0 as a floating-point number, so whole values must be accepted in that
  // form as well.
  EXPECT_EQ(timeout_arg(nlohmann::json::parse(R"({"timeoutMs":1500.0})"), "timeoutMs").value(),
            std::chrono::milliseconds(1500));
  // 1e12 is a whole number but amounts to nearly 32 years in milliseconds, so it fails on the
  // upper limit and not on its form.
  for (const char* bad : {R"({"timeoutMs":0})", R"({"timeoutMs":-5})", R"({"timeoutMs":1.5})",
                          R"({"timeoutMs":"9"})", R"({"timeoutMs":1e12})"}) {
    EXPECT_FALSE(timeout_arg(nlohmann::json::parse(bad), "timeoutMs").ok()) << bad;
  }
}

}  // namespace
}  // namespace crewdesk::host
