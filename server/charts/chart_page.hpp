// The furniture every chart page shares: the page frame, the font chain (Latin first, then
// CJK), text set with Pango, greedy label placement, the lat/lon grid, the scale bar, the
// north arrow, the title block, the boxed lists (frequencies, navaids) and the PDF and PNG
// output. Internal to the chart drawings.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/georeference.hpp"
#include "navdata/dataset.hpp"

namespace crewdesk::charts::page {

/// One chart unit: a PDF point on an A4 page; PNGs scale everything with their size.
inline constexpr double kUnitPageSide = 595.0;
/// A single family first for Latin text, then CJK families for the names that need them.
inline constexpr const char* kFontFamilies =
    "DejaVu Sans, Noto Sans CJK SC, Noto Sans CJK JP, sans-serif";
/// The line every generated chart carries.
inline constexpr const char* kNotForNavigation = "generated \u2013 not for navigation";
inline constexpr double kFeetToMetres = 0.3048;
inline constexpr double kMetresPerNm = 1852.0;
inline constexpr double kMetresPerDegreeLat = 111'320.0;
/// Degrees to radians.
inline constexpr double kDegToRad = std::numbers::pi / 180.0;

/// The designator a runway end is printed with: "RW05L" gives "05L".
inline std::string runway_designator(const std::string& ident) {
  return ident.starts_with("RW") ? ident.substr(2) : ident;
}

/// An RGB colour, 0..1 each.
struct Colour {
  double r, g, b;
};

inline constexpr Colour kPaper{1.0, 1.0, 1.0};
inline constexpr Colour kMapBackground{0.965, 0.957, 0.925};
inline constexpr Colour kGrid{0.66, 0.72, 0.80};
inline constexpr Colour kInk{0.0, 0.0, 0.0};
inline constexpr Colour kWarning{0.75, 0.0, 0.0};

/// Sets the source colour.
void set_colour(cairo_t* cr, const Colour& c);

/// An axis-aligned box on the page.
struct Box {
  double x0, y0, x1, y1;
  /// Whether the two boxes share any area.
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

/// `a` moved by `k` times `b`.
inline PagePoint offset(PagePoint a, PagePoint b, double k = 1) {
  return {a.x + b.x * k, a.y + b.y * k};
}

struct GObjectDeleter {
  void operator()(gpointer p) const { g_object_unref(p); }
};

/// Text set with Pango in the chart's font chain.
class Text {
 public:
  /// Sets `text` (invalid UTF-8 is repaired) at `size` chart units on `cr`.
  Text(cairo_t* cr, std::string_view text, double size, bool bold);
  /// The logical width.
  double width() const { return width_; }
  /// The logical height.
  double height() const { return height_; }
  /// The box the text takes centred on (x, y), grown by `pad`.
  Box centred_box(double x, double y, double pad) const;
  /// Draws with the top-left corner at (x, y).
  void draw(double x, double y, const Colour& c) const;
  /// Draws centred on (x, y), turned by `angle` radians clockwise.
  void draw_turned(double x, double y, double angle, const Colour& c) const;
  /// Draws centred on (x, y).
  void draw_centred(double x, double y, const Colour& c) const;

 private:
  cairo_t* cr_;
  std::unique_ptr<PangoLayout, GObjectDeleter> layout_;
  double width_ = 0, height_ = 0;
};

/// Labels already placed, so later ones that would cover them are moved or left out.
class LabelSpace {
 public:
  /// Labels must lie inside `within`.
  explicit LabelSpace(const PageRect& within) : within_(within) {}
  /// Takes the box when it is inside, clear of every box taken or reserved and (unless
  /// `mind_strips` is false) of every strip.
  bool take(const Box& b, bool mind_strips = true);
  /// Whether `take` would succeed, without taking.
  bool free(const Box& b, bool mind_strips = true) const;
  /// Marks a box as covered (a symbol) without the checks.
  void reserve(const Box& b) { taken_.push_back(b); }
  /// Keeps labels off a strip (a runway) from `a` to `b`, `half` wide on each side.
  void reserve_strip(PagePoint a, PagePoint b, double half) { strips_.push_back({a, b, half}); }
  /// Whether a box lies clear of every reserved strip but those numbered `skip_from` up to
  /// `skip_to` (a label's own line).
  bool clear_of_strips(const Box& box, std::size_t skip_from = 0, std::size_t skip_to = 0) const;
  /// Takes the box when it is inside, clear of every box and of every strip outside
  /// `skip_from`..`skip_to`.
  bool take_beside(const Box& b, std::size_t skip_from, std::size_t skip_to);
  /// Takes a `width` by `height` text box centred on `centre` and turned by `angle` radians
  /// when it is clear of every strip outside `skip_from`..`skip_to` (exactly, turned) and of
  /// every box (by its upright bounding box, which it then holds).
  bool take_turned(PagePoint centre, double width, double height, double angle,
                   std::size_t skip_from, std::size_t skip_to);
  /// How many strips are reserved (strips are numbered in the order they are reserved).
  std::size_t strip_count() const { return strips_.size(); }

 private:
  struct Strip {
    PagePoint a, b;
    double half;
  };
  PageRect within_;
  std::vector<Box> taken_;
  std::vector<Strip> strips_;
};

/// Where the parts of the page go, in page units.
struct PageFrame {
  double unit = 1;  ///< page units per chart unit
  PageRect map;     ///< the framed map
  PageRect fit;     ///< what the drawing is fitted into, inside the map
  PageRect title;   ///< the title block
};

/// The frame of a page `width` by `height`.
PageFrame frame_of(double width, double height);

/// "37°37.13'N" / "122°22.50'W".
std::string format_coordinate(double value, bool latitude);

/// Paper, then the map's background.
void draw_background(cairo_t* cr, const PageFrame& f);
/// The lat/lon lines with their labels, a few across the map's shorter side.
void draw_grid(cairo_t* cr, const Georeference& geo, const PageFrame& f);
/// The map's frame line.
void draw_map_border(cairo_t* cr, const PageFrame& f);

/// Which lengths a scale bar shows.
enum class ScaleUnits { metres_and_feet, nautical_miles };
/// The scale bar in the map's lower left corner; returns the box it covers.
Box draw_scale_bar(cairo_t* cr, const Georeference& geo, const PageFrame& f, ScaleUnits units);
/// The north arrow in the map's upper right corner with the magnetic variation under it when
/// known; returns the box it covers.
Box draw_north_arrow(cairo_t* cr, const PageFrame& f, std::optional<double> declination);

/// What a title block says.
struct TitleBlock {
  std::string title;               ///< "KSFO  San Francisco Intl"
  std::string kind;                ///< "AIRPORT DIAGRAM", "APPROACH"...
  std::string facts;               ///< elevation, reference point, runways...
  std::vector<std::string> lines;  ///< the data lines: source, cycle
  std::string notice;              ///< printed prominently when set ("sample procedure, generated")
};
/// The title block under the map, always with the not-for-navigation line.
void draw_title_block(cairo_t* cr, const PageFrame& f, const TitleBlock& block);

/// "Source: X   Cycle: 1310 (2013-09-19 – 2013-10-17)" for a data set.
std::string dataset_line(const navdata::DatasetInfo& d);

/// A boxed list: a heading and rows of two columns (name, values).
struct ListBox {
  std::string heading;
  std::vector<std::pair<std::string, std::string>> rows;
};
/// The size the list box takes (width, height) in page units.
std::pair<double, double> list_box_size(cairo_t* cr, const ListBox& box, double unit);
/// Draws the list box with its top-left corner at (x, y).
void draw_list_box(cairo_t* cr, const ListBox& box, double x, double y, double unit);

/// A drawing of a page `width` by `height` page units.
using PageDrawing = std::function<void(cairo_t*, double width, double height)>;
/// The drawing as a one-page A4 PDF with `title` in its metadata.
std::string render_pdf(const std::string& title, const PageDrawing& draw);
/// The drawing as PNG bytes; throws std::invalid_argument for a size out of range.
std::string render_png(int width, int height, const PageDrawing& draw);

}  // namespace crewdesk::charts::page
