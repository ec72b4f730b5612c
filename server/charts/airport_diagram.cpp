/*
 * Reads an airport's layout text into pavements, painted lines, taxi routes, stands, signs and
 * landmarks, and draws them with the runways as a one-page diagram in PDF or PNG. The layout and
 * runway ends set the georeference, and each drawing step turns positions into page coordinates
 * through it. The steps also share one LabelSpace, in which marks and labels claim room, so their
 * order decides both what covers what and which label gets a contested place. The PDF is built in
 * memory first, then written through a temporary file.
 */
#include "charts/airport_diagram.hpp"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "charts/chart_page.hpp"
#include "navdata/text.hpp"

namespace crewdesk::charts {

namespace {

using page::Box;
using page::Colour;
using page::kDegToRad;
using page::kFeetToMetres;
using page::kInk;
using page::kMetresPerDegreeLat;
using page::kPaper;
using page::kWarning;
using page::LabelSpace;
using page::offset;
using page::PageFrame;
using page::runway_designator;
using page::set_colour;
using page::Text;

/// Width a runway is drawn at when the data has none.
constexpr double kDefaultRunwayWidthFt = 100;
/// A taxiway's name is repeated along it this far (chart units) from its other labels.
constexpr double kTaxiNameRepeat = 110;
/// Half the side of a landmark symbol, in chart units.
constexpr double kLandmarkSize = 2.6;

constexpr Colour kPavement{0.78, 0.78, 0.78};
constexpr Colour kPavementEdge{0.62, 0.62, 0.62};
constexpr Colour kRunway{0.22, 0.22, 0.22};
constexpr Colour kDisplaced{0.50, 0.50, 0.50};
constexpr Colour kThreshold{1.0, 1.0, 1.0};
constexpr Colour kTaxiLine{0.85, 0.62, 0.0};
constexpr Colour kTaxiLabel{1.0, 0.85, 0.2};
constexpr Colour kStand{0.12, 0.30, 0.62};
constexpr Colour kHoldLine{0.85, 0.0, 0.0};
constexpr Colour kApronLabel{0.30, 0.30, 0.30};

// ---- the layout rows the diagram draws ------------------------------------------------------

struct PavementNode {
  GeoPoint p;
  // Set for a curve node whose row gives a readable control point. It leads out of the node;
  // draw_pavement mirrors it through the node to get the handle leading in.
  std::optional<GeoPoint> control;
};
using Ring = std::vector<PavementNode>;

struct TaxiEdge {
  // Keys into DiagramLayout::taxi_nodes. The reader does not check that they exist, so the drawing
  // code looks each one up and passes over an edge with an end it cannot find.
  long from = 0, to = 0;
  std::string name;
};

struct Stand {
  GeoPoint p;
  std::string name;
};

struct Landmark {
  GeoPoint p;
  // Also chooses the symbol: draw_landmarks draws a square for "TWR", a star for "BCN" and a wind
  // cone for anything else.
  std::string label;  ///< "TWR", "BCN", "WS"
};

/// A node of a painted line with the line type of the stretch that leaves it.
struct MarkingNode {
  GeoPoint p;
  // Applies from this node to the next one, so the last node's type paints nothing. 0 matches none
  // of the line tests below and leaves the stretch undrawn.
  int line_type = 0;
};

/// A location sign's taxiway name where the sign stands.
struct SignName {
  GeoPoint p;
  std::string name;
};

// Built once by read_layout and then only read. Positions stay geographic here; nothing in it
// depends on the page size.
struct DiagramLayout {
  std::vector<std::vector<Ring>> pavements;        ///< outer ring first, then holes
  // Runs parallel to pavements: the reader adds to both in the same step, and draw_apron_names
  // pairs them by index.
  std::vector<std::string> pavement_names;         ///< the name of each pavement, as written
  std::vector<std::vector<MarkingNode>> markings;  ///< painted lines, in order
  std::vector<SignName> signs;
  // A map because edges refer to nodes by id, and a node row may come after the edge that uses it.
  // When an id is repeated, the later position replaces the earlier one.
  std::map<long, GeoPoint> taxi_nodes;
  std::vector<TaxiEdge> taxi_edges;
  std::vector<Stand> stands;
  std::vector<Landmark> landmarks;
};

// Accepts a token only if the whole of it is a number: "12" gives 12, while "12a" and an empty
// token give nothing. read_layout relies on this to pass over rows that do not start with a row
// code.
template <typename T>
std::optional<T> number(std::string_view s) {
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Reads latitude from token `at` and longitude from the one after it. A short row, a token that is
// not a number or a value beyond 90 or 180 degrees gives no position, and the callers then drop
// the row or the control point.
std::optional<GeoPoint> position(const std::vector<std::string_view>& t, std::size_t at) {
  if (t.size() < at + 2) return std::nullopt;
  const auto lat = number<double>(t[at]);
  const auto lon = number<double>(t[at + 1]);
  if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180) return std::nullopt;
  return GeoPoint{*lat, *lon};
}

/// The words from token `from` on, joined by single spaces.
std::string rest(const std::vector<std::string_view>& t, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < t.size(); ++i) {
    if (!out.empty()) out.push_back(' ');
    out.append(t[i]);
  }
  return out;
}

// Goes through the text once, row by row, choosing by the number that starts each row. Shape rows
// (110, 120, 130) open a shape, the node rows 111 to 116 after them fill it, and any other
// numbered row ends it. Rows without a leading number are passed over and leave the open shape as
// it is.
DiagramLayout read_layout(std::string_view text) {
  DiagramLayout out;
  // Nodes go to the pavement or painted line being read; a boundary's nodes are not drawn.
  std::vector<Ring>* pavement = nullptr;
  // At most one of `pavement` and `marking` is set at a time. In a boundary both are null, so its
  // nodes are read but go nowhere.
  std::vector<MarkingNode>* marking = nullptr;
  bool in_shape = false;
  Ring ring;
  // Hands the collected ring to the current pavement. A ring of fewer than three nodes encloses no
  // area and is dropped, which also lets draw_pavement take a ring's first node without testing
  // for an empty one.
  const auto end_ring = [&] {
    if (pavement != nullptr && ring.size() >= 3) pavement->push_back(std::move(ring));
    ring.clear();
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    const auto t = navdata::split_words(text.substr(pos, eol - pos));
    pos = eol + 1;
    if (t.empty()) continue;
    const auto code = number<int>(t[0]);
    if (!code) continue;
    // Even codes carry a control point after the position. 113 and 114 close a ring or line, 115
    // and 116 end a line without closing it, so a code from 113 up means that the run of nodes is
    // complete.
    if (*code >= 111 && *code <= 116) {
      // A node row outside any shape has nothing to belong to.
      if (!in_shape) continue;
      const auto p = position(t, 1);
      if (!p) continue;
      const bool bezier = *code % 2 == 0;
      PavementNode node{*p, bezier ? position(t, 3) : std::nullopt};
      if (pavement != nullptr) ring.push_back(node);
      if (marking != nullptr) {
        // The line type follows the position (and a curve's control point).
        const std::size_t at = bezier ? 5 : 3;
        // For example, "111 lat lon 1" has its type at token 3, and "112 lat lon clat clon 1" at
        // token 5. With no readable type the node gets 0 and the stretch after it is not drawn.
        const auto type = t.size() > at ? number<int>(t[at]) : std::nullopt;
        marking->push_back({*p, type.value_or(0)});
        // A closed line runs back to its first node.
        if ((*code == 113 || *code == 114) && marking->size() > 1)
          marking->push_back({marking->front().p, 0});
        // The line is finished, so further nodes before the next shape row are not joined to it. A
        // pavement stays open instead, because the rings of its holes follow the outer one.
        if (*code >= 113) marking = nullptr;
      }
      if (*code >= 113) end_ring();
      continue;
    }
    // Must run before `pavement` is cleared, since it stores a ring that had no closing row in
    // that pavement.
    end_ring();
    in_shape = false;
    pavement = nullptr;
    marking = nullptr;
    switch (*code) {
      case 110:
        out.pavements.emplace_back();
        out.pavement_names.push_back(rest(t, 4));
        // Points into a vector that may move its elements when it grows. It holds because the next
        // pavement is added only after the pointer has been reset above.
        pavement = &out.pavements.back();
        in_shape = true;
        break;
      case 120:
        out.markings.emplace_back();
        marking = &out.markings.back();
        in_shape = true;
        break;
      case 20:
        // A location sign ({@L}) names the taxiway it stands beside.
        if (const auto p = position(t, 1); p && t.size() >= 7) {
          // The sign's text starts at token 6, hence the seven tokens asked for above. One sign
          // may hold several location parts, and each gives a name at the same position.
          const std::string text = rest(t, 6);
          for (std::size_t at = text.find("{@L}"); at != std::string::npos;
               at = text.find("{@L}", at + 4)) {
            // A name runs to the next "{" or "|", or to the end of the text. In "{@L}A{@R}B" the
            // mark is at 0 and the next brace at 5, so the name is the 5 - 0 - 4 = 1 character
            // "A".
            const std::size_t end = text.find_first_of("{|", at + 4);
            const std::string name =
                text.substr(at + 4, end == std::string::npos ? end : end - at - 4);
            if (!name.empty()) out.signs.push_back({*p, name});
          }
        }
        break;
      case 130:
        in_shape = true;
        break;
      case 1201:
        if (const auto p = position(t, 1); p && t.size() >= 5)
          if (const auto id = number<long>(t[4])) out.taxi_nodes[*id] = *p;
        break;
      case 1202:
        // Edges that lie on a runway are left out, so no taxi line or taxiway name is drawn for
        // them. An edge without a name is kept: it is drawn, but gets no label.
        if (t.size() >= 5 && !t[4].starts_with("runway")) {
          const auto from = number<long>(t[1]);
          const auto to = number<long>(t[2]);
          if (from && to) out.taxi_edges.push_back({*from, *to, rest(t, 5)});
        }
        break;
      case 1300:
        // The two stand rows differ in where the name starts: token 6 here, token 4 in row 15.
        // Both feed the same list, and a stand without a name keeps its mark.
        if (const auto p = position(t, 1)) out.stands.push_back({*p, rest(t, 6)});
        break;
      case 15:
        if (const auto p = position(t, 1)) out.stands.push_back({*p, rest(t, 4)});
        break;
      case 14:
        if (const auto p = position(t, 1)) out.landmarks.push_back({*p, "TWR"});
        break;
      case 18:
        if (const auto p = position(t, 1)) out.landmarks.push_back({*p, "BCN"});
        break;
      case 19:
        if (const auto p = position(t, 1)) out.landmarks.push_back({*p, "WS"});
        break;
      default:
        break;
    }
  }
  // The text may end inside a ring, with no later row to finish it.
  end_ring();
  return out;
}

// ---- the page ---------------------------------------------------------------------------------

double metres_between(const GeoPoint& a, const GeoPoint& b) {
  const double dy = (a.lat - b.lat) * kMetresPerDegreeLat;
  // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it spans half as
  // many metres as a degree of latitude. This flat approximation suits distances on the scale of
  // an airport.
  const double dx = (a.lon - b.lon) * kMetresPerDegreeLat * std::cos(a.lat * kDegToRad);
  return std::hypot(dx, dy);
}

/// The reference point: the airport's own, else the middle of its runway ends.
std::optional<GeoPoint> reference_of(const DiagramInput& in) {
  if (in.airport.lat && in.airport.lon) return GeoPoint{*in.airport.lat, *in.airport.lon};
  if (in.runways.empty()) return std::nullopt;
  GeoPoint sum;
  // Each runway end counts equally, water runways included. The list is not empty here, so the
  // division below has a divisor of at least 1.
  for (const auto& r : in.runways) sum.lat += r.lat, sum.lon += r.lon;
  const auto n = static_cast<double>(in.runways.size());
  return GeoPoint{sum.lat / n, sum.lon / n};
}

// Fits everything near the airport into the frame's drawing area. Drawing and diagram_georeference
// both come through here, so equal input and page size give equal coordinates. Throws
// std::invalid_argument when there is neither an airport position nor a runway end to start from.
Georeference georeference_of(const DiagramInput& in, const DiagramLayout& layout, double width,
                             double height) {
  const auto ref = reference_of(in);
  if (!ref) throw std::invalid_argument("the airport has no position and no runways to draw");
  // Starts as a single point at the reference, so the reference is always inside the box and an
  // empty layout still gives a box to fit.
  GeoBox box{ref->lat, ref->lon, ref->lat, ref->lon};
  const auto add = [&](const GeoPoint& p) {
    // A stray point far from the airport would shrink the whole drawing to a speck. It is kept out
    // of the fit only; the drawing steps still see it.
    if (metres_between(*ref, p) > kMaxExtentMetres) return;
    box.min_lat = std::min(box.min_lat, p.lat), box.max_lat = std::max(box.max_lat, p.lat);
    box.min_lon = std::min(box.min_lon, p.lon), box.max_lon = std::max(box.max_lon, p.lon);
  };
  for (const auto& r : in.runways) add({r.lat, r.lon});
  for (const auto& pavement : layout.pavements)
    for (const auto& ring : pavement)
      for (const auto& n : ring) add(n.p);
  for (const auto& [id, p] : layout.taxi_nodes) add(p);
  for (const auto& s : layout.stands) add(s.p);
  for (const auto& l : layout.landmarks) add(l.p);
  const auto f = page::frame_of(width, height);
  // Painted lines and signs did not widen the box above, so one that lies outside the rest may
  // fall beyond the fitted area.
  return Georeference::fit(box, ref->lat, f.fit, width, height);
}

// ---- drawing helpers -------------------------------------------------------------------------

void label_box(cairo_t* cr, const Box& b, const Colour& fill, double line_width) {
  cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  set_colour(cr, fill);
  // Keeps the rectangle as the current path, so the stroke below outlines the same shape; a plain
  // fill would clear it.
  cairo_fill_preserve(cr);
  set_colour(cr, kInk);
  cairo_set_line_width(cr, line_width);
  cairo_stroke(cr);
}

// ---- the chart's parts ------------------------------------------------------------------------

void draw_pavement(cairo_t* cr, const Georeference& geo, const DiagramLayout& layout, double unit) {
  const auto page = [&](const GeoPoint& p) { return geo.to_page(p.lat, p.lon); };
  cairo_save(cr);
  // With the even-odd rule a ring inside another cuts a hole whichever way its nodes run, so the
  // reader need not check their direction.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_width(cr, 0.4 * unit);
  for (const auto& pavement : layout.pavements) {
    for (const auto& ring : pavement) {
      const PagePoint first = page(ring.front().p);
      cairo_move_to(cr, first.x, first.y);
      // Each step draws the side from node i to the next, and the remainder brings the last node
      // back to the first, so a ring needs no repeated node to close.
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % ring.size()];
        const PagePoint pa = page(a.p), pb = page(b.p);
        if (!a.control && !b.control) {
          cairo_line_to(cr, pb.x, pb.y);
          continue;
        }
        // A node's control point leads out of it; the mirror of the next node's leads in.
        const std::optional<PagePoint> out =
            a.control ? std::optional(page(*a.control)) : std::nullopt;
        // If the next node is at x = 10 with its control point at x = 12, the handle leading in is
        // at 2 * 10 - 12 = 8, the same distance on the other side. That makes the outline pass
        // smoothly through the node.
        const std::optional<PagePoint> in =
            b.control ? std::optional(
                            PagePoint{2 * pb.x - page(*b.control).x, 2 * pb.y - page(*b.control).y})
                      : std::nullopt;
        PagePoint c1, c2;
        if (out && in) {
          c1 = *out, c2 = *in;
        } else {
          // One control point: a quadratic curve, raised to a cubic.
          const PagePoint q = out ? *out : *in;
          // Each cubic handle lies two thirds of the way from its own end to the single control
          // point. With ends at x = 0 and 6 and the control point at x = 3, the handles fall at 2
          // and 4.
          c1 = {pa.x + 2.0 / 3 * (q.x - pa.x), pa.y + 2.0 / 3 * (q.y - pa.y)};
          c2 = {pb.x + 2.0 / 3 * (q.x - pb.x), pb.y + 2.0 / 3 * (q.y - pb.y)};
        }
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, pb.x, pb.y);
      }
      cairo_close_path(cr);
    }
    // Painted pavement by pavement. In one common path, the even-odd rule would cut a hole
    // wherever two pavements overlap.
    set_colour(cr, kPavement);
    cairo_fill_preserve(cr);
    set_colour(cr, kPavementEdge);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// Each of these four tests accepts a code together with the one 50 above it. No code passes two of
// them, so a stretch is drawn in one style at most.
bool is_centre_line(int type) {
  return type == 1 || type == 7 || type == 51 || type == 57;
}
bool is_runway_hold(int type) {
  return type == 4 || type == 54;
}
bool is_ils_hold(int type) {
  return type == 6 || type == 56;
}
bool is_other_hold(int type) {
  return type == 5 || type == 55;
}

/// The painted lines a pilot taxis by: the taxi centre lines (thin, in the taxi line colour)
/// and the hold lines (red; the runway holding positions boldest, the ILS ones dashed).
void draw_markings(cairo_t* cr, const Georeference& geo, const DiagramLayout& layout, double unit,
                   bool holds) {
  // Collects the stretches whose type passes `wanted` into one path and strokes them together. The
  // type is read from the node a stretch starts at, and curves are drawn straight from node to
  // node.
  const auto stroke_where = [&](bool (*wanted)(int), const Colour& c, double width,
                                std::initializer_list<double> dash) {
    cairo_save(cr);
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    const std::vector<double> pattern(dash);
    // An empty pattern means a solid line. The surrounding save and restore keep the dash from
    // reaching later strokes.
    cairo_set_dash(cr, pattern.data(), static_cast<int>(pattern.size()), 0);
    for (const auto& line : layout.markings)
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (!wanted(line[i].line_type)) continue;
        const PagePoint a = geo.to_page(line[i].p.lat, line[i].p.lon);
        const PagePoint b = geo.to_page(line[i + 1].p.lat, line[i + 1].p.lon);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
      }
    cairo_stroke(cr);
    cairo_restore(cr);
  };
  // Called twice by draw_diagram: first for the centre lines, then, once the taxi routes are
  // drawn, for the hold lines, which would otherwise disappear under them.
  if (!holds) {
    stroke_where(is_centre_line, kTaxiLine, 0.6 * unit, {});
    return;
  }
  // From thinnest to boldest, so that where hold lines meet, the runway one ends up on top.
  stroke_where(is_other_hold, kHoldLine, 0.9 * unit, {});
  stroke_where(is_ils_hold, kHoldLine, 1.2 * unit, {1.2 * unit, 0.8 * unit});
  stroke_where(is_runway_hold, kHoldLine, 1.6 * unit, {});
}

void draw_taxiways(cairo_t* cr, const Georeference& geo, const DiagramLayout& layout, double unit) {
  const auto node = [&](long id) -> std::optional<PagePoint> {
    const auto it = layout.taxi_nodes.find(id);
    if (it == layout.taxi_nodes.end()) return std::nullopt;
    return geo.to_page(it->second.lat, it->second.lon);
  };
  cairo_save(cr);
  set_colour(cr, kTaxiLine);
  cairo_set_line_width(cr, 0.9 * unit);
  // Edges are separate segments, not one joined line; round ends fill the notch where two of them
  // meet at an angle.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const auto& e : layout.taxi_edges) {
    const auto a = node(e.from), b = node(e.to);
    // An edge naming an unknown node has no place on the page. The others are still drawn.
    if (!a || !b) continue;
    cairo_move_to(cr, a->x, a->y);
    cairo_line_to(cr, b->x, b->y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

/// Whether a taxiway name has something to read (some data names edges "*" or "-").
bool readable_name(const std::string& name) {
  // "A1" passes and "*" does not. Bytes from 0x80 up belong to non-ASCII UTF-8 letters and count
  // as readable; taking them as unsigned char also keeps std::isalnum within the range it is
  // defined for.
  return std::any_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c >= 0x80; });
}

// False for an empty list, so the first label of a name is not held back by this test. A point
// exactly `reach` away does not count as near.
bool near_any(const std::vector<PagePoint>& points, PagePoint p, double reach) {
  return std::any_of(points.begin(), points.end(),
                     [&](const PagePoint& q) { return std::hypot(q.x - p.x, q.y - p.y) < reach; });
}

// Works in two rounds that share `placed`: names from the taxi routes first, then location signs
// where no label of the same name stands near. LabelSpace has the last word in both, so a name may
// be left out where the page is crowded.
void draw_taxiway_names(cairo_t* cr, const Georeference& geo, const DiagramLayout& layout,
                        LabelSpace& labels, double unit) {
  const auto node = [&](long id) -> std::optional<PagePoint> {
    const auto it = layout.taxi_nodes.find(id);
    if (it == layout.taxi_nodes.end()) return std::nullopt;
    return geo.to_page(it->second.lat, it->second.lon);
  };
  // Labels already placed, by name.
  std::map<std::string, std::vector<PagePoint>> placed;
  // One label for each connected stretch of a name, at the middle of its longest edge.
  std::map<std::string, std::vector<const TaxiEdge*>> by_name;
  for (const auto& e : layout.taxi_edges)
    if (readable_name(e.name)) by_name[e.name].push_back(&e);
  for (const auto& [name, edges] : by_name) {
    // Groups nodes joined by edges of this name. After edges 1-2 and 2-3, node 1 points to 2 and 2
    // to 3, so all three have root 3; an edge 7-8 has root 8 and forms a stretch of its own.
    std::map<long, long> parent;
    const auto root = [&](long n) {
      while (parent.contains(n) && parent[n] != n) n = parent[n];
      return n;
    };
    for (const auto* e : edges) {
      if (!parent.contains(e->from)) parent[e->from] = e->from;
      if (!parent.contains(e->to)) parent[e->to] = e->to;
      parent[root(e->from)] = root(e->to);
    }
    // By stretch: the middles of its edges, longest first, tried in turn.
    std::map<long, std::vector<std::pair<double, PagePoint>>> spots;
    // Needs its own loop: a root may still change while edges are being joined, and spots filed
    // under an outdated root would split one stretch in two.
    for (const auto* e : edges) {
      const auto a = node(e->from), b = node(e->to);
      if (!a || !b) continue;
      spots[root(e->from)].push_back(
          {std::hypot(b->x - a->x, b->y - a->y), {(a->x + b->x) / 2, (a->y + b->y) / 2}});
    }
    const Text t(cr, name, 6.5 * unit, true);
    // Shared by all stretches of the name, so the distance test below also sees the labels on its
    // other stretches.
    auto& at_name = placed[name];
    for (auto& [stretch, candidates] : spots) {
      std::sort(candidates.begin(), candidates.end(),
                [](const auto& x, const auto& y) { return x.first > y.first; });
      // The longest free edge first, then again wherever the stretch runs on far from the
      // labels it has, so a long taxiway is named along its length.
      bool first = true;
      for (const auto& [length, at] : candidates) {
        // Until the stretch has a label, distance is ignored, so two separate stretches of one
        // name can each be labelled even when close together. After that, a spot needs 110 units
        // of clearance from every label of the name.
        if (!first && near_any(at_name, at, kTaxiNameRepeat * unit)) continue;
        const Box b = t.centred_box(at.x, at.y, 1.0 * unit);
        // `first` stays true when the place is refused, so the next longest edge is tried under
        // the same easy terms.
        if (!labels.take(b)) continue;
        label_box(cr, b, kTaxiLabel, 0.4 * unit);
        t.draw_centred(at.x, at.y, kInk);
        at_name.push_back(at);
        first = false;
      }
    }
  }
  // Location signs name the taxiway they stand beside: where the taxi routes name none
  // nearby (many layouts have painted lines and signs but no named routes).
  for (const auto& sign : layout.signs) {
    if (!readable_name(sign.name)) continue;
    const PagePoint at = geo.to_page(sign.p.lat, sign.p.lon);
    // Holds the route labels of this name, if there are any, and then the sign labels as they are
    // added. Several signs along one taxiway therefore thin themselves out too.
    auto& at_name = placed[sign.name];
    if (near_any(at_name, at, kTaxiNameRepeat * unit)) continue;
    const Text t(cr, sign.name, 6.5 * unit, true);
    const Box b = t.centred_box(at.x, at.y, 1.0 * unit);
    if (!labels.take(b)) continue;
    label_box(cr, b, kTaxiLabel, 0.4 * unit);
    t.draw_centred(at.x, at.y, kInk);
    at_name.push_back(at);
  }
}

/// A runway as a strip on the page; `pair` is the index of its first end.
struct RunwayStrip {
  // Compared with the index of the runway being labelled, so that a runway does not block its own
  // length label.
  std::size_t pair;
  PagePoint a, b;
  double half;
};

// Projects p onto the line and limits the foot to the segment. From (0,0) to (10,0), the point
// (3,4) gives k = 0.3 and distance 4, while (-3,4) is held at k = 0 and gives 5. A segment without
// length counts as its point a.
double point_segment_distance(PagePoint p, PagePoint a, PagePoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double k =
      length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + k * dx), p.y - (a.y + k * dy));
}

/// The distance between two segments (0 when they cross).
double segment_distance(PagePoint a, PagePoint b, PagePoint c, PagePoint d) {
  const auto side = [](PagePoint o, PagePoint p, PagePoint q) {
    // The sign tells on which side of the line from o to p the point q lies. Two segments cross
    // when each has its ends on opposite sides of the other.
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  if (((side(c, d, a) > 0) != (side(c, d, b) > 0)) && ((side(a, b, c) > 0) != (side(a, b, d) > 0)))
    return 0;
  // When segments do not cross, the shortest gap touches an end of at least one of them, so the
  // four end distances cover every case.
  return std::min({point_segment_distance(a, c, d), point_segment_distance(b, c, d),
                   point_segment_distance(c, a, b), point_segment_distance(d, a, b)});
}

// Draws each pair of ends that name each other as opposites. An end without such a partner has no
// known extent and is left out, as are water runways. Runways come before all other labels, so
// their strips and designators are already claimed when names look for room.
void draw_runways(cairo_t* cr, const Georeference& geo, const DiagramInput& in, LabelSpace& labels,
                  double unit) {
  const double upm = geo.units_per_metre();
  // Every runway's strip first, so a length label can keep off runways drawn after it.
  std::vector<RunwayStrip> strips;
  {
    std::vector<bool> seen(in.runways.size(), false);
    for (std::size_t i = 0; i < in.runways.size(); ++i) {
      if (seen[i] || in.runways[i].water) continue;
      for (std::size_t j = i + 1; j < in.runways.size(); ++j) {
        if (seen[j] || in.runways[j].ident != in.runways[i].opposite_ident ||
            in.runways[j].opposite_ident != in.runways[i].ident)
          continue;
        seen[i] = seen[j] = true;
        const auto& r = in.runways[i];
        const double width_m =
            r.width_ft.value_or(in.runways[j].width_ft.value_or(kDefaultRunwayWidthFt)) *
            kFeetToMetres;
        // The half width has a floor so that a runway stays visible at small scales. At 0.05 units
        // per metre a 100 ft runway is 30.48 m wide and would get 0.76 units a side; with unit 1
        // it is raised to 1.5.
        strips.push_back({i, geo.to_page(r.lat, r.lon),
                          geo.to_page(in.runways[j].lat, in.runways[j].lon),
                          std::max(width_m * upm / 2, 1.5 * unit)});
        break;
      }
    }
  }
  // Pairs the ends again in the same order as above, so `i` here equals the `pair` of the matching
  // strip. The two searches and the two half widths have to stay alike, or length labels would be
  // checked against strips that differ from what is drawn.
  std::vector<bool> done(in.runways.size(), false);
  for (std::size_t i = 0; i < in.runways.size(); ++i) {
    if (done[i] || in.runways[i].water) continue;
    const auto& r1 = in.runways[i];
    std::size_t j = i + 1;
    while (j < in.runways.size() && (done[j] || in.runways[j].ident != r1.opposite_ident ||
                                     in.runways[j].opposite_ident != r1.ident))
      ++j;
    if (j == in.runways.size()) continue;
    done[i] = done[j] = true;
    const auto& r2 = in.runways[j];
    const PagePoint e1 = geo.to_page(r1.lat, r1.lon), e2 = geo.to_page(r2.lat, r2.lon);
    const double length = std::hypot(e2.x - e1.x, e2.y - e1.y);
    // Both ends at one page point give no direction, and the division below would be by zero.
    if (length <= 0) continue;
    // u points from the first end to the second and n across the runway, both one unit long, so
    // the amounts passed to offset with them are page distances.
    const PagePoint u{(e2.x - e1.x) / length, (e2.y - e1.y) / length};
    const PagePoint n{-u.y, u.x};
    const double width_m =
        r1.width_ft.value_or(r2.width_ft.value_or(kDefaultRunwayWidthFt)) * kFeetToMetres;
    const double half = std::max(width_m * upm / 2, 1.5 * unit);

    const auto quad = [&](PagePoint a, PagePoint b, const Colour& c) {
      const PagePoint p[] = {offset(a, n, half), offset(b, n, half), offset(b, n, -half),
                             offset(a, n, -half)};
      cairo_move_to(cr, p[0].x, p[0].y);
      for (int k = 1; k < 4; ++k) cairo_line_to(cr, p[k].x, p[k].y);
      cairo_close_path(cr);
      set_colour(cr, c);
      cairo_fill(cr);
    };
    quad(e1, e2, kRunway);
    // Makes later names keep off the runway surface.
    labels.reserve_strip(e1, e2, half);

    // Thresholds: a bar across the runway, moved in by a displaced threshold, whose
    // displaced stretch is drawn lighter.
    const double d1 =
        std::clamp(r1.displaced_threshold_ft.value_or(0) * kFeetToMetres * upm, 0.0, length / 2);
    // Each displacement stops at half the drawn length, so the two thresholds can meet in the
    // middle but not pass each other.
    const double d2 =
        std::clamp(r2.displaced_threshold_ft.value_or(0) * kFeetToMetres * upm, 0.0, length / 2);
    // Both offsets use u, so the second one is negative to move inward from e2. Without a
    // displacement the bar sits on the runway end itself.
    const PagePoint t1 = offset(e1, u, d1), t2 = offset(e2, u, -d2);
    if (d1 > 0) quad(e1, t1, kDisplaced);
    if (d2 > 0) quad(t2, e2, kDisplaced);
    cairo_set_line_width(cr, 2.0 * unit);
    set_colour(cr, kThreshold);
    for (const PagePoint& t : {t1, t2}) {
      const PagePoint a = offset(t, n, half), b = offset(t, n, -half);
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, b.x, b.y);
    }
    cairo_stroke(cr);

    // The centre line, clear of the threshold bars.
    const double gap = 5 * unit;
    // The line gives up one gap at each end, so with less than 20 units between the thresholds too
    // little would be left to show a dash pattern.
    if (std::hypot(t2.x - t1.x, t2.y - t1.y) > 4 * gap) {
      const PagePoint a = offset(t1, u, gap), b = offset(t2, u, -gap);
      const double dash[] = {3 * unit, 2.5 * unit};
      cairo_save(cr);
      cairo_set_dash(cr, dash, 2, 0);
      cairo_set_line_width(cr, std::min(0.6 * unit, half / 2));
      cairo_move_to(cr, a.x, a.y);
      cairo_line_to(cr, b.x, b.y);
      cairo_stroke(cr);
      cairo_restore(cr);
    }

    // Length and width beside the runway, along it and upright.
    if (const auto length_ft = r1.length_ft ? r1.length_ft : r2.length_ft) {
      char text[48];
      // A width the data does not give is drawn at a default but never printed.
      const auto width_ft = r1.width_ft ? r1.width_ft : r2.width_ft;
      if (width_ft)
        std::snprintf(text, sizeof text, "%ld \u00d7 %ld ft", std::lround(*length_ft),
                      std::lround(*width_ft));
      else
        std::snprintf(text, sizeof text, "%ld ft", std::lround(*length_ft));
      const Text t(cr, text, 5.5 * unit, false);
      // Text that would take up half the drawn runway or more is left out rather than shrunk.
      if (t.width() < 0.5 * length) {
        double angle = std::atan2(u.y, u.x);
        // Turns the text by half a circle when it would stand on its head. A runway drawn from
        // right to left has an angle of pi, which becomes 0, so its label still reads from left to
        // right.
        if (angle > std::numbers::pi / 2) angle -= std::numbers::pi;
        if (angle < -std::numbers::pi / 2) angle += std::numbers::pi;
        // The side away from the page's top-left, where the normal turned with the text points.
        const PagePoint side{-std::sin(angle), std::cos(angle)};
        const PagePoint along{std::cos(angle), std::sin(angle)};
        // The middle, else the first place along the runway clear of every other runway.
        std::optional<PagePoint> place;
        for (const double k : {0.5, 0.35, 0.65, 0.25, 0.75}) {
          // Beside the runway by its half width, a small margin and half the text height, so the
          // near edge of the text clears the pavement edge by 1.5 units.
          const PagePoint c =
              offset(offset(e1, u, k * length), side, half + 1.5 * unit + t.height() / 2);
          // The text is tested as its middle line from a to b, and half its height is added to the
          // other runway's half width in the comparison below.
          const PagePoint a = offset(c, along, -t.width() / 2), b = offset(c, along, t.width() / 2);
          const bool clear = std::none_of(strips.begin(), strips.end(), [&](const RunwayStrip& o) {
            return o.pair != i && segment_distance(a, b, o.a, o.b) < o.half + t.height() / 2;
          });
          if (clear) {
            place = c;
            break;
          }
        }
        // With none of the five places clear, the runway goes without a length label.
        if (place) t.draw_turned(place->x, place->y, angle, kInk);
      }
    }

    // Designators beyond each end, horizontal so they read on a north-up page, with the
    // magnetic heading of the runway flown from that end under each.
    for (const auto& [end, away, r] :
         {std::tuple{e1, PagePoint{-u.x, -u.y}, &r1}, std::tuple{e2, u, &r2}}) {
      const Text t(cr, runway_designator(r->ident), 8.5 * unit, true);
      std::optional<Text> heading;
      if (r->magnetic_bearing) {
        char text[16];
        // Rounds to a whole degree from 001 to 360, since north is written 360 and not 000: 0
        // gives (0 + 359) % 360 + 1 = 360, 90 gives 090 and 361 gives 001.
        std::snprintf(text, sizeof text, "%03ld\u00b0",
                      (std::lround(*r->magnetic_bearing) + 359) % 360 + 1);
        heading.emplace(cr, text, 5.5 * unit, false);
      }
      const double w = std::max(t.width(), heading ? heading->width() : 0.0);
      const double h = t.height() + (heading ? heading->height() : 0.0);
      // Half the block's size as seen in the direction it moves: w / 2 for an east-west runway, h
      // / 2 for a north-south one and a mix between. The block so stays off the runway end at any
      // bearing.
      const double reach = 3 * unit + std::abs(away.x) * w / 2 + std::abs(away.y) * h / 2;
      const PagePoint at = offset(end, away, reach);
      // Claimed with reserve and not asked for with take: designators are drawn whatever is near,
      // and other labels have to give way.
      labels.reserve({at.x - w / 2 - 0.5 * unit, at.y - h / 2 - 0.5 * unit,
                      at.x + w / 2 + 0.5 * unit, at.y + h / 2 + 0.5 * unit});
      // The designator fills the top of the block and the heading the bottom. Without a heading h
      // is the designator's own height, and it sits in the centre.
      t.draw_centred(at.x, at.y - h / 2 + t.height() / 2, kInk);
      if (heading) heading->draw_centred(at.x, at.y + h / 2 - heading->height() / 2, kInk);
    }
  }
}

void draw_stands(cairo_t* cr, const Georeference& geo, const DiagramLayout& layout,
                 LabelSpace& labels, double unit) {
  for (const auto& s : layout.stands) {
    const PagePoint p = geo.to_page(s.p.lat, s.p.lon);
    cairo_arc(cr, p.x, p.y, 1.1 * unit, 0, 2 * std::numbers::pi);
    set_colour(cr, kStand);
    cairo_fill(cr);
    // Names keep off every mark, not only those drawn before them.
    labels.reserve({p.x - 1.1 * unit, p.y - 1.1 * unit, p.x + 1.1 * unit, p.y + 1.1 * unit});
  }
  // A second pass, because every mark has to be claimed before the first name looks for a place.
  for (const auto& s : layout.stands) {
    if (s.name.empty()) continue;
    const PagePoint p = geo.to_page(s.p.lat, s.p.lon);
    const Text t(cr, s.name, 4.8 * unit, false);
    // The first free side of the mark.
    for (const PagePoint& d :
         {PagePoint{1, 0}, PagePoint{-1, 0}, PagePoint{0, -1}, PagePoint{0, 1}}) {
      // Tries right, left, above and below in turn. The distance includes half the text's own
      // size, so a long name starts as close to the mark as a short one.
      const PagePoint c{p.x + d.x * (t.width() / 2 + 2 * unit),
                        p.y + d.y * (t.height() / 2 + 1.5 * unit)};
      // When all four sides are refused, the stand keeps its mark and goes without a name.
      if (!labels.take(t.centred_box(c.x, c.y, 0.2 * unit))) continue;
      t.draw_centred(c.x, c.y, kStand);
      break;
    }
  }
}

/// Whether a pavement's name is one a pilot looks for (an apron, a ramp, a terminal or
/// cargo area), not a drawing's working name ("new taxiway 3", "outline").
bool apron_name(const std::string& name) {
  std::string lower;
  for (const char c : name)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  // Tested before the accepted words, so "Terminal parking lot" is refused although it contains
  // "terminal". All of these match anywhere in the name, not just as whole words.
  if (lower.find("path") != std::string::npos || lower.find("lot") != std::string::npos)
    return false;
  for (const char* word : {"apron", "ramp", "terminal", "cargo"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

/// The names of the aprons, in the middle of each, once for each name in a neighbourhood.
void draw_apron_names(cairo_t* cr, const Georeference& geo, const DiagramLayout& layout,
                      LabelSpace& labels, double unit) {
  // The stand marks are drawn later but come first: a name never covers one.
  for (const auto& s : layout.stands) {
    const PagePoint p = geo.to_page(s.p.lat, s.p.lon);
    labels.reserve({p.x - 1.1 * unit, p.y - 1.1 * unit, p.x + 1.1 * unit, p.y + 1.1 * unit});
  }
  std::map<std::string, std::vector<PagePoint>> placed;
  for (std::size_t i = 0; i < layout.pavements.size() && i < layout.pavement_names.size(); ++i) {
    const std::string& name = layout.pavement_names[i];
    // The test for an empty pavement also guards the front() below: a pavement whose rings were
    // all too short has none.
    if (layout.pavements[i].empty() || !apron_name(name)) continue;
    std::string upper;
    for (const char c : name)
      upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    // Starts inside out, so the first node sets all four sides.
    Box extent{1e18, 1e18, -1e18, -1e18};
    PagePoint sum{0, 0};
    const auto& outer = layout.pavements[i].front();
    for (const auto& node : outer) {
      const PagePoint p = geo.to_page(node.p.lat, node.p.lon);
      extent = {std::min(extent.x0, p.x), std::min(extent.y0, p.y), std::max(extent.x1, p.x),
                std::max(extent.y1, p.y)};
      sum.x += p.x, sum.y += p.y;
    }
    // The average of the outer ring's nodes, not the middle of its extent, so it leans towards the
    // side with more nodes.
    const PagePoint at{sum.x / static_cast<double>(outer.size()),
                       sum.y / static_cast<double>(outer.size())};
    const Text t(cr, upper, 5.5 * unit, true);
    // The name has to fit the apron's extent both ways; otherwise it would seem to label its
    // neighbours too.
    if (t.width() > extent.x1 - extent.x0 || t.height() > extent.y1 - extent.y0) continue;
    // Keyed by the upper-case text, so "Ramp" and "RAMP" count as one name when repeats are
    // thinned out.
    auto& at_name = placed[upper];
    if (near_any(at_name, at, kTaxiNameRepeat * unit)) continue;
    if (!labels.take(t.centred_box(at.x, at.y, 0.5 * unit))) continue;
    t.draw_centred(at.x, at.y, kApronLabel);
    at_name.push_back(at);
  }
}

void draw_landmarks(cairo_t* cr, const Georeference& geo, const DiagramLayout& layout,
                    LabelSpace& labels, double unit) {
  for (const auto& l : layout.landmarks) {
    const PagePoint p = geo.to_page(l.p.lat, l.p.lon);
    const double s = kLandmarkSize * unit;
    if (l.label == "TWR") {
      cairo_rectangle(cr, p.x - s, p.y - s, 2 * s, 2 * s);
    } else if (l.label == "BCN") {
      // A star of eight points.
      for (int k = 0; k < 16; ++k) {
        const double a = k * std::numbers::pi / 8;
        // Even corners lie far out and odd ones close in, 22.5 degrees apart. Corner 0 points
        // straight up, because y grows downward on the page and the cosine is subtracted.
        const double radius = k % 2 == 0 ? s * 1.2 : s * 0.5;
        const double x = p.x + radius * std::sin(a), y = p.y - radius * std::cos(a);
        k == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
      }
      cairo_close_path(cr);
    } else {
      // A wind cone.
      cairo_move_to(cr, p.x - s, p.y - s);
      cairo_line_to(cr, p.x + s, p.y - 0.5 * s);
      cairo_line_to(cr, p.x + s, p.y + 0.5 * s);
      cairo_line_to(cr, p.x - s, p.y + s);
      cairo_close_path(cr);
    }
    set_colour(cr, kWarning);
    cairo_fill_preserve(cr);
    set_colour(cr, kInk);
    cairo_set_line_width(cr, 0.4 * unit);
    cairo_stroke(cr);
    // The factor 1.2 matches the star's outer points, the farthest that any of the three symbols
    // reaches along either axis.
    labels.reserve({p.x - s * 1.2, p.y - s * 1.2, p.x + s * 1.2, p.y + s * 1.2});
  }
  // Labels after every symbol, so none covers a later symbol.
  for (const auto& l : layout.landmarks) {
    const PagePoint p = geo.to_page(l.p.lat, l.p.lon);
    const double s = kLandmarkSize * unit;
    const Text t(cr, l.label, 5.5 * unit, true);
    // Below the symbol, else the first free side.
    for (const PagePoint& d :
         {PagePoint{0, 1}, PagePoint{0, -1}, PagePoint{1, 0}, PagePoint{-1, 0}}) {
      // 1.5 times the symbol size clears the claimed area of 1.2 around it, which would otherwise
      // collide with the symbol's own label.
      const PagePoint c{p.x + d.x * (s * 1.5 + t.width() / 2),
                        p.y + d.y * (s * 1.5 + t.height() / 2)};
      if (!labels.take(t.centred_box(c.x, c.y, 0.3 * unit))) continue;
      t.draw_centred(c.x, c.y, kInk);
      break;
    }
  }
}

/// The frequency box's rows: one per service in the order a pilot calls them, the
/// frequencies in MHz with three decimals; approach and departure share a row when they
/// share their frequencies.
page::ListBox frequency_box(const std::vector<navdata::StoredFrequency>& frequencies) {
  struct Service {
    const char* type;
    const char* label;
  };
  // The order here is the order of the rows. "CLD" and "DEL" carry the same label, so their
  // frequencies gather in one row.
  constexpr Service kOrder[] = {{"ATIS", "ATIS"}, {"CLD", "CLD/DEL"}, {"DEL", "CLD/DEL"},
                                {"GND", "GND"},   {"TWR", "TWR"},     {"APP", "APP"},
                                {"DEP", "DEP"},   {"CTAF", "CTAF"},   {"UNIC", "UNICOM"}};
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  const auto add = [&](const std::string& label, double mhz) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", mhz);
    auto it =
        std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == label; });
    if (it == rows.end()) it = rows.insert(rows.end(), {label, {}});
    // Compares the printed text and not the number, so two values that round to the same three
    // decimals appear once in a row.
    if (std::find(it->second.begin(), it->second.end(), text) == it->second.end())
      it->second.emplace_back(text);
  };
  for (const auto& service : kOrder)
    for (const auto& f : frequencies)
      if (f.type == service.type && f.mhz > 0) add(service.label, f.mhz);
  // Types outside kOrder follow the known ones, in the order they arrive and labelled with the
  // type itself. An empty type or a frequency that is not above zero is left out.
  for (const auto& f : frequencies) {
    const bool known = std::any_of(std::begin(kOrder), std::end(kOrder),
                                   [&](const Service& s) { return f.type == s.type; });
    if (!known && !f.type.empty() && f.mhz > 0) add(f.type, f.mhz);
  }
  const auto find = [&](const char* label) {
    return std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == label; });
  };
  // The rows are merged only when both lists hold the same values in the same order; a single
  // differing frequency keeps them apart.
  if (const auto app = find("APP"), dep = find("DEP");
      app != rows.end() && dep != rows.end() && app->second == dep->second) {
    app->first = "APP/DEP";
    rows.erase(dep);
  }
  page::ListBox box{"FREQUENCIES (MHz)", {}};
  for (auto& [label, values] : rows) {
    std::string joined;
    for (const auto& v : values) joined += (joined.empty() ? "" : "  ") + v;
    box.rows.emplace_back(label, joined);
  }
  return box;
}

/// How much of a box the drawing already covers, by the layout and runway points inside it.
std::size_t crowding(const Georeference& geo, const DiagramInput& in, const DiagramLayout& layout,
                     const Box& b) {
  // Counts points, not covered area, with the box's edges included. A large apron with few corners
  // weighs little, and painted lines, signs and landmarks are not counted.
  std::size_t n = 0;
  const auto count = [&](const GeoPoint& g) {
    const PagePoint p = geo.to_page(g.lat, g.lon);
    if (p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1) ++n;
  };
  for (const auto& r : in.runways) count({r.lat, r.lon});
  for (const auto& pavement : layout.pavements)
    for (const auto& ring : pavement)
      for (const auto& node : ring) count(node.p);
  for (const auto& [id, p] : layout.taxi_nodes) count(p);
  for (const auto& s : layout.stands) count(s.p);
  return n;
}

/// The frequency box in whichever free corner of the map the airport leaves emptiest.
void draw_frequencies(cairo_t* cr, const Georeference& geo, const DiagramInput& in,
                      const DiagramLayout& layout, const PageFrame& f, LabelSpace& labels) {
  const page::ListBox box = frequency_box(in.frequencies);
  if (box.rows.empty()) return;
  // The size depends on the measured text, so it has to be known before the right and bottom
  // corners can be placed.
  const auto [w, h] = page::list_box_size(cr, box, f.unit);
  const double m = 4 * f.unit;
  const double left = f.map.x + m, right = f.map.x + f.map.width - m - w;
  // Below the longitude labels on top; above the scale bar at the bottom left.
  const double top = f.map.y + 12 * f.unit, bottom = f.map.y + f.map.height - m - h;
  const double above_scale = f.map.y + f.map.height - 32 * f.unit - h;
  const Box corners[] = {{left, top, left + w, top + h},
                         {right, bottom, right + w, bottom + h},
                         {left, above_scale, left + w, above_scale + h},
                         {right, top + 40 * f.unit, right + w, top + 40 * f.unit + h}};
  const Box* best = &corners[0];
  std::size_t least = crowding(geo, in, layout, corners[0]);
  for (const auto& c : corners) {
    const std::size_t n = crowding(geo, in, layout, c);
    // Only a strictly smaller count replaces the choice, so on a tie the earlier corner wins: top
    // left, bottom right, bottom left, then top right.
    if (n < least) least = n, best = &c;
  }
  draw_list_box(cr, box, best->x0, best->y0, f.unit);
  // Runs after the runways and before every name, so names avoid the box. The box itself is placed
  // by the point count alone and does not ask LabelSpace.
  labels.reserve(*best);
}

// Draws the whole page for either output format. Within the map the order runs from the ground up:
// pavement, taxi lines, hold lines, runways, then symbols and text.
void draw_diagram(cairo_t* cr, const DiagramInput& in, double width, double height) {
  const DiagramLayout layout = read_layout(in.layout.text);
  const Georeference geo = georeference_of(in, layout, width, height);
  const PageFrame f = page::frame_of(width, height);

  page::draw_background(cr, f);
  page::draw_grid(cr, geo, f);
  cairo_save(cr);
  cairo_rectangle(cr, f.map.x, f.map.y, f.map.width, f.map.height);
  // Cuts off whatever runs past the map frame, such as stray points that were left out of the fit.
  // The restore below lifts the clip before the border, scale bar, north arrow and title block are
  // drawn.
  cairo_clip(cr);
  LabelSpace labels(f.map);
  draw_pavement(cr, geo, layout, f.unit);
  draw_markings(cr, geo, layout, f.unit, false);
  draw_taxiways(cr, geo, layout, f.unit);
  draw_markings(cr, geo, layout, f.unit, true);
  draw_runways(cr, geo, in, labels, f.unit);
  // Must come before the names: what it reserves is what keeps them out of the frequency box.
  draw_frequencies(cr, geo, in, layout, f, labels);
  draw_taxiway_names(cr, geo, layout, labels, f.unit);
  // Comes before the stands are drawn, so apron names get first choice of the free space and stand
  // names fit in around them.
  draw_apron_names(cr, geo, layout, labels, f.unit);
  draw_landmarks(cr, geo, layout, labels, f.unit);
  draw_stands(cr, geo, layout, labels, f.unit);
  cairo_restore(cr);

  page::draw_map_border(cr, f);
  page::draw_scale_bar(cr, geo, f, page::ScaleUnits::metres_and_feet);
  // The first runway end that has a declination speaks for the airport. With none, the north arrow
  // is given an empty value.
  std::optional<double> declination;
  for (const auto& r : in.runways)
    if (r.declination) {
      declination = r.declination;
      break;
    }
  page::draw_north_arrow(cr, f, declination);

  const auto& a = in.airport;
  page::TitleBlock block;
  // The ICAO code goes first, with the airport's ident in its place when the code is empty; the
  // PDF's title follows the same rule.
  block.title = (a.icao_code.empty() ? a.ident : a.icao_code) + "  " + a.name;
  block.kind = "AIRPORT DIAGRAM";
  if (a.elevation_ft) block.facts = "ELEV " + std::to_string(std::lround(*a.elevation_ft)) + " ft";
  if (a.lat && a.lon) {
    if (!block.facts.empty()) block.facts += "   ";
    block.facts += "ARP " + page::format_coordinate(*a.lat, true) + " " +
                   page::format_coordinate(*a.lon, false);
  }
  block.lines.push_back(page::dataset_line(in.dataset));
  page::draw_title_block(cr, f, block);
}

}  // namespace

// Gives callers the mapping that a page of this size is drawn with, so positions can be matched to
// the finished diagram. It reads the layout text anew on each call and throws
// std::invalid_argument when the airport cannot be placed.
Georeference diagram_georeference(const DiagramInput& input, double page_width,
                                  double page_height) {
  return georeference_of(input, read_layout(input.layout.text), page_width, page_height);
}

std::string render_diagram_pdf(const DiagramInput& input) {
  const std::string ident =
      input.airport.icao_code.empty() ? input.airport.ident : input.airport.icao_code;
  // Fails before any output when the airport has nothing to draw.
  (void)diagram_georeference(input, kPdfPageWidth, kPdfPageHeight);
  return page::render_pdf(ident + " airport diagram (" + page::kNotForNavigation + ")",
                          [&](cairo_t* cr, double w, double h) { draw_diagram(cr, input, w, h); });
}

// Rendering comes first, so an airport that cannot be drawn throws before any file is touched.
void write_diagram_pdf(const DiagramInput& input, const std::filesystem::path& path) {
  const std::string bytes = render_diagram_pdf(input);
  // Written beside the target and renamed, so a failed write leaves no half file behind.
  std::filesystem::path part = path;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last bytes, and a full disk may only show at that point, so the stream
    // is tested after the close and not after the write.
    out.close();
    if (!out) {
      std::error_code ignored;
      // The overload with an error code does not throw, so a failed removal cannot take the place
      // of the write error reported below.
      std::filesystem::remove(part, ignored);
      throw std::runtime_error("cannot write " + path.string());
    }
  }
  // Reached only when all bytes were written. A failed rename throws
  // std::filesystem::filesystem_error and leaves the target as it was.
  std::filesystem::rename(part, path);
}

// Shares draw_diagram with the PDF. The fit is computed from the size handed to the callback, so
// the airport is fitted anew to each image size instead of being scaled from the PDF page.
std::string render_diagram_png(const DiagramInput& input, int width, int height) {
  return page::render_png(width, height,
                          [&](cairo_t* cr, double w, double h) { draw_diagram(cr, input, w, h); });
}

}  // namespace crewdesk::charts
