/*
 * Answers a request for 256 code points of a font stack with an encoded glyph message. A request
 * has its range text checked and its stack reduced to a canonical name, then tries the memory
 * cache, the disk cache and finally FreeType, filling the caches on the way back. Both caches are
 * keyed by the canonical name and the range start, so different spellings of one stack share
 * entries. FreeType rendering runs under ft_mutex and the memory cache under cache_mutex; neither
 * is held while the other is taken. The font catalog is built on first need and not changed after.
 */
#include "map/glyphs/glyph_service.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <cmath>
#include <protozero/pbf_writer.hpp>

#include "map/glyphs/distance_field.hpp"
#include "map/glyphs/glyph_disk_cache.hpp"

namespace crewdesk::glyphs {
namespace {

// MapLibre places a glyph `top` pixels from the line's reference at 24 px; the offset is the
// one it uses for glyphs it draws itself, so server and local glyphs line up.
constexpr int kTopAdjustment = 27;
// Version of the cache files' contents: bump when rendering changes.
constexpr const char* kCacheVersion = "v1";

constexpr protozero::pbf_tag_type kStacks = 1, kStackName = 1, kStackRange = 2, kStackGlyphs = 3;
constexpr protozero::pbf_tag_type kGlyphId = 1, kGlyphBitmap = 2, kGlyphWidth = 3, kGlyphHeight = 4,
                                  kGlyphLeft = 5, kGlyphTop = 6, kGlyphAdvance = 7;

// Empty pieces are kept so that canonical_stack can refuse them: "A, B" gives A and B, while "A,"
// gives A and an empty name, because the loop still runs once when start equals the size.
std::vector<std::string> split_stack(std::string_view stack) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= stack.size()) {
    auto comma = stack.find(',', start);
    if (comma == std::string_view::npos) comma = stack.size();
    std::string name(stack.substr(start, comma - start));
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    out.push_back(std::move(name));
    start = comma + 1;
  }
  return out;
}

// Accepts "256-511": 256 is a multiple of 256 and 511 = 256 + 255. Six digits at most keep both
// numbers far below the 32-bit limit, and comparing the end pointer refuses trailing characters.
// start is set only on success.
bool parse_range(std::string_view text, std::uint32_t& start) {
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  std::uint32_t a = 0, b = 0;
  const auto s1 = text.substr(0, dash), s2 = text.substr(dash + 1);
  if (s1.empty() || s2.empty() || s1.size() > 6 || s2.size() > 6) return false;
  if (std::from_chars(s1.data(), s1.data() + s1.size(), a).ptr != s1.data() + s1.size())
    return false;
  if (std::from_chars(s2.data(), s2.data() + s2.size(), b).ptr != s2.data() + s2.size())
    return false;
  if (a % kRangeSize != 0 || b != a + kRangeSize - 1 || a > kLastRangeStart) return false;
  start = a;
  return true;
}

// The version is part of the name, so after a bump the old files are no longer asked for and leave
// by eviction as they age.
std::string cache_name(const std::string& stack, std::uint32_t start) {
  // A file name from the stack that no stack text can turn into a path.
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : stack) h = (h ^ c) * 1099511628211ULL;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%016llx-%u-%s.pbf", static_cast<unsigned long long>(h), start,
                kCacheVersion);
  return buf;
}

}  // namespace

struct GlyphService::Impl {
  using Lru = std::list<std::pair<std::string, std::shared_ptr<const std::string>>>;

  std::vector<std::filesystem::path> folders;
  std::size_t memory_bytes_limit = 0;
  std::once_flag catalog_once;
  std::unique_ptr<FontCatalog> catalog;
  std::unique_ptr<GlyphDiskCache> disk;  // null without a cache folder
  std::mutex ft_mutex;                   // FreeType faces are not shared between threads
  FT_Library lib = nullptr;
  std::map<std::string, FT_Face> open_faces;
  std::mutex cache_mutex;
  Lru lru;  // most recently used first
  std::map<std::string, Lru::iterator, std::less<>> index;
  std::size_t memory_bytes = 0;

  // call_once lets several threads ask first at the same time: one scans the folders, the others
  // wait, and from then on the catalog is only read.
  const FontCatalog& fonts() {
    std::call_once(catalog_once, [this] { catalog = std::make_unique<FontCatalog>(folders); });
    return *catalog;
  }

  // Needs ft_mutex held, as it changes open_faces. An opened face stays open until the service is
  // destroyed; a failure is not remembered, so a later call tries again.
  FT_Face face(const std::string& name) {
    auto it = open_faces.find(name);
    if (it != open_faces.end()) return it->second;
    const auto f = fonts().find(name);
    FT_Face face = nullptr;
    if (!f || FT_New_Face(lib, f->file.c_str(), f->index, &face) != 0) return nullptr;
    FT_Set_Pixel_Sizes(face, 0, kGlyphSize);
    open_faces.emplace(name, face);
    return face;
  }

  std::optional<Glyph> render_locked(FT_Face face, std::uint32_t cp) {
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) return std::nullopt;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) return std::nullopt;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    Glyph g;
    g.id = cp;
    // FreeType gives the advance in 64ths of a pixel: 850 / 64 = 13.28 becomes 13, and a negative
    // advance becomes 0.
    g.advance = static_cast<std::uint32_t>(
        std::max<long>(0, std::lround(static_cast<double>(slot->advance.x) / 64.0)));
    g.left = slot->bitmap_left;
    // A bitmap whose top is 18 pixels above the baseline gets 18 - 27 = -9.
    g.top = slot->bitmap_top - kTopAdjustment;
    // A space has no pixels and keeps only its advance and offsets. width and height leave out the
    // buffer: a 10 by 14 glyph carries a bitmap of 16 by 20 = 320 bytes.
    if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      g.width = bm.width;
      g.height = bm.rows;
      g.bitmap =
          signed_distance_field(bm.buffer, static_cast<int>(bm.width), static_cast<int>(bm.rows),
                                bm.pitch, SdfParams{kGlyphBuffer, 8, 0.25});
    }
    return g;
  }

  std::shared_ptr<const std::string> render(const CanonicalStack& stack, std::uint32_t start) {
    std::vector<Glyph> glyphs;
    {
      std::lock_guard lock(ft_mutex);
      std::vector<FT_Face> faces;
      for (const auto& n : stack.faces)
        if (FT_Face f = face(n)) faces.push_back(f);
      // With code points in the outer loop, glyphs come out in ascending order, and the break
      // stops at the first face that has one. A code point that no face has is left out of the
      // answer.
      for (std::uint32_t cp = start; cp < start + kRangeSize; ++cp)
        for (FT_Face f : faces)
          if (auto g = render_locked(f, cp)) {
            glyphs.push_back(std::move(*g));
            break;
          }
    }
    return std::make_shared<const std::string>(encode_glyph_pbf(stack.name, start, glyphs));
  }

  std::shared_ptr<const std::string> remembered(const std::string& key) {
    std::lock_guard lock(cache_mutex);
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    lru.splice(lru.begin(), lru, it->second);
    return it->second->second;
  }

  void remember(const std::string& key, const std::shared_ptr<const std::string>& pbf) {
    if (pbf->size() > memory_bytes_limit) return;
    std::lock_guard lock(cache_mutex);
    if (index.contains(key)) return;
    lru.emplace_front(key, pbf);
    index.emplace(key, lru.begin());
    memory_bytes += pbf->size();
    // Ends before the entry just added at the front is dropped, since its size alone is within the
    // limit.
    while (memory_bytes > memory_bytes_limit) {
      memory_bytes -= lru.back().second->size();
      index.erase(lru.back().first);
      lru.pop_back();
    }
  }
};

GlyphService::GlyphService(std::vector<std::filesystem::path> font_folders, GlyphCacheLimits cache)
    : impl_(std::make_unique<Impl>()) {
  impl_->folders = std::move(font_folders);
  impl_->memory_bytes_limit = cache.memory_bytes;
  if (!cache.dir.empty())
    impl_->disk = std::make_unique<GlyphDiskCache>(std::move(cache.dir), cache.disk_bytes);
  FT_Init_FreeType(&impl_->lib);
}

GlyphService::~GlyphService() {
  // Faces belong to the library, so they are closed before it.
  for (auto& [name, face] : impl_->open_faces) FT_Done_Face(face);
  if (impl_->lib) FT_Done_FreeType(impl_->lib);
}

std::vector<std::string> GlyphService::font_names() {
  std::vector<std::string> out;
  for (const auto& [name, f] : impl_->fonts().faces()) out.push_back(name);
  return out;
}

CanonicalStack GlyphService::canonical_stack(std::string_view text) {
  CanonicalStack out;
  const auto malformed = [&] {
    out.problem = RangeProblem::bad_stack;
    out.message = "a font stack names 1 to 8 installed fonts separated by commas";
    out.faces.clear();
    out.name.clear();
    return out;
  };
  if (text.size() > kMaxStackChars) return malformed();
  const auto names = split_stack(text);
  for (const auto& n : names) {
    if (n.empty()) return malformed();
    // A face named again adds nothing: every glyph it has came from its first place already.
    if (std::find(out.faces.begin(), out.faces.end(), n) != out.faces.end()) continue;
    if (!impl_->fonts().find(n)) {
      out.problem = RangeProblem::unknown_font;
      out.message = "font not installed: " + n;
      out.faces.clear();
      return out;
    }
    out.faces.push_back(n);
    // Counted after repeats are dropped, so nine names with one repeat pass, while nine different
    // ones are refused.
    if (out.faces.size() > kMaxStackFonts) return malformed();
  }
  // The text "B , A,B" ends as "B,A", the same name that "B,A" itself gets.
  for (const auto& n : out.faces) out.name += (out.name.empty() ? "" : ",") + n;
  return out;
}

GlyphCacheUse GlyphService::cache_use() {
  GlyphCacheUse out;
  {
    std::lock_guard lock(impl_->cache_mutex);
    out.memory_ranges = impl_->lru.size();
    out.memory_bytes = impl_->memory_bytes;
  }
  if (impl_->disk) {
    out.disk_files = impl_->disk->files();
    out.disk_bytes = impl_->disk->bytes();
  }
  return out;
}

RangeAnswer GlyphService::range(std::string_view stack_text, std::string_view range_text) {
  std::uint32_t start = 0;
  if (!parse_range(range_text, start))
    return {
        RangeProblem::bad_range,
        "a glyph range is START-END with START a multiple of 256 up to 65280 and END = START + 255",
        nullptr};
  auto stack = canonical_stack(stack_text);
  if (stack.problem != RangeProblem::none)
    return {stack.problem, std::move(stack.message), nullptr};
  const std::string key = stack.name + "/" + std::to_string(start);
  if (auto pbf = impl_->remembered(key)) return {RangeProblem::none, "", std::move(pbf)};
  const auto file = cache_name(stack.name, start);
  std::shared_ptr<const std::string> pbf;
  if (impl_->disk) pbf = impl_->disk->read(file);
  if (!pbf) {
    pbf = impl_->render(stack, start);
    if (impl_->disk) impl_->disk->write(file, *pbf);
  }
  // Ranges read from disk are remembered too, so the next request can be answered from memory. Two
  // threads that miss together may both render; remember then keeps the first result.
  impl_->remember(key, pbf);
  return {RangeProblem::none, "", pbf};
}

std::string encode_glyph_pbf(const std::string& stack, std::uint32_t start,
                             const std::vector<Glyph>& glyphs) {
  std::string out;
  protozero::pbf_writer top{out};
  protozero::pbf_writer fs{top, kStacks};
  fs.add_string(kStackName, stack);
  fs.add_string(kStackRange, std::to_string(start) + "-" + std::to_string(start + kRangeSize - 1));
  for (const auto& g : glyphs) {
    // Scoped to one pass, so its destructor closes this glyph's message before the next one is
    // opened in the same parent.
    protozero::pbf_writer gw{fs, kStackGlyphs};
    gw.add_uint32(kGlyphId, g.id);
    if (!g.bitmap.empty())
      gw.add_bytes(kGlyphBitmap, reinterpret_cast<const char*>(g.bitmap.data()), g.bitmap.size());
    gw.add_uint32(kGlyphWidth, g.width);
    gw.add_uint32(kGlyphHeight, g.height);
    // left and top can be negative; sint32 stores -9 as 17, in one byte, where a plain int32 would
    // take ten.
    gw.add_sint32(kGlyphLeft, g.left);
    gw.add_sint32(kGlyphTop, g.top);
    gw.add_uint32(kGlyphAdvance, g.advance);
  }
  return out;
}

}  // namespace crewdesk::glyphs
