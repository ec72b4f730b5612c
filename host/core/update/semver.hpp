// Semantic versions and their precedence, to tell whether a release is newer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::host {

/// A semantic version (major.minor.patch, optional pre-release; build metadata ignored).
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;

  /// Parses "1.7.2", "v1.8.0-beta.1+build.5"; nullopt when `text` is not a semantic version.
  static std::optional<SemanticVersion> parse(std::string_view text);
};

/// Semantic-version precedence: negative, zero or positive as `a` is older, equal or newer.
int compare(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace crewdesk::host
