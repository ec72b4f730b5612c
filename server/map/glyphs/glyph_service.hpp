// Glyph ranges in MapLibre's glyph format: for a comma-separated font stack and a range of
// 256 code points, the signed distance field of each glyph (24 px, 3 px buffer) with its
// metrics, taken from the first font of the stack that has it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/glyphs/font_catalog.hpp"

namespace crewdesk::glyphs {

/// Size glyphs are rendered at, and their buffer.
inline constexpr int kGlyphSize = 24;
inline constexpr int kGlyphBuffer = 3;
/// Code points per range.
inline constexpr std::uint32_t kRangeSize = 256;
/// Largest range start (the last range of the Unicode code space).
inline constexpr std::uint32_t kLastRangeStart = 65280;
/// Most fonts in one stack.
inline constexpr std::size_t kMaxStackFonts = 8;
/// Longest font stack text, repeats and spaces included.
inline constexpr std::size_t kMaxStackChars = 1024;

/// One rendered glyph.
struct Glyph {
  std::uint32_t id = 0;
  std::vector<std::uint8_t>
      bitmap;  ///< (width + 6) x (height + 6) distance values; empty for blanks
  std::uint32_t width = 0, height = 0;
  std::int32_t left = 0, top = 0;
  std::uint32_t advance = 0;
};

/// Why a range was refused.
enum class RangeProblem { none, bad_range, bad_stack, unknown_font };

/// The outcome of a range request.
struct RangeAnswer {
  RangeProblem problem = RangeProblem::none;
  std::string message;
  std::shared_ptr<const std::string> pbf;
};

/// Where rendered ranges are kept, and how much of them.
struct GlyphCacheLimits {
  /// Folder that keeps rendered ranges across restarts; empty = none.
  std::filesystem::path dir;
  /// Most bytes of range files in `dir`; the least recently used go first.
  std::uint64_t disk_bytes = 128u << 20;
  /// Most bytes of ranges kept in memory.
  std::size_t memory_bytes = 32u << 20;
};

/// How much the caches hold now.
struct GlyphCacheUse {
  std::size_t memory_ranges = 0, memory_bytes = 0;
  std::size_t disk_files = 0;
  std::uint64_t disk_bytes = 0;
};

/// A font stack as the caches know it: the installed faces it names, each once, in the order
/// first given (the order decides which face a glyph comes from).
struct CanonicalStack {
  RangeProblem problem = RangeProblem::none;
  std::string message;
  std::vector<std::string> faces;
  /// The faces joined by commas: the stack's one name in the caches and the answers.
  std::string name;
};

/// Renders and caches glyph ranges.
class GlyphService {
 public:
  /// Searches `font_folders` for faces; keeps ranges as `cache` says.
  GlyphService(std::vector<std::filesystem::path> font_folders, GlyphCacheLimits cache = {});
  ~GlyphService();
  GlyphService(const GlyphService&) = delete;
  GlyphService& operator=(const GlyphService&) = delete;

  /// The canonical form of the stack text `stack` (problem set when it is not a real stack).
  CanonicalStack canonical_stack(std::string_view stack);
  /// What the caches hold now.
  GlyphCacheUse cache_use();

  /// The range "start-end" of `stack` (start a multiple of 256, end = start + 255).
  RangeAnswer range(std::string_view stack, std::string_view range_text);
  /// Names of the installed faces.
  std::vector<std::string> font_names();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Encodes glyphs as a MapLibre glyph PBF (one font stack).
std::string encode_glyph_pbf(const std::string& stack, std::uint32_t start,
                             const std::vector<Glyph>& glyphs);

}  // namespace crewdesk::glyphs
