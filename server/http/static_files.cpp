/*
 * Maps the segments of a URL path to a regular file below one root directory and picks its content
 * type from the extension. The constructor fixes the root in canonical form; resolve() then builds
 * candidate paths in order of preference, and the first that passes the check on disk wins. An
 * empty root makes every lookup fail.
 */
#include "http/static_files.hpp"

#include <unordered_map>

namespace crewdesk::http {
namespace fs = std::filesystem;

namespace {

bool safe_segment(const std::string& s) {
  if (s.empty() || s.front() == '.') return false;
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return s.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

bool within(const fs::path& inner, const fs::path& root) {
  auto rel = inner.lexically_relative(root);
  // Compares whole path components, so with root /srv/www the path /srv/www2/a gives ../www2/a and
  // is refused, where a string prefix test would let it through.
  return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

}  // namespace

StaticDirectory::StaticDirectory(const fs::path& root, bool spa_fallback)
    : spa_fallback_(spa_fallback) {
  std::error_code ec;
  if (!root.empty() && fs::is_directory(root, ec)) root_ = fs::canonical(root, ec);
  if (ec) root_.clear();
}

std::optional<fs::path> StaticDirectory::existing_file(const fs::path& candidate) const {
  std::error_code ec;
  // Resolves symlinks before the comparison with root_, so a link that leads out of the root is
  // refused; a missing file ends here as an error.
  auto real = fs::canonical(candidate, ec);
  if (ec || !within(real, root_) || !fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

std::optional<StaticFile> StaticDirectory::resolve(const std::vector<std::string>& segments) const {
  if (root_.empty()) return std::nullopt;
  fs::path rel;
  for (const auto& s : segments) {
    if (!safe_segment(s)) return std::nullopt;
    rel /= s;
  }
  std::vector<fs::path> candidates;
  if (!segments.empty()) {
    candidates.push_back(root_ / rel);
    auto html = root_ / rel;
    // Appends to the last name, so docs/v1.2 becomes docs/v1.2.html.
    html += ".html";
    candidates.push_back(html);
  }
  candidates.push_back(root_ / rel / "index.html");
  // Comes last, so it answers only when no other candidate exists.
  if (spa_fallback_) candidates.push_back(root_ / "index.html");
  for (const auto& c : candidates)
    if (auto f = existing_file(c)) return StaticFile{*f, content_type_for(*f)};
  return std::nullopt;
}

std::string content_type_for(const fs::path& file) {
  static const std::unordered_map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".map", "application/json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".pbf", "application/x-protobuf"},
      {".txt", "text/plain; charset=utf-8"},
      {".sig", "text/plain; charset=utf-8"},
      {".minisig", "text/plain; charset=utf-8"},
      {".gz", "application/gzip"},
      {".zip", "application/zip"},
  };
  // Looks at the last extension only and is case-sensitive: a.tar.gz is found as .gz, while .PNG
  // falls to the default.
  auto it = types.find(file.extension().string());
  return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace crewdesk::http
