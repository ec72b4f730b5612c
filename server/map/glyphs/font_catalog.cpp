/*
 * Builds a map from full face name to file and index in the constructor, and afterwards only looks
 * names up in it. FreeType opens a face just long enough to read its names, so the map holds
 * paths, not open faces. If FreeType can't start, the catalog stays empty and find returns
 * nothing.
 */
#include "map/glyphs/font_catalog.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace crewdesk::glyphs {

FontCatalog::FontCatalog(const std::vector<std::filesystem::path>& folders) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return;
  for (const auto& folder : folders) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) continue;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      auto ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      if (ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc")
        files.push_back(it->path());
    }
    // A stable choice when two files name the same face.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      // The real count is known only after face 0 opens: a collection of 4 raises it from 1 to 4,
      // and the loop goes on to index 3.
      long count = 1;
      for (long i = 0; i < count; ++i) {
        FT_Face face;
        if (FT_New_Face(lib, file.c_str(), i, &face) != 0) break;
        count = face->num_faces;
        if (face->family_name) {
          std::string name = face->family_name;
          if (face->style_name) name += std::string(" ") + face->style_name;
          // emplace keeps an entry already there, so the earlier folder wins, then the earlier
          // path in sorted order.
          faces_.emplace(name, FontFace{file, i});
        }
        FT_Done_Face(face);
      }
    }
  }
  FT_Done_FreeType(lib);
}

std::optional<FontFace> FontCatalog::find(const std::string& name) const {
  auto it = faces_.find(name);
  if (it == faces_.end()) return std::nullopt;
  return it->second;
}

}  // namespace crewdesk::glyphs
