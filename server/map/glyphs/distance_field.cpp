#include "map/glyphs/distance_field.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace crewdesk::glyphs {
namespace {

constexpr double kFar = 1e20;

// The lower envelope of parabolas over one row or column (`f` has `n` values, stride `step`).
void transform_1d(double* f, int n, int step, std::vector<double>& d, std::vector<int>& v,
                  std::vector<double>& z) {
  d.resize(static_cast<std::size_t>(n));
  v.resize(static_cast<std::size_t>(n));
  z.resize(static_cast<std::size_t>(n) + 1);
  int k = 0;
  v[0] = 0;
  z[0] = -std::numeric_limits<double>::infinity();
  z[1] = std::numeric_limits<double>::infinity();
  auto at = [&](int q) { return f[static_cast<std::ptrdiff_t>(q) * step]; };
  for (int q = 1; q < n; ++q) {
    double s;
    while (true) {
      const int r = v[static_cast<std::size_t>(k)];
      s = ((at(q) + static_cast<double>(q) * q) - (at(r) + static_cast<double>(r) * r)) /
          (2.0 * (q - r));
      if (s <= z[static_cast<std::size_t>(k)] && k > 0) {
        --k;
        continue;
      }
      break;
    }
    ++k;
    v[static_cast<std::size_t>(k)] = q;
    z[static_cast<std::size_t>(k)] = s;
    z[static_cast<std::size_t>(k) + 1] = std::numeric_limits<double>::infinity();
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[static_cast<std::size_t>(k) + 1] < q) ++k;
    const int r = v[static_cast<std::size_t>(k)];
    d[static_cast<std::size_t>(q)] = static_cast<double>(q - r) * (q - r) + at(r);
  }
  for (int q = 0; q < n; ++q)
    f[static_cast<std::ptrdiff_t>(q) * step] = d[static_cast<std::size_t>(q)];
}

}  // namespace

void squared_distance_transform(std::vector<double>& grid, int width, int height) {
  std::vector<double> d, z;
  std::vector<int> v;
  for (int x = 0; x < width; ++x) transform_1d(grid.data() + x, height, width, d, v, z);
  for (int y = 0; y < height; ++y)
    transform_1d(grid.data() + static_cast<std::ptrdiff_t>(y) * width, width, 1, d, v, z);
}

std::vector<std::uint8_t> signed_distance_field(const std::uint8_t* coverage, int width, int height,
                                                int pitch, const SdfParams& p) {
  const int w = width + 2 * p.buffer, h = height + 2 * p.buffer;
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // Distances to the inside and to the outside; partly covered pixels sit at a sub-pixel
  // distance from the edge in proportion to their coverage.
  std::vector<double> outer(n, kFar), inner(n, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double a = coverage[static_cast<std::ptrdiff_t>(y) * pitch + x] / 255.0;
      if (a <= 0) continue;
      const std::size_t i = static_cast<std::size_t>(y + p.buffer) * static_cast<std::size_t>(w) +
                            static_cast<std::size_t>(x + p.buffer);
      if (a >= 1) {
        outer[i] = 0;
        inner[i] = kFar;
      } else {
        const double o = std::max(0.0, 0.5 - a), in = std::max(0.0, a - 0.5);
        outer[i] = o * o;
        inner[i] = in * in;
      }
    }
  squared_distance_transform(outer, w, h);
  squared_distance_transform(inner, w, h);
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double dist = std::sqrt(outer[i]) - std::sqrt(inner[i]);
    const double v = 255.0 - 255.0 * (dist / p.radius + p.cutoff);
    out[i] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
  }
  return out;
}

}  // namespace crewdesk::glyphs
