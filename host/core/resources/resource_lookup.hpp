// Request path to built-in resource: the fallback chain, percent-decoding, content types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/resources/resource_table.hpp"

namespace crewdesk::host {

/// A request path resolved to a built-in resource.
struct ResolvedResource {
  const ResourceEntry* entry;
  std::string_view content_type;
  /// True when nothing matched and the main page is served instead.
  bool fell_back;
};

/// Percent-decodes `text`; malformed escapes stay as they are and invalid UTF-8 becomes U+FFFD.
std::string percent_decode_lossy(std::string_view text);

/// Replaces each maximal invalid UTF-8 subsequence of `bytes` by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

/// The content type served for a resource key, from its extension.
std::string_view content_type_for(std::string_view key);

/// Resolves a request path through the fallback chain (exact, ".html", "/index.html",
/// then "/index.html"); nullopt when even "/index.html" is missing.
std::optional<ResolvedResource> resolve_resource(const ResourceTable& table,
                                                 std::string_view request_path);

}  // namespace crewdesk::host
