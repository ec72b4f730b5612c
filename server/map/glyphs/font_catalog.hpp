// The installed fonts by name: every face of every TrueType/OpenType file under the font
// folders, named as the map's font stacks name them ("DejaVu Sans Book", "Noto Sans CJK SC
// Regular": family, then style).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace crewdesk::glyphs {

/// Where a named face lives.
struct FontFace {
  std::filesystem::path file;
  long index = 0;  ///< face within a collection (.ttc)
};

/// Faces by name.
class FontCatalog {
 public:
  /// Scans the folders (recursively); missing folders are skipped.
  explicit FontCatalog(const std::vector<std::filesystem::path>& folders);
  std::optional<FontFace> find(const std::string& name) const;
  const std::map<std::string, FontFace>& faces() const { return faces_; }

 private:
  std::map<std::string, FontFace> faces_;
};

}  // namespace crewdesk::glyphs
