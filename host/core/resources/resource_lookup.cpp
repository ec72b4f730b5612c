/*
 * Finds the built-in resource that answers a request path and the content type to send with it.
 * resolve_resource trims the path, decodes it through percent_decode_lossy, which ends in
 * utf8_lossy, and then tries candidate keys in the table until one matches. Nothing is
 * decompressed here, and the result points at the table's entry, so the table must outlive it.
 */
#include "core/resources/resource_lookup.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace crewdesk::host {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
constexpr std::string_view kMainPage = "/index.html";
constexpr std::string_view kOctetStream = "application/octet-stream";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence at `i`, or 0; `max_prefix` receives how many bytes form
// a valid prefix, so one replacement covers the whole maximal invalid subpart.
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::size_t& max_prefix) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // Starts at 1 so that a byte that cannot begin a sequence is still stepped over; 0 would keep
  // utf8_lossy on the same byte for good.
  max_prefix = 1;
  if (b0 < 0x80) return 1;
  // Continuation bytes needed and the allowed range of the first one (Unicode table 3-7).
  struct Lead {
    unsigned char first, last;
    std::size_t need;
    unsigned char lo, hi;
  };
  static constexpr Lead kLeads[] = {
      {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
      {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
      {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
  };
  const Lead* lead = nullptr;
  for (const Lead& l : kLeads) {
    // The ranges do not overlap, so at most one row matches; 0x80 to 0xC1 and 0xF5 to 0xFF match
    // none.
    if (b0 >= l.first && b0 <= l.last) lead = &l;
  }
  if (!lead) return 0;
  const std::size_t need = lead->need;
  const unsigned char lo = lead->lo, hi = lead->hi;
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    const auto b = static_cast<unsigned char>(s[i + k]);
    // Only the first continuation byte has a narrowed range: it excludes overlong forms (E0, F0),
    // surrogates (ED) and values above U+10FFFF (F4).
    const unsigned char range_lo = k == 1 ? lo : 0x80;
    const unsigned char range_hi = k == 1 ? hi : 0xBF;
    if (b < range_lo || b > range_hi) return 0;
    max_prefix = k + 1;
  }
  return need + 1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t prefix = 0;
    const std::size_t len = utf8_sequence(bytes, i, prefix);
    if (len) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out.append(kReplacementCharacter);
      // For E2 82 41 the prefix is 2, so one U+FFFD replaces E2 82 and the "A" is kept.
      i += prefix;
    }
  }
  return out;
}

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // Decoded bytes are not scanned again, so "%2541" becomes "%41". UTF-8 is checked only
        // after the loop because a character may span escapes, as in "%C3%A9".
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return utf8_lossy(bytes);
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"webmanifest", "application/manifest+json"},
      {"png", "image/png"},
      {"svg", "image/svg+xml"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain"},
      {"pdf", "application/pdf"},
  }};
  // A dot before the last slash belongs to a directory: "/v1.2/readme" has no extension.
  const std::size_t slash = key.rfind('/');
  const std::size_t dot = key.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return kOctetStream;
  const std::string_view ext = key.substr(dot + 1);
  // Source maps are JSON; bcmap (the PDF renderer's character maps) and the rest are opaque.
  if (ext == "map") return "application/json";
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return kOctetStream;
}

std::optional<ResolvedResource> resolve_resource(const ResourceTable& table,
                                                 std::string_view request_path) {
  std::string_view raw = request_path;
  // "/docs/" becomes "docs" and is tried as "/docs", "/docs.html" and "/docs/index.html"; "/"
  // becomes empty and selects "index.html".
  if (raw.ends_with('/')) raw.remove_suffix(1);
  std::string path = percent_decode_lossy(raw);
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";

  std::string candidate;
  // Room for the leading slash and the longest suffix, "/index.html": 1 + 11 characters.
  candidate.reserve(path.size() + 12);
  for (std::string_view suffix : {"", ".html", "/index.html"}) {
    candidate.assign("/").append(path).append(suffix);
    if (const ResourceEntry* entry = table.find(candidate)) {
      // The type follows the matched key, not the request, so "/docs" answered by "/docs.html" is
      // text/html.
      return ResolvedResource{entry, content_type_for(entry->key), false};
    }
  }
  if (const ResourceEntry* main_page = table.find(kMainPage)) {
    return ResolvedResource{main_page, content_type_for(main_page->key), true};
  }
  return std::nullopt;
}

}  // namespace crewdesk::host
