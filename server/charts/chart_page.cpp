/*
 * Draws the parts that chart pages share and turns a finished drawing into PDF or PNG bytes. A
 * caller hands a PageDrawing to render_pdf or render_png, which creates a Cairo surface and
 * context, runs the drawing at the page's size and collects the output through append_bytes.
 * Within a drawing, frame_of gives the rectangles and the unit that sizes scale by, and Text
 * measures a string when it is built so that its position can follow from its size. LabelSpace
 * remembers occupied boxes and strips, and tests a label only against what it holds by then, so
 * symbols and runways have to be reserved before labels are tried. Later calls paint over earlier
 * ones, so the background comes first.
 */
#include "charts/chart_page.hpp"

#include <cairo-pdf.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "charts/airport_diagram.hpp"

namespace crewdesk::charts::page {

namespace {

// One deleter serves both Cairo types, the overload being picked by the pointer held. Each call
// drops one reference.
struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct FontDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDeleter>;
using FontPtr = std::unique_ptr<PangoFontDescription, FontDeleter>;

// Cairo's write callback. The closure is the std::string that collects the output, so that string
// has to outlive the surface writing to it. Output may come in several pieces, which are appended
// in order.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Cairo reports no errors by itself: the first failure sticks to the context or surface and later
// calls on it do nothing. One check after a run of drawing calls therefore catches a failure in
// the middle of it.
void check(cairo_status_t status, const char* what) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string(what) + ": " + cairo_status_to_string(status));
}

/// The largest of `choices` not above `limit`, else the smallest.
double nice_length(double limit, std::initializer_list<double> choices) {
  // The choices must be non-empty and ascending, since each one that fits replaces the one before.
  // With {0.5, 1, 2, 2.5, 5}, a limit of 3 gives 2.5, and a limit of 0.2 gives 0.5 because nothing
  // fits.
  double best = *choices.begin();
  for (const double c : choices)
    if (c <= limit) best = c;
  return best;
}

}  // namespace

void set_colour(cairo_t* cr, const Colour& c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// ---- text --------------------------------------------------------------------------------------

Text::Text(cairo_t* cr, std::string_view text, double size, bool bold)
    : cr_(cr), layout_(pango_cairo_create_layout(cr)) {
  // Names come from data files: never hand Pango invalid UTF-8.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  // The layout keeps its own copy of the text, so the repaired string, which GLib allocated, can
  // be freed straight after.
  pango_layout_set_text(layout_.get(), valid, -1);
  g_free(valid);
  FontPtr font(pango_font_description_from_string(kFontFamilies));
  // An absolute size is in the context's units rather than points, so no font resolution alters
  // it. Pango counts in 1/1024 of a unit: a size of 10 is passed as 10240. The drawing functions
  // here multiply by the page's unit before they pass a size.
  pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
  pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // The layout copies the description. It must be set before the extents are read, or the width
  // and height would be those of the default font.
  pango_layout_set_font_description(layout_.get(), font.get());
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout_.get(), &ink, &logical);
  // The logical extents are used rather than the ink extents, so the height is that of the line
  // and not of the particular glyphs, which keeps stacked rows evenly spaced.
  width_ = static_cast<double>(logical.width) / PANGO_SCALE;
  height_ = static_cast<double>(logical.height) / PANGO_SCALE;
}

// A text 40 wide and 10 high, centred on (100, 50) with a pad of 2, gives the box from (78, 43) to
// (122, 57).
Box Text::centred_box(double x, double y, double pad) const {
  return {x - width_ / 2 - pad, y - height_ / 2 - pad, x + width_ / 2 + pad, y + height_ / 2 + pad};
}

void Text::draw(double x, double y, const Colour& c) const {
  set_colour(cr_, c);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout_.get());
}

// Moves the origin to the centre and turns the axes, so the text can be drawn at minus half its
// unturned size. The layout is updated after the rotation to match the new transformation, and
// again after the restore so that later upright drawing does not use the turned one.
void Text::draw_turned(double x, double y, double angle, const Colour& c) const {
  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  cairo_rotate(cr_, angle);
  pango_cairo_update_layout(cr_, layout_.get());
  draw(-width_ / 2, -height_ / 2, c);
  cairo_restore(cr_);
  pango_cairo_update_layout(cr_, layout_.get());
}

void Text::draw_centred(double x, double y, const Colour& c) const {
  draw(x - width_ / 2, y - height_ / 2, c);
}

// ---- label placement ---------------------------------------------------------------------------

namespace {

// Projects p onto the line through a and b and clamps the result to the segment. For a segment
// from (0, 0) to (10, 0), the point (3, 4) has k = 0.3 and distance 4, while (13, 4) is clamped to
// the end b and has distance 5. A segment of no length keeps k at 0, which avoids a division by
// zero and measures to a.
double point_segment_distance(PagePoint p, PagePoint a, PagePoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double k =
      length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + k * dx), p.y - (a.y + k * dy));
}

bool inside(PagePoint p, const Box& b) {
  return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1;
}

// Two segments cross when the ends of each lie on different sides of the other, told by the sign
// of a cross product. Segments on one line give zero throughout and return false;
// segment_box_distance still finds 0 for those through its tests of end points and corners.
bool segments_cross(PagePoint a, PagePoint b, PagePoint c, PagePoint d) {
  const auto side = [](PagePoint o, PagePoint p, PagePoint q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

/// The distance between a segment and a box (0 when they touch).
double segment_box_distance(PagePoint a, PagePoint b, const Box& box) {
  // An end inside the box settles it, which also covers a segment lying wholly inside that crosses
  // no edge.
  if (inside(a, box) || inside(b, box)) return 0;
  const PagePoint corners[] = {
      {box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
  for (int k = 0; k < 4; ++k)
    if (segments_cross(a, b, corners[k], corners[(k + 1) % 4])) return 0;
  // Once the two are known to be apart, the shortest distance starts at a corner of the box or at
  // an end of the segment, so these six points are enough. Clamping an end to the box gives its
  // nearest box point: for a box from (0, 0) to (10, 10), the end (13, 14) clamps to (10, 10), at
  // distance 5.
  double best = std::numeric_limits<double>::infinity();
  for (const auto& c : corners) best = std::min(best, point_segment_distance(c, a, b));
  for (const PagePoint& p : {a, b})
    best = std::min(best, std::hypot(p.x - std::clamp(p.x, box.x0, box.x1),
                                     p.y - std::clamp(p.y, box.y0, box.y1)));
  return best;
}

}  // namespace

// Touching is allowed: a box may lie on the edge of the permitted area, and may share an edge with
// a taken box because overlaps compares strictly.
bool LabelSpace::free(const Box& b, bool mind_strips) const {
  if (mind_strips && !clear_of_strips(b)) return false;
  if (b.x0 < within_.x || b.y0 < within_.y || b.x1 > within_.x + within_.width ||
      b.y1 > within_.y + within_.height)
    return false;
  return std::none_of(taken_.begin(), taken_.end(), [&](const Box& o) { return o.overlaps(b); });
}

// A refused box leaves nothing behind, so a caller can go on to try other positions for the same
// label.
bool LabelSpace::take(const Box& b, bool mind_strips) {
  if (!free(b, mind_strips)) return false;
  taken_.push_back(b);
  return true;
}

// The skipped range is half-open: 2 to 4 skips strips 2 and 3, and the default 0 to 0 skips none.
// Reading strip_count before and after reserving a line gives that line's range. A box at exactly
// `half` from a strip's centre line counts as clear.
bool LabelSpace::clear_of_strips(const Box& box, std::size_t skip_from, std::size_t skip_to) const {
  for (std::size_t i = 0; i < strips_.size(); ++i) {
    if (i >= skip_from && i < skip_to) continue;
    if (segment_box_distance(strips_[i].a, strips_[i].b, box) < strips_[i].half) return false;
  }
  return true;
}

// The general strip test is switched off in free because it would also count the label's own line.
// The second test leaves that range out.
bool LabelSpace::take_beside(const Box& b, std::size_t skip_from, std::size_t skip_to) {
  if (!free(b, false) || !clear_of_strips(b, skip_from, skip_to)) return false;
  taken_.push_back(b);
  return true;
}

bool LabelSpace::take_turned(PagePoint centre, double width, double height, double angle,
                             std::size_t skip_from, std::size_t skip_to) {
  const double c = std::cos(angle), s = std::sin(angle);
  // The size of the upright box around the turned text. A text 40 by 10 turned by a quarter circle
  // needs about 10 by 40.
  const double bw = std::abs(c) * width + std::abs(s) * height;
  const double bh = std::abs(s) * width + std::abs(c) * height;
  const Box upright{centre.x - bw / 2, centre.y - bh / 2, centre.x + bw / 2, centre.y + bh / 2};
  if (!free(upright, false)) return false;
  // Strips in the text's own frame, where the text is an upright box.
  const auto local = [&](PagePoint p) {
    // Turns a page point back by `angle` about the centre. Rotation keeps distances, so the
    // strip's half width can be compared unchanged in this frame.
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    return PagePoint{dx * c + dy * s, -dx * s + dy * c};
  };
  const Box text{-width / 2, -height / 2, width / 2, height / 2};
  for (std::size_t i = 0; i < strips_.size(); ++i) {
    if (i >= skip_from && i < skip_to) continue;
    // The turned outline is tested rather than the upright box, whose empty corners would rule out
    // a slanted label running close beside a neighbouring line.
    if (segment_box_distance(local(strips_[i].a), local(strips_[i].b), text) < strips_[i].half)
      return false;
  }
  // The upright box is what gets recorded, so later labels are also kept out of its corners, where
  // no text lies.
  taken_.push_back(upright);
  return true;
}

// ---- the frame ---------------------------------------------------------------------------------

PageFrame frame_of(double width, double height) {
  // Scales by the shorter side, so portrait and landscape both work. A page of 595 by 842 has unit
  // 1: the map starts at (16, 16) and is 563 by 730, ending at y = 746, and the title block starts
  // 6 lower at y = 752.
  PageFrame f;
  f.unit = std::min(width, height) / kUnitPageSide;
  const double margin = 16 * f.unit;
  const double title_height = 74 * f.unit;
  f.map = {margin, margin, width - 2 * margin, height - 2 * margin - title_height - 6 * f.unit};
  const double pad = 26 * f.unit;
  f.fit = {f.map.x + pad, f.map.y + pad, f.map.width - 2 * pad, f.map.height - 2 * pad};
  f.title = {margin, height - margin - title_height, width - 2 * margin, title_height};
  return f;
}

std::string format_coordinate(double value, bool latitude) {
  const char hemisphere = latitude ? (value >= 0 ? 'N' : 'S') : (value >= 0 ? 'E' : 'W');
  const double a = std::abs(value);
  auto degrees = static_cast<int>(std::floor(a));
  double minutes = (a - degrees) * 60;
  // Minutes that would be printed as 60.00 are carried into the degrees: 37.99995 has 59.997
  // minutes and becomes 38°00.00'.
  if (minutes >= 59.995) ++degrees, minutes = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, latitude ? "%02d\u00b0%05.2f'%c" : "%03d\u00b0%05.2f'%c", degrees,
                minutes, hemisphere);
  return buf;
}

void draw_background(cairo_t* cr, const PageFrame& f) {
  set_colour(cr, kPaper);
  cairo_paint(cr);
  cairo_rectangle(cr, f.map.x, f.map.y, f.map.width, f.map.height);
  set_colour(cr, kMapBackground);
  cairo_fill(cr);
}

void draw_grid(cairo_t* cr, const Georeference& geo, const PageFrame& f) {
  const GeoPoint top_left = geo.to_geo(f.map.x, f.map.y);
  const GeoPoint bottom_right = geo.to_geo(f.map.x + f.map.width, f.map.y + f.map.height);
  // The step, in minutes, that gives a few lines across the shorter side.
  constexpr double kSteps[] = {0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300};
  // The shorter of the map's two extents, in minutes of arc to match kSteps.
  const double span =
      std::min(top_left.lat - bottom_right.lat, bottom_right.lon - top_left.lon) * 60;
  double step = kSteps[std::size(kSteps) - 1];
  // Takes the first, and so the finest, step that cuts the span into at most six parts. A span of
  // 10 minutes rejects 1 (ten parts) and takes 2 (five parts). A span too wide for the whole table
  // keeps the last step.
  for (const double s : kSteps)
    if (span / s <= 6) {
      step = s;
      break;
    }
  // The clip cuts off labels that would run past the map's edge, and the restore at the end lifts
  // it for whatever is drawn next.
  cairo_save(cr);
  cairo_rectangle(cr, f.map.x, f.map.y, f.map.width, f.map.height);
  cairo_clip(cr);
  cairo_set_line_width(cr, 0.4 * f.unit);
  set_colour(cr, kGrid);
  const double deg = step / 60;
  // Starts at the first multiple of the step at or above the southern edge, so the labels read as
  // round values: with a step of half a degree and an edge at 37.6, the first line is 38.0.
  for (double lat = std::ceil(bottom_right.lat / deg) * deg; lat <= top_left.lat; lat += deg) {
    // The longitude given here is a placeholder. This relies on the page's y depending on latitude
    // alone, as the level line drawn from it does.
    const double y = geo.to_page(lat, 0).y;
    cairo_move_to(cr, f.map.x, y);
    cairo_line_to(cr, f.map.x + f.map.width, y);
  }
  for (double lon = std::ceil(top_left.lon / deg) * deg; lon <= bottom_right.lon; lon += deg) {
    const double x = geo.to_page(0, lon).x;
    cairo_move_to(cr, x, f.map.y);
    cairo_line_to(cr, x, f.map.y + f.map.height);
  }
  // Both sets of lines are gathered into one path and stroked together. The labels follow, so they
  // lie over the lines.
  cairo_stroke(cr);
  for (double lat = std::ceil(bottom_right.lat / deg) * deg; lat <= top_left.lat; lat += deg) {
    const Text t(cr, format_coordinate(lat, true), 5.5 * f.unit, false);
    const double y = geo.to_page(lat, 0).y;
    if (y - t.height() < f.map.y + 2 * t.height()) continue;  // clear of the longitude labels
    t.draw(f.map.x + 2 * f.unit, y - t.height() - 0.5 * f.unit, kGrid);
  }
  for (double lon = std::ceil(top_left.lon / deg) * deg; lon <= bottom_right.lon; lon += deg) {
    const Text t(cr, format_coordinate(lon, false), 5.5 * f.unit, false);
    const double x = geo.to_page(0, lon).x;
    t.draw(x + 1.5 * f.unit, f.map.y + 1.5 * f.unit, kGrid);
  }
  cairo_restore(cr);
}

void draw_map_border(cairo_t* cr, const PageFrame& f) {
  cairo_rectangle(cr, f.map.x, f.map.y, f.map.width, f.map.height);
  set_colour(cr, kInk);
  cairo_set_line_width(cr, 0.8 * f.unit);
  cairo_stroke(cr);
}

Box draw_scale_bar(cairo_t* cr, const Georeference& geo, const PageFrame& f, ScaleUnits units) {
  const double unit = f.unit;
  // The bars aim at a quarter of the map's width and are rounded down to a plain length.
  const double target = f.map.width * 0.25;
  const double upm = geo.units_per_metre();
  const double x = f.map.x + 8 * unit;
  const double bar_h = 2.5 * unit;
  const bool nm = units == ScaleUnits::nautical_miles;
  const double box_h = nm ? 15 * unit : 23 * unit;
  const double y = f.map.y + f.map.height - box_h - 3 * unit;
  // Clears room for the longest bar expected plus its label. The same box is returned, so the
  // caller can keep labels off it.
  const Box covered{x - 3 * unit, y - 3 * unit, x + target + 27 * unit, y - 3 * unit + box_h};
  cairo_rectangle(cr, covered.x0, covered.y0, covered.x1 - covered.x0, covered.y1 - covered.y0);
  set_colour(cr, kPaper);
  cairo_fill(cr);
  const auto bar = [&](double y0, double length_units, const std::string& label) {
    // Four blocks alternate between ink and paper. The fill keeps the path so that the same
    // rectangle can be outlined, and the stroke then clears it for the next block.
    constexpr int kSegments = 4;
    for (int k = 0; k < kSegments; ++k) {
      cairo_rectangle(cr, x + k * length_units / kSegments, y0, length_units / kSegments, bar_h);
      set_colour(cr, k % 2 == 0 ? kInk : kPaper);
      cairo_fill_preserve(cr);
      set_colour(cr, kInk);
      cairo_set_line_width(cr, 0.4 * unit);
      cairo_stroke(cr);
    }
    const Text t(cr, label, 5.5 * unit, false);
    t.draw(x + length_units + 2 * unit, y0 + bar_h / 2 - t.height() / 2, kInk);
  };
  char text[32];
  if (nm) {
    // For a map 560 wide at 0.005 units per metre, the target of 140 units is about 15.1 NM. The
    // bar becomes 15 NM and is 138.9 units long.
    const double miles = nice_length(target / (upm * kMetresPerNm),
                                     {0.5, 1, 2, 2.5, 5, 10, 15, 20, 25, 50, 100, 200});
    std::snprintf(text, sizeof text, "%g NM", miles);
    bar(y + 2 * unit, miles * kMetresPerNm * upm, text);
    return covered;
  }
  // Metres and feet are rounded separately, each to a plain number, so the two bars usually differ
  // in length.
  const double metres =
      nice_length(target / upm, {25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000});
  const double feet = nice_length(target / (upm * kFeetToMetres),
                                  {100, 200, 500, 1000, 2000, 2500, 5000, 10000, 20000, 30000});
  std::snprintf(text, sizeof text, "%.0f m", metres);
  bar(y + 2 * unit, metres * upm, text);
  std::snprintf(text, sizeof text, "%.0f ft", feet);
  bar(y + 10 * unit, feet * kFeetToMetres * upm, text);
  return covered;
}

Box draw_north_arrow(cairo_t* cr, const PageFrame& f, std::optional<double> declination) {
  const double unit = f.unit;
  const double cx = f.map.x + f.map.width - 16 * unit;
  const double top = f.map.y + 16 * unit;
  const double h = 22 * unit;
  cairo_move_to(cr, cx, top);
  cairo_line_to(cr, cx + 5 * unit, top + h);
  // The notch at three quarters of the height gives the arrow its swallow-tailed foot.
  cairo_line_to(cr, cx, top + h * 0.75);
  cairo_line_to(cr, cx - 5 * unit, top + h);
  cairo_close_path(cr);
  set_colour(cr, kInk);
  cairo_fill(cr);
  const Text n(cr, "N", 8 * unit, true);
  n.draw_centred(cx, top - n.height() / 2 - unit, kInk);
  // Covers the arrow and the N. The variation text below may reach further left and down, so the
  // box is widened for it.
  Box covered{cx - 14 * unit, top - n.height() - unit, cx + 8 * unit, top + h + unit};
  if (declination) {
    char text[48];
    // The sign goes into the letter: -13.2 is printed as "VAR 13.2°W", and zero counts as east.
    std::snprintf(text, sizeof text, "VAR %.1f\u00b0%c", std::abs(*declination),
                  *declination >= 0 ? 'E' : 'W');
    const Text t(cr, text, 5.5 * unit, false);
    t.draw_centred(cx - 4 * unit, top + h + 3 * unit + t.height() / 2, kInk);
    covered.x0 = std::min(covered.x0, cx - 4 * unit - t.width() / 2);
    covered.y1 = top + h + 3 * unit + t.height();
  }
  return covered;
}

// ---- the title block ---------------------------------------------------------------------------

void draw_title_block(cairo_t* cr, const PageFrame& f, const TitleBlock& block) {
  const double unit = f.unit;
  const PageRect& b = f.title;
  cairo_rectangle(cr, b.x, b.y, b.width, b.height);
  set_colour(cr, kInk);
  cairo_set_line_width(cr, 0.8 * unit);
  cairo_stroke(cr);

  // The kind is measured and placed first, because its left edge limits how wide the title may be.
  const Text kind(cr, block.kind, 10 * unit, true);
  const double kind_x = b.x + b.width - kind.width() - 6 * unit;
  kind.draw(kind_x, b.y + 6 * unit, kInk);
  // A long name gives way to the kind rather than running under it.
  double title_size = 14;
  // Shrinks the title one chart unit at a time from 14 down to 8. The 16 is the 6 of left padding
  // plus a gap of 10 before the kind. At 8 the loop stops, whatever the width.
  while (title_size > 8 &&
         Text(cr, block.title, title_size * unit, true).width() > kind_x - b.x - 16 * unit)
    title_size -= 1;
  const Text title(cr, block.title, title_size * unit, true);
  title.draw(b.x + 6 * unit, b.y + 4 * unit, kInk);

  // The rows start below the title's measured height, so they move up when the title has been
  // shrunk. Each row then advances y by its own height.
  double y = b.y + 6 * unit + title.height();
  if (!block.facts.empty()) {
    const Text t(cr, block.facts, 6.5 * unit, false);
    t.draw(b.x + 6 * unit, y, kInk);
    y += t.height() + 0.5 * unit;
  }
  for (const auto& line : block.lines) {
    const Text t(cr, line, 6.5 * unit, false);
    t.draw(b.x + 6 * unit, y, kInk);
    y += t.height() + 0.5 * unit;
  }
  if (!block.notice.empty()) {
    const Text notice(cr, block.notice, 11 * unit, true);
    notice.draw(b.x + b.width - notice.width() - 6 * unit, b.y + 8 * unit + kind.height(),
                kWarning);
  }
  // Drawn whatever the block holds, and anchored to the bottom right corner rather than to the
  // rows above it.
  const Text warning(cr, kNotForNavigation, 9 * unit, true);
  warning.draw(b.x + b.width - warning.width() - 6 * unit,
               b.y + b.height - warning.height() - 4 * unit, kWarning);
}

std::string dataset_line(const navdata::DatasetInfo& d) {
  std::string line = "Source: " + (d.source.empty() ? std::string("unknown") : d.source);
  line += "   Cycle: ";
  line += d.cycle.empty() ? "unknown" : d.cycle;
  if (!d.cycle_effective.empty() || !d.cycle_expiry.empty())
    line += " (" + d.cycle_effective + " \u2013 " + d.cycle_expiry + ")";
  return line;
}

// ---- boxed lists -------------------------------------------------------------------------------

namespace {
// Sizes in chart units, shared by measuring and drawing so that the rows fill exactly the box
// computed for them.
constexpr double kListHeadingSize = 6.0;
constexpr double kListRowSize = 6.0;
constexpr double kListPad = 3.0;
}  // namespace

std::pair<double, double> list_box_size(cairo_t* cr, const ListBox& box, double unit) {
  const Text heading(cr, box.heading, kListHeadingSize * unit, true);
  double names = 0, values = 0, height = heading.height() + unit;
  for (const auto& [name, value] : box.rows) {
    const Text n(cr, name, kListRowSize * unit, true);
    const Text v(cr, value, kListRowSize * unit, false);
    names = std::max(names, n.width());
    values = std::max(values, v.width());
    height += std::max(n.height(), v.height());
  }
  // The box fits the wider of the heading and the two columns. At unit 1, a heading of 50 with
  // names of 20 and values of 30 gives 20 + 4 + 30 = 54, and 60 with the padding.
  const double width = std::max(heading.width(), names + 4 * unit + values);
  return {width + 2 * kListPad * unit, height + 2 * kListPad * unit};
}

void draw_list_box(cairo_t* cr, const ListBox& box, double x, double y, double unit) {
  // Measures first, because the paper fill has to be laid down before the text. The row steps
  // below must stay the same as those in list_box_size, or the text would no longer fit the frame.
  const auto [w, h] = list_box_size(cr, box, unit);
  cairo_rectangle(cr, x, y, w, h);
  set_colour(cr, kPaper);
  cairo_fill_preserve(cr);
  set_colour(cr, kInk);
  cairo_set_line_width(cr, 0.5 * unit);
  cairo_stroke(cr);
  const double pad = kListPad * unit;
  const Text heading(cr, box.heading, kListHeadingSize * unit, true);
  heading.draw(x + pad, y + pad, kInk);
  // The name column is measured again, since list_box_size returns only the outer size, and the
  // values have to line up behind the widest name.
  double names = 0;
  for (const auto& row : box.rows)
    names = std::max(names, Text(cr, row.first, kListRowSize * unit, true).width());
  double row_y = y + pad + heading.height() + unit;
  for (const auto& [name, value] : box.rows) {
    const Text n(cr, name, kListRowSize * unit, true);
    const Text v(cr, value, kListRowSize * unit, false);
    n.draw(x + pad, row_y, kInk);
    v.draw(x + pad + names + 4 * unit, row_y, kInk);
    row_y += std::max(n.height(), v.height());
  }
}

// ---- output ------------------------------------------------------------------------------------

std::string render_pdf(const std::string& title, const PageDrawing& draw) {
  // Declared before the surface so that it is destroyed after it: the surface writes into this
  // string until it is finished.
  std::string bytes;
  SurfacePtr surface(
      cairo_pdf_surface_create_for_stream(append_bytes, &bytes, kPdfPageWidth, kPdfPageHeight));
  check(cairo_surface_status(surface.get()), "PDF surface");
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "CrewDesk");
  {
    CairoPtr cr(cairo_create(surface.get()));
    draw(cr.get(), kPdfPageWidth, kPdfPageHeight);
    cairo_show_page(cr.get());
    // Checked while the context still exists, since a failure in the drawing is recorded there.
    // The block then releases the context before the surface is finished.
    check(cairo_status(cr.get()), "PDF drawing");
  }
  // Finishing writes the rest of the PDF through append_bytes, so the string is complete only
  // after this call, and its status can be checked only then.
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()), "PDF output");
  return bytes;
}

std::string render_png(int width, int height, const PageDrawing& draw) {
  // The limits themselves are allowed. The test comes before the surface is created, so an
  // oversized request allocates no pixels.
  if (width < kMinPngSide || height < kMinPngSide || width > kMaxPngSide || height > kMaxPngSide)
    throw std::invalid_argument("chart image size out of range");
  // A new ARGB surface starts fully transparent, so the drawing has to paint its own paper.
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  check(cairo_surface_status(surface.get()), "image surface");
  {
    CairoPtr cr(cairo_create(surface.get()));
    draw(cr.get(), width, height);
    check(cairo_status(cr.get()), "image drawing");
  }
  std::string bytes;
  check(cairo_surface_write_to_png_stream(surface.get(), append_bytes, &bytes), "PNG output");
  return bytes;
}

}  // namespace crewdesk::charts::page
