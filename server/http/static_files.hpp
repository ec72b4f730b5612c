// Serving files from one directory without ever leaving it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace crewdesk::http {

/// A file found for a request path.
struct StaticFile {
  std::filesystem::path path;
  std::string content_type;
};

/// One directory of files, looked up by decoded path segments.
class StaticDirectory {
 public:
  /// `spa_fallback` answers unknown paths with /index.html, as the desktop host does.
  StaticDirectory(const std::filesystem::path& root, bool spa_fallback);

  /// The file for `segments`: the path, then path + ".html", then path + "/index.html",
  /// then (with the fallback) "/index.html". Segments that are empty, ".", "..", hidden
  /// (leading "."), or hold a slash, backslash or NUL are refused; so is any file whose
  /// real path lies outside the root (a symbolic link leading out).
  std::optional<StaticFile> resolve(const std::vector<std::string>& segments) const;

  /// False when the directory does not exist.
  bool available() const { return !root_.empty(); }

 private:
  std::optional<std::filesystem::path> existing_file(const std::filesystem::path& candidate) const;

  std::filesystem::path root_;  // canonical; empty when missing
  bool spa_fallback_;
};

/// The Content-Type for a file name by its extension.
std::string content_type_for(const std::filesystem::path& file);

}  // namespace crewdesk::http
