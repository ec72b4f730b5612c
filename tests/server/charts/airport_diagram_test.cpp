#include "charts/airport_diagram.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "navdata/convert.hpp"
#include "navdata/line_reader.hpp"
#include "navdata/magnetic_model.hpp"
#include "navdata/parse_report.hpp"
#include "navdata/xplane_parsers.hpp"
#include "png_pixels.hpp"

namespace crewdesk::charts {
namespace {

namespace fs = std::filesystem;
using navdata::StoredRunway;

constexpr int kWidth = 1000, kHeight = 1400;

StoredRunway create_end(const char* ident, const char* opposite, double lat, double lon,
                        double displaced_ft = 0) {
  StoredRunway r;
  r.ident = ident;
  r.opposite_ident = opposite;
  r.lat = lat;
  r.lon = lon;
  r.width_ft = 150;
  r.declination = 15.2;
  if (displaced_ft > 0) r.displaced_threshold_ft = displaced_ft;
  return r;
}

// A small airport: one runway north-south with a displaced threshold at its north end, a
// curved apron, a named taxiway, two gates, a tower, a beacon and a windsock.
DiagramInput create_airport() {
  DiagramInput in;
  in.airport.ident = in.airport.icao_code = "ZZCH";
  in.airport.name = "\u6d4b\u8bd5\u673a\u573a Test Field";
  in.airport.lat = 30.0;
  in.airport.lon = 120.0;
  in.airport.elevation_ft = 12;
  in.runways = {create_end("RW18", "RW36", 30.012, 120.0, 1000),
                create_end("RW36", "RW18", 29.988, 120.0)};
  in.layout.text =
      "110 1 0.25 0.00 Apron\n"
      "111 30.004 120.002\n"
      "112 30.004 120.006 30.002 120.0068\n"
      "111 29.996 120.006\n"
      "113 29.996 120.002\n"
      "1201 30.000 120.0005 both 1 A_start\n"
      "1201 30.000 120.003 both 2 A_end\n"
      "1202 1 2 twoway taxiway A\n"
      "1300 30.002 120.005 90 gate jets A1\n"
      "1300 29.998 120.005 90 gate jets A2\n"
      "14 30.001 120.008 30 0 Tower\n"
      "18 29.995 120.008 1 BCN\n"
      "19 30.010 119.998 1 WS 18\n";
  in.dataset.source = "X-Plane navigation data files";
  in.dataset.cycle = "1310";
  return in;
}

using test_support::decode_png;
using test_support::pixel;
using test_support::Rgb;
using test_support::Surface;

TEST(AirportDiagram, DrawsAPngOfTheAskedSize) {
  const DiagramInput in = create_airport();
  for (const auto& [w, h] : {std::pair{kWidth, kHeight}, std::pair{1600, 900}}) {
    const Surface s = decode_png(render_diagram_png(in, w, h));
    ASSERT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s.get()), w);
    EXPECT_EQ(cairo_image_surface_get_height(s.get()), h);
  }
}

TEST(AirportDiagram, DrawsAOnePagePdf) {
  const std::string pdf = render_diagram_pdf(create_airport());
  ASSERT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
  const std::regex page(R"(/Type\s*/Page\b(?!s))");
  const auto pages =
      std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
  EXPECT_EQ(pages, 1);

  const fs::path file = fs::path(testing::TempDir()) / "charts_diagram.pdf";
  write_diagram_pdf(create_airport(), file);
  std::ifstream in(file, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(written.starts_with("%PDF-"));
  EXPECT_FALSE(fs::exists(fs::path(file) += ".part"));
  EXPECT_THROW(write_diagram_pdf(create_airport(), fs::path(testing::TempDir()) / "no" / "x.pdf"),
               std::runtime_error);
}

// The white threshold bar lies where the mapping puts the threshold: at the runway end, or
// moved in along the runway by the displaced threshold.
TEST(AirportDiagram, ThresholdsAreDrawnWhereTheMappingPutsThem) {
  const DiagramInput in = create_airport();
  const Surface s = decode_png(render_diagram_png(in, kWidth, kHeight));
  ASSERT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS);
  const Georeference geo = diagram_georeference(in, kWidth, kHeight);
  const double metres_per_degree = 111'320.0;
  const struct {
    const char* name;
    double lat, lon;
  } cases[] = {
      {"plain end", 29.988, 120.0},
      {"displaced", 30.012 - 1000 * 0.3048 / metres_per_degree, 120.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PagePoint at = geo.to_page(c.lat, c.lon);
    // Along the runway (north-south on the page) the white pixels centre on the threshold.
    double sum = 0;
    int count = 0;
    for (int dy = -7; dy <= 7; ++dy) {
      const Rgb p = pixel(s.get(), static_cast<int>(std::lround(at.x)),
                          static_cast<int>(std::lround(at.y)) + dy);
      if (p.r > 250 && p.g > 250 && p.b > 250) sum += dy, ++count;
    }
    ASSERT_GT(count, 0);
    EXPECT_LE(std::abs(std::lround(at.y) + sum / count - at.y), 2.0);
  }
  // The middle of the runway is the runway's dark surface.
  const PagePoint mid = geo.to_page(30.0, 120.0);
  const Rgb p = pixel(s.get(), static_cast<int>(std::lround(mid.x)) + 3,
                      static_cast<int>(std::lround(mid.y)));
  EXPECT_LT(p.r, 100);
}

// The apron's east and north edges are curves: points between each curve and its straight
// chord are paved, points just beyond the curves are not.
TEST(AirportDiagram, PavementEdgesFollowTheirBezierControlPoints) {
  const DiagramInput in = create_airport();
  const Surface s = decode_png(render_diagram_png(in, kWidth, kHeight));
  ASSERT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS);
  const Georeference geo = diagram_georeference(in, kWidth, kHeight);
  const struct {
    const char* name;
    double lat, lon;
    bool paved;
  } cases[] = {
      {"inside the chords", 29.999, 120.004, true},
      {"east bulge, outside its chord", 30.001, 120.0062, true},
      {"north bulge, outside its chord", 30.0046, 120.0046, true},
      {"beyond the east bulge", 30.001, 120.0072, false},
      {"beyond the north bulge", 30.0056, 120.0046, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PagePoint at = geo.to_page(c.lat, c.lon);
    const Rgb p =
        pixel(s.get(), static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    const bool paved = std::abs(p.r - 199) <= 3 && std::abs(p.b - 199) <= 3;
    EXPECT_EQ(paved, c.paved) << p.r << "," << p.g << "," << p.b;
  }
}

// The frequency box is white paper over the map's tinted background: the chart with
// frequencies has more of it, the one without still renders.
TEST(AirportDiagram, FrequenciesGetABoxOnlyWhenThereAreAny) {
  const auto paper_pixels = [](const DiagramInput& in) {
    const Surface s = decode_png(render_diagram_png(in, kWidth, kHeight));
    EXPECT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS);
    int count = 0;
    // Inside the map frame, above the scale bar.
    for (int y = 60; y < kHeight - 400; y += 2)
      for (int x = 60; x < kWidth - 60; x += 2) {
        const Rgb p = pixel(s.get(), x, y);
        if (p.r == 255 && p.g == 255 && p.b == 255) ++count;
      }
    return count;
  };
  DiagramInput with = create_airport();
  for (const auto& [type, mhz] :
       {std::pair{"ATIS", 127.85}, std::pair{"TWR", 118.1}, std::pair{"GND", 121.9},
        std::pair{"APP", 119.2}, std::pair{"DEP", 119.2}, std::pair{"CLD", 121.65}})
    with.frequencies.push_back({0, 0, 0, type, type, mhz, 0});
  const int without_box = paper_pixels(create_airport());
  EXPECT_LT(without_box, 100);
  EXPECT_GT(paper_pixels(with), without_box + 1000);
}

// A runway holding position painted across a taxiway is drawn red where it lies, and a
// location sign names its taxiway in a taxiway label where the sign stands.
TEST(AirportDiagram, HoldLinesAndSignedTaxiwayNamesAreDrawn) {
  DiagramInput in = create_airport();
  in.layout.text +=
      "120 hold short 18/36\n"
      "111 29.9992 120.0015 4\n"
      "115 30.0008 120.0015\n"
      "20 29.9970 120.0010 90.0 0 2 {@L}C{@Y,^l}A\n";
  const Surface s = decode_png(render_diagram_png(in, kWidth, kHeight));
  ASSERT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS);
  const Georeference geo = diagram_georeference(in, kWidth, kHeight);
  const struct {
    const char* name;
    double lat, lon;
    Rgb colour;
  } cases[] = {
      {"hold line", 29.9996, 120.0015, {217, 0, 0}},
      {"sign's taxiway name box", 29.9970, 120.0010 - 0.00012, {255, 217, 51}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PagePoint at = geo.to_page(c.lat, c.lon);
    const Rgb p =
        pixel(s.get(), static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    EXPECT_LE(std::abs(p.r - c.colour.r) + std::abs(p.g - c.colour.g) + std::abs(p.b - c.colour.b),
              30)
        << p.r << "," << p.g << "," << p.b;
  }
}

TEST(AirportDiagram, BadInputGetsAClearErrorOrIsLeftOut) {
  DiagramInput nothing;
  nothing.airport.ident = "ZZNO";
  EXPECT_THROW(render_diagram_png(nothing, kWidth, kHeight), std::invalid_argument);
  EXPECT_THROW(render_diagram_pdf(nothing), std::invalid_argument);
  EXPECT_THROW(render_diagram_png(create_airport(), kMinPngSide - 1, kHeight),
               std::invalid_argument);
  EXPECT_THROW(render_diagram_png(create_airport(), kWidth, kMaxPngSide + 1),
               std::invalid_argument);

  // Broken rows and a name that is not UTF-8 still give a chart.
  DiagramInput broken = create_airport();
  broken.airport.name = "Bad \xff\xfe name";
  broken.layout.text +=
      "110 1\n111 nan 120\n112 30.0\n1202 1 99 twoway taxiway B\n1300 x y\n"
      "113 95.0 120.0\n14\n";
  const Surface s = decode_png(render_diagram_png(broken, kWidth, kHeight));
  EXPECT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS);
}

// Draws real airports for a person to look at:
//   CREWDESK_CHART_APT=path/apt.dat[.gz] CREWDESK_CHART_AIRPORTS=KSEA,ZSPD
//   charts_tests --gtest_also_run_disabled_tests --gtest_filter='*Look*'
TEST(AirportDiagram, DISABLED_LookAtRealAirports) {
  const char* apt = std::getenv("CREWDESK_CHART_APT");
  const char* wanted = std::getenv("CREWDESK_CHART_AIRPORTS");
  const std::string path = apt != nullptr ? apt : CREWDESK_XPLANE_FIXTURES "/apt.dat";
  const std::string idents = wanted != nullptr ? wanted : "KSEA,EGLL";
  std::string error;
  auto reader = navdata::LineReader::open(path, error);
  ASSERT_TRUE(reader) << error;
  const auto header = navdata::read_header(*reader, error);
  ASSERT_TRUE(header) << error;
  navdata::ParseReport report;
  navdata::AirportContext ctx;
  ctx.model = &navdata::MagneticModel::builtin();
  ctx.declination_year = 2026.0;
  ctx.declination_date = "2026-01-01";
  ctx.layout_format = "apt.dat 1100";
  const fs::path out = fs::path(testing::TempDir()) / "charts_look";
  fs::create_directories(out);
  ASSERT_TRUE(navdata::parse_apt(
      *reader, *header, report,
      [&](navdata::Airport&& a) {
        if (("," + idents + ",").find("," + a.ident + ",") == std::string::npos) return;
        const auto built = navdata::build_airport(a, 1, ctx);
        DiagramInput in{built.airport, built.runways, built.layout, {}, built.frequencies};
        in.dataset.source = "X-Plane navigation data files";
        in.dataset.cycle = header->cycle ? header->cycle->name() : "";
        write_diagram_pdf(in, out / (a.ident + ".pdf"));
        std::ofstream(out / (a.ident + ".png"), std::ios::binary)
            << render_diagram_png(in, 1240, 1754);
        std::cout << "wrote " << (out / a.ident).string() << ".{pdf,png}\n";
      },
      {}, error))
      << error;
  write_diagram_pdf(create_airport(), out / "fixture.pdf");
  std::ofstream(out / "fixture.png", std::ios::binary)
      << render_diagram_png(create_airport(), 1240, 1754);
}

}  // namespace
}  // namespace crewdesk::charts
