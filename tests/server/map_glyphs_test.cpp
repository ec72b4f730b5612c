// Glyph ranges: the exact distance transform, the distance field around a shape, and ranges
// rendered from the installed fonts in MapLibre's glyph format.
#include <gtest/gtest.h>

#include <filesystem>
#include <protozero/pbf_reader.hpp>

#include "map/glyphs/distance_field.hpp"
#include "map/glyphs/glyph_service.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

using namespace crewdesk::glyphs;

constexpr double kFar = 1e20;

struct DecodedGlyph {
  std::uint32_t id = 0, width = 0, height = 0, advance = 0;
  std::int32_t left = 0, top = 0;
  std::string bitmap;
};

struct DecodedStack {
  std::string name, range;
  std::map<std::uint32_t, DecodedGlyph> glyphs;
};

DecodedStack decode(const std::string& pbf) {
  DecodedStack out;
  protozero::pbf_reader top(pbf);
  if (!top.next(1)) return out;
  protozero::pbf_reader stack = top.get_message();
  while (stack.next()) {
    if (stack.tag() == 1)
      out.name = stack.get_string();
    else if (stack.tag() == 2)
      out.range = stack.get_string();
    else if (stack.tag() == 3) {
      protozero::pbf_reader g = stack.get_message();
      DecodedGlyph d;
      while (g.next()) {
        switch (g.tag()) {
          case 1:
            d.id = g.get_uint32();
            break;
          case 2:
            d.bitmap = g.get_string();
            break;
          case 3:
            d.width = g.get_uint32();
            break;
          case 4:
            d.height = g.get_uint32();
            break;
          case 5:
            d.left = g.get_sint32();
            break;
          case 6:
            d.top = g.get_sint32();
            break;
          case 7:
            d.advance = g.get_uint32();
            break;
          default:
            g.skip();
        }
      }
      out.glyphs[d.id] = d;
    } else {
      stack.skip();
    }
  }
  return out;
}

TEST(MapGlyphs, DistanceTransformIsExact) {
  const int w = 7, h = 5;
  std::vector<double> grid(static_cast<std::size_t>(w) * h, kFar);
  grid[2 * w + 1] = 0;  // one feature cell at (1, 2)
  squared_distance_transform(grid, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_DOUBLE_EQ(grid[y * w + x], (x - 1) * (x - 1) + (y - 2) * (y - 2)) << x << "," << y;
}

TEST(MapGlyphs, DistanceFieldRisesInsideAndFallsOutside) {
  // A 10x10 square fully covered in a 20x20 bitmap.
  std::vector<std::uint8_t> coverage(std::size_t{20} * 20, 0);
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) coverage[y * 20 + x] = 255;
  const auto sdf = signed_distance_field(coverage.data(), 20, 20, 20, SdfParams{3, 8, 0.25});
  ASSERT_EQ(sdf.size(), 26u * 26u);
  auto at = [&](int x, int y) { return static_cast<int>(sdf[(y + 3) * 26 + (x + 3)]); };
  EXPECT_GT(at(10, 10), 192) << "inside";
  EXPECT_LT(at(0, 10), 192) << "outside";
  EXPECT_NEAR(at(5, 10), 192 + 255.0 / 8 / 2, 16) << "half a pixel inside the edge";
  for (int x = 0; x < 10; ++x)
    EXPECT_LE(at(x, 10), at(x + 1, 10)) << "rises towards the centre at " << x;
  // Euclidean, not a box: the corner's diagonal neighbour is farther than its edge neighbour.
  EXPECT_LT(at(3, 3), at(3, 5));
}

class MapGlyphRanges : public ::testing::Test {
 protected:
  GlyphService service_{{"/usr/share/fonts"}, {}};
  bool has(const std::string& font) {
    const auto names = service_.font_names();
    return std::find(names.begin(), names.end(), font) != names.end();
  }
};

TEST_F(MapGlyphRanges, LatinRangeWithMetrics) {
  if (!has("DejaVu Sans Book")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const auto answer = service_.range("DejaVu Sans Book", "0-255");
  ASSERT_EQ(answer.problem, RangeProblem::none) << answer.message;
  const auto stack = decode(*answer.pbf);
  EXPECT_EQ(stack.name, "DejaVu Sans Book");
  EXPECT_EQ(stack.range, "0-255");
  ASSERT_TRUE(stack.glyphs.count('A'));
  const auto& a = stack.glyphs.at('A');
  // DejaVu Sans "A" at 24 px: 1401/2048 em wide (16.4 px advance), cap height 1493/2048 em (17.5
  // px).
  EXPECT_NEAR(a.advance, 16, 1);
  EXPECT_NEAR(a.height, 18, 1);
  EXPECT_NEAR(a.top, 18 - 27, 1) << "top is the ascent minus MapLibre's 27 px offset";
  EXPECT_EQ(a.bitmap.size(), (a.width + 6) * (a.height + 6));
  ASSERT_TRUE(stack.glyphs.count(' '));
  EXPECT_TRUE(stack.glyphs.at(' ').bitmap.empty()) << "a blank has metrics but no bitmap";
  EXPECT_GT(stack.glyphs.at(' ').advance, 0u);
  // The middle of the I's stem is inside, the bitmap's corner outside.
  const auto& i = stack.glyphs.at('I');
  const std::size_t row = (i.height + 6) / 2, stride = i.width + 6;
  EXPECT_GT(static_cast<unsigned char>(i.bitmap[row * stride + stride / 2]), 192);
  EXPECT_LT(static_cast<unsigned char>(i.bitmap[0]), 150);
}

TEST_F(MapGlyphRanges, StacksFallBackToTheNextFont) {
  if (!has("DejaVu Sans Book") || !has("Noto Sans CJK SC Regular"))
    GTEST_SKIP() << "fonts-noto-cjk is not installed";
  const auto answer = service_.range("DejaVu Sans Book, Noto Sans CJK SC Regular", "19968-20223");
  ASSERT_EQ(answer.problem, RangeProblem::none) << answer.message;
  const auto stack = decode(*answer.pbf);
  EXPECT_EQ(stack.name, "DejaVu Sans Book,Noto Sans CJK SC Regular");
  ASSERT_TRUE(stack.glyphs.count(0x4E2D)) << "中 comes from Noto Sans CJK";
  EXPECT_NEAR(stack.glyphs.at(0x4E2D).advance, 24, 1) << "CJK ideographs are one em wide";
}

TEST_F(MapGlyphRanges, RepeatedFacesShareTheEntryOfTheStackWithoutThem) {
  if (!has("DejaVu Sans Book") || !has("DejaVu Sans Bold")) GTEST_SKIP() << "no DejaVu Sans";
  struct Case {
    const char* text;
    const char* canonical;
  };
  const Case cases[] = {
      {"DejaVu Sans Book", "DejaVu Sans Book"},
      {"DejaVu Sans Book,DejaVu Sans Book", "DejaVu Sans Book"},
      {" DejaVu Sans Book , DejaVu Sans Book,DejaVu Sans Book", "DejaVu Sans Book"},
      {"DejaVu Sans Book,DejaVu Sans Bold,DejaVu Sans Book", "DejaVu Sans Book,DejaVu Sans Bold"},
      // The order decides which face a glyph comes from, so it is kept.
      {"DejaVu Sans Bold,DejaVu Sans Book,DejaVu Sans Bold", "DejaVu Sans Bold,DejaVu Sans Book"},
  };
  for (const auto& c : cases) {
    const auto stack = service_.canonical_stack(c.text);
    EXPECT_EQ(stack.problem, RangeProblem::none) << c.text;
    EXPECT_EQ(stack.name, c.canonical) << c.text;
  }
  const auto first = service_.range("DejaVu Sans Book", "0-255");
  for (const char* text :
       {"DejaVu Sans Book,DejaVu Sans Book", "DejaVu Sans Book, DejaVu Sans Book"}) {
    const auto again = service_.range(text, "0-255");
    ASSERT_EQ(again.problem, RangeProblem::none) << text;
    EXPECT_EQ(again.pbf, first.pbf) << text << " is the cached range of the stack without repeats";
  }
  EXPECT_EQ(service_.cache_use().memory_ranges, 1u);
}

TEST_F(MapGlyphRanges, RefusesStacksOfMoreThanEightFaces) {
  const auto names = service_.font_names();
  if (names.size() < kMaxStackFonts + 1) GTEST_SKIP() << "fewer than nine faces installed";
  std::string eight = names[0];
  for (std::size_t i = 1; i < kMaxStackFonts; ++i) eight += "," + names[i];
  const auto nine = eight + "," + names[kMaxStackFonts];
  EXPECT_EQ(service_.canonical_stack(eight).problem, RangeProblem::none);
  EXPECT_EQ(service_.canonical_stack(nine).problem, RangeProblem::bad_stack);
  EXPECT_EQ(service_.canonical_stack(eight + "," + names[0]).problem, RangeProblem::none)
      << "a repeat is not one more face";
  EXPECT_EQ(service_.canonical_stack(std::string(kMaxStackChars + 1, ',')).problem,
            RangeProblem::bad_stack);
}

// The disk cache stays within its bound, evicting the ranges used least recently, in an order
// that survives a restart (file modification times).
TEST(MapGlyphDiskCache, StaysWithinItsBoundLeastRecentlyUsedFirst) {
  GlyphService probe{{"/usr/share/fonts"}};
  const auto names = probe.font_names();
  if (std::find(names.begin(), names.end(), "DejaVu Sans Book") == names.end())
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  // Latin, Latin Extended, IPA and Greek: ranges that all have glyphs.
  const char* ranges[] = {"0-255", "256-511", "512-767", "768-1023"};
  std::uint64_t size[4] = {};
  for (int i = 0; i < 4; ++i) size[i] = probe.range("DejaVu Sans Book", ranges[i]).pbf->size();

  TempDir dir;
  const auto cache = dir.path() / "glyphs";
  const auto files = [&] {
    std::map<std::string, std::filesystem::file_time_type> out;
    if (!std::filesystem::exists(cache)) return out;
    for (const auto& f : std::filesystem::directory_iterator(cache))
      out[f.path().filename().string()] = f.last_write_time();
    return out;
  };
  std::vector<std::string> file_of;  // file name of each range
  {
    GlyphService first{{"/usr/share/fonts"}, {cache, 1u << 30}};
    for (int i = 0; i < 3; ++i) {
      const auto before = files();
      ASSERT_TRUE(first.range("DejaVu Sans Book", ranges[i]).pbf);
      for (const auto& [name, t] : files())
        if (!before.contains(name)) file_of.push_back(name);
    }
  }
  ASSERT_EQ(file_of.size(), 3u);
  // Used last: 2, then 0, then 1 longest ago.
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(cache / file_of[1], now - std::chrono::hours(3));
  std::filesystem::last_write_time(cache / file_of[0], now - std::chrono::hours(2));
  std::filesystem::last_write_time(cache / file_of[2], now - std::chrono::hours(1));

  // Room for the first four ranges less one byte: adding the fourth must evict one.
  const auto bound = size[0] + size[1] + size[2] + size[3] - 1;
  GlyphService second{{"/usr/share/fonts"}, {cache, bound}};
  ASSERT_TRUE(second.range("DejaVu Sans Book", ranges[3]).pbf);
  auto held = files();
  EXPECT_FALSE(held.contains(file_of[1])) << "the range used longest ago goes first";
  EXPECT_TRUE(held.contains(file_of[0]) && held.contains(file_of[2]));
  EXPECT_LE(second.cache_use().disk_bytes, bound);

  // Reading range 0 from disk makes it the most recently used, so range 2 goes when range 1
  // comes back (one byte over the bound again).
  ASSERT_TRUE(second.range("DejaVu Sans Book", ranges[0]).pbf);
  EXPECT_GT(files().at(file_of[0]), now - std::chrono::minutes(1)) << "its time is on disk";
  ASSERT_TRUE(second.range("DejaVu Sans Book", ranges[1]).pbf);
  held = files();
  EXPECT_FALSE(held.contains(file_of[2]));
  EXPECT_TRUE(held.contains(file_of[0]) && held.contains(file_of[1]));
  std::uint64_t on_disk = 0;
  for (const auto& [name, t] : held) on_disk += std::filesystem::file_size(cache / name);
  EXPECT_LE(on_disk, bound);
  EXPECT_EQ(on_disk, second.cache_use().disk_bytes);
}

TEST(MapGlyphMemoryCache, HoldsNoMoreBytesThanItsBound) {
  constexpr std::size_t kBound = 200'000;
  GlyphService service{{"/usr/share/fonts"}, {{}, 0, kBound}};
  const auto names = service.font_names();
  if (std::find(names.begin(), names.end(), "DejaVu Sans Book") == names.end())
    GTEST_SKIP() << "fonts-dejavu-core is not installed";
  std::size_t largest = 0, total = 0;
  for (std::uint32_t start = 0; start < 8 * kRangeSize; start += kRangeSize) {
    const auto answer = service.range(
        "DejaVu Sans Book", std::to_string(start) + "-" + std::to_string(start + kRangeSize - 1));
    ASSERT_EQ(answer.problem, RangeProblem::none);
    largest = std::max(largest, answer.pbf->size());
    total += answer.pbf->size();
    EXPECT_LE(service.cache_use().memory_bytes, kBound);
  }
  ASSERT_LT(largest, kBound) << "the fixture needs ranges that fit";
  ASSERT_GT(total, kBound) << "the fixture needs more ranges than fit together";
  EXPECT_GT(service.cache_use().memory_ranges, 0u);
  EXPECT_LT(service.cache_use().memory_ranges, 8u);
}

TEST_F(MapGlyphRanges, RefusesBadRangesAndStacks) {
  struct Case {
    const char *stack, *range;
    RangeProblem problem;
  };
  const Case cases[] = {
      {"DejaVu Sans Book", "1-256", RangeProblem::bad_range},
      {"DejaVu Sans Book", "0-254", RangeProblem::bad_range},
      {"DejaVu Sans Book", "65536-65791", RangeProblem::bad_range},
      {"DejaVu Sans Book", "a-b", RangeProblem::bad_range},
      {"DejaVu Sans Book", "0255", RangeProblem::bad_range},
      {"", "0-255", RangeProblem::bad_stack},
      {"DejaVu Sans Book,,", "0-255", RangeProblem::bad_stack},
      {"No Such Font", "0-255", RangeProblem::unknown_font},
      {"../../etc/passwd", "0-255", RangeProblem::unknown_font},
  };
  for (const auto& c : cases)
    EXPECT_EQ(service_.range(c.stack, c.range).problem, c.problem) << c.stack << " " << c.range;
}

}  // namespace
}  // namespace crewdesk::testing
