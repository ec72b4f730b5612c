// Glyph ranges: the exact distance transform, the distance field around a shape, and ranges
// rendered from the installed fonts in MapLibre's glyph format.
#include <gtest/gtest.h>

#include <protozero/pbf_reader.hpp>

#include "map/glyphs/distance_field.hpp"
#include "map/glyphs/glyph_service.hpp"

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
  std::vector<double> grid(w * h, kFar);
  grid[2 * w + 1] = 0;  // one feature cell at (1, 2)
  squared_distance_transform(grid, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_DOUBLE_EQ(grid[y * w + x], (x - 1) * (x - 1) + (y - 2) * (y - 2)) << x << "," << y;
}

TEST(MapGlyphs, DistanceFieldRisesInsideAndFallsOutside) {
  // A 10x10 square fully covered in a 20x20 bitmap.
  std::vector<std::uint8_t> coverage(20 * 20, 0);
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) coverage[y * 20 + x] = 255;
  const auto sdf = signed_distance_field(coverage.data(), 20, 20, 20, SdfParams{3, 8, 0.25});
  ASSERT_EQ(sdf.size(), 26u * 26u);
  auto at = [&](int x, int y) { return static_cast<int>(sdf[(y + 3) * 26 + (x + 3)]); };
  EXPECT_GT(at(10, 10), 192) << "inside";
  EXPECT_LT(at(0, 10), 192) << "outside";
  EXPECT_NEAR(at(5, 10), 192 + 255 / 8 / 2, 16) << "half a pixel inside the edge";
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
