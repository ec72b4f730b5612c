#include "charts/procedure_chart.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "charts/airport_diagram.hpp"
#include "charts/chart_constraints.hpp"
#include "charts/chart_page.hpp"
#include "crewdesk/trajectory/builder.h"
#include "procedures/trajectory_input.hpp"

namespace crewdesk::charts {

namespace {

using nlohmann::json;
using page::Box;
using page::Colour;
using page::kDegToRad;
using page::kInk;
using page::kMetresPerDegreeLat;
using page::kMetresPerNm;
using page::LabelSpace;
using page::offset;
using page::PageFrame;
using page::runway_designator;
using page::set_colour;
using page::Text;

/// Width a runway is drawn at when the data has none.
constexpr double kDefaultRunwayWidthFt = 150;
/// Half the side of a fix symbol, in chart units.
constexpr double kFixSize = 4.0;
/// A leg this much longer than its chord is a turn, not a straight leg to label.
constexpr double kStraightness = 1.01;
/// Legs shorter than this on the page (chart units) get no course or distance.
constexpr double kMinLabelledLeg = 40;
/// A course without a distance is not repeated within this many chart units.
constexpr double kCourseRepeat = 160;
/// How far out (in label gaps) a fix's label is tried, nearest first.
constexpr double kLabelRings[] = {1, 2.5, 4.5, 7};

constexpr Colour kPath{0.05, 0.05, 0.05};
constexpr Colour kFix{0.0, 0.36, 0.56};
constexpr Colour kGenerated{0.85, 0.42, 0.0};
constexpr Colour kNavaid{0.55, 0.0, 0.45};
constexpr Colour kRunway{0.22, 0.22, 0.22};
constexpr Colour kCourse{0.12, 0.12, 0.12};

// ---- the procedure as flown --------------------------------------------------------------------

std::string text_of(const json& j, const char* key) {
  return procedures::leg_text(j, key).value_or(std::string());
}

/// The fix's position, when the leg has one (0/0 is the module's "none").
std::optional<GeoPoint> fix_position(const json& leg) {
  const auto lat = procedures::leg_number(leg, "waypoint_latitude");
  const auto lon = procedures::leg_number(leg, "waypoint_longitude");
  if (!lat || !lon || (*lat == 0 && *lon == 0) || std::abs(*lat) > 90 || std::abs(*lon) > 180)
    return std::nullopt;
  return GeoPoint{*lat, *lon};
}

char description_char(const json& leg, std::size_t at) {
  const std::string code = text_of(leg, "waypoint_description_code");
  return at < code.size() ? code[at] : ' ';
}

/// One drawn leg with the catalogue leg it was flown from (null when it cannot be told).
struct DrawnLeg {
  trajectory::LegTrajectory path;
  const json* leg = nullptr;
  std::size_t strips_from = 0, strips_to = 0;  ///< its strips in the label space
};

/// A transition (or a departure's own legs) flown with the trajectory module.
struct Flight {
  std::string name;
  std::vector<DrawnLeg> legs;
  const json* source = nullptr;  ///< the catalogue leg list
};

/// The catalogue leg behind each drawn leg: the module flies the legs in its own order and
/// leaves out those it draws nothing for, so its output is matched to the ordered legs by
/// path terminator.
std::vector<DrawnLeg> attach_legs(const json& legs, const std::string& kind,
                                  std::vector<trajectory::LegTrajectory> drawn) {
  const auto records = procedures::trajectory_records(legs);
  const auto order = trajectory::flying_order(
      records, trajectory::procedure_kind_of(kind == "APP" ? "IAP" : kind));
  std::vector<DrawnLeg> out;
  std::size_t next = 0;
  for (auto& d : drawn) {
    DrawnLeg leg{std::move(d), nullptr};
    for (std::size_t k = next; k < order.size(); ++k) {
      const std::string code =
          procedures::normalised_code(text_of(legs[order[k]], "path_termination"));
      if (!code.empty() && leg.path.termination_code.starts_with(code)) {
        leg.leg = &legs[order[k]];
        next = k + 1;
        break;
      }
    }
    out.push_back(std::move(leg));
  }
  return out;
}

std::vector<Flight> fly(const ProcedureChartInput& in) {
  std::vector<Flight> out;
  const std::string kind = procedures::normalised_code(in.kind);
  const auto fly_one = [&](const json& entry, const json& legs, const std::string& name,
                           const std::string& transition) {
    if (!legs.is_array() || legs.empty()) return;
    auto outcome = trajectory::build_procedure_checked(
        procedures::trajectory_records(legs),
        procedures::trajectory_options(kind, entry, transition));
    if (outcome.error != nullptr || outcome.legs.empty()) return;
    out.push_back({name, attach_legs(legs, kind, std::move(outcome.legs)), &legs});
  };
  for (const auto& use : in.uses) {
    if (!use.procedure.is_object()) continue;
    if (kind != "STAR" && kind != "APP") {
      if (const auto it = use.procedure.find("compiled_legs"); it != use.procedure.end())
        fly_one(use.runway_entry, *it, use.runway_key, "");
    }
    const auto transitions = use.procedure.find("transitions");
    if (transitions == use.procedure.end() || !transitions->is_array()) continue;
    for (const auto& t : *transitions) {
      if (!t.is_object()) continue;
      const auto legs = t.find("compiled_legs");
      if (legs == t.end()) continue;
      const std::string name = text_of(t, "transition_identifier");
      // A departure's enroute transitions already hold the runway's legs and fly without a
      // selection; arrivals and approaches select theirs.
      fly_one(use.runway_entry, *legs, name,
              kind == "STAR" || kind == "APP" ? name : std::string());
    }
  }
  return out;
}

// ---- fixes and their constraints ---------------------------------------------------------------

struct ChartFix {
  std::string ident;
  GeoPoint p;
  bool fly_over = false;
  bool generated = false;
  bool navaid = false;
  bool runway = false;        ///< a runway threshold: the runway is its symbol
  bool altitude_end = false;  ///< where a climb to an altitude ends: no fix, no symbol
  std::string role;           ///< "IAF", "IF", "FAF", "MAP" or empty
  std::vector<ConstraintLine> constraints;
};

std::optional<double> transition_altitude_of(const ProcedureChartInput& in) {
  if (in.airport.transition_altitude_ft) return *in.airport.transition_altitude_ft;
  for (const auto& use : in.uses)
    for (const char* list : {"compiled_legs"}) {
      const auto it = use.procedure.find(list);
      if (it == use.procedure.end() || !it->is_array()) continue;
      for (const auto& leg : *it)
        if (const auto ta = procedures::leg_number(leg, "transition_altitude"); ta && *ta > 0)
          return ta;
    }
  for (const auto& use : in.uses) {
    const auto ts = use.procedure.find("transitions");
    if (ts == use.procedure.end() || !ts->is_array()) continue;
    for (const auto& t : *ts) {
      const auto legs = t.find("compiled_legs");
      if (legs == t.end() || !legs->is_array()) continue;
      for (const auto& leg : *legs)
        if (const auto ta = procedures::leg_number(leg, "transition_altitude"); ta && *ta > 0)
          return ta;
    }
  }
  return std::nullopt;
}

/// Every fix the flights name, once each; the first leg that constrains it gives its
/// constraints.
std::vector<ChartFix> fixes_of(const std::vector<Flight>& flights,
                               std::optional<double> transition_altitude) {
  std::vector<ChartFix> out;
  for (const auto& f : flights) {
    for (const auto& leg : *f.source) {
      const auto p = fix_position(leg);
      const std::string ident = text_of(leg, "waypoint_identifier");
      if (!p || ident.empty()) continue;
      // A runway threshold has the runway for its symbol; only its label is drawn.
      const bool runway = ident.starts_with("RW") && description_char(leg, 0) == 'G';
      auto it = std::find_if(out.begin(), out.end(), [&](const ChartFix& c) {
        return c.ident == ident && std::abs(c.p.lat - p->lat) < 1e-6 &&
               std::abs(c.p.lon - p->lon) < 1e-6;
      });
      if (it == out.end()) {
        ChartFix fix;
        fix.ident = ident;
        fix.p = *p;
        const auto generated = leg.find("generated_waypoint");
        fix.generated = generated != leg.end() && generated->is_boolean() && generated->get<bool>();
        fix.navaid = description_char(leg, 0) == 'V' || description_char(leg, 0) == 'N';
        fix.runway = runway;
        out.push_back(std::move(fix));
        it = out.end() - 1;
      }
      it->fly_over = it->fly_over || description_char(leg, 1) == 'Y';
      if (it->role.empty()) {
        switch (description_char(leg, 3)) {
          case 'A':
          case 'C':
          case 'D':
            it->role = "IAF";
            break;
          case 'B':
            it->role = "IF";
            break;
          case 'F':
            it->role = "FAF";
            break;
          case 'M':
            it->role = "MAP";
            break;
          default:
            break;
        }
      }
      // The missed approach's constraints are not the approach's: the first leg to a fix that
      // sets any gives them.
      if (it->constraints.empty()) it->constraints = constraint_lines(leg, transition_altitude);
    }
    // Where a climb to an altitude ends (no fix there): the altitude, at its end point.
    for (const auto& d : f.legs) {
      if (d.leg == nullptr || d.path.points.empty()) continue;
      const std::string code = procedures::normalised_code(text_of(*d.leg, "path_termination"));
      if (code != "CA" && code != "VA" && code != "FA") continue;
      auto constraints = constraint_lines(*d.leg, transition_altitude);
      if (constraints.empty()) continue;
      const GeoPoint end{d.path.end_point.lat, d.path.end_point.lon};
      const bool known = std::any_of(out.begin(), out.end(), [&](const ChartFix& c) {
        return c.ident.empty() && std::abs(c.p.lat - end.lat) < 1e-4 &&
               std::abs(c.p.lon - end.lon) < 1e-4;
      });
      if (known) continue;
      ChartFix point;
      point.p = end;
      point.altitude_end = true;
      point.constraints = std::move(constraints);
      out.push_back(std::move(point));
    }
  }
  return out;
}

// ---- the mapping -------------------------------------------------------------------------------

/// Both ends of each runway the procedure serves, as drawn.
std::vector<std::pair<const navdata::StoredRunway*, const navdata::StoredRunway*>> runway_pairs(
    const ProcedureChartInput& in) {
  std::vector<std::pair<const navdata::StoredRunway*, const navdata::StoredRunway*>> out;
  std::vector<bool> done(in.runways.size(), false);
  for (std::size_t i = 0; i < in.runways.size(); ++i) {
    if (done[i] || in.runways[i].water) continue;
    const auto& r1 = in.runways[i];
    for (std::size_t j = i + 1; j < in.runways.size(); ++j) {
      if (done[j] || in.runways[j].ident != r1.opposite_ident ||
          in.runways[j].opposite_ident != r1.ident)
        continue;
      done[i] = done[j] = true;
      out.emplace_back(&r1, &in.runways[j]);
      break;
    }
  }
  return out;
}

bool serves(const ProcedureChartInput& in, const navdata::StoredRunway& r) {
  return std::any_of(in.uses.begin(), in.uses.end(), [&](const ProcedureChartRunway& u) {
    return procedures::normalised_code(u.runway_key) == r.ident;
  });
}

GeoBox extent_of(const ProcedureChartInput& in, const std::vector<Flight>& flights,
                 const std::vector<ChartFix>& fixes) {
  bool any = false;
  GeoBox box{90, 180, -90, -180};
  const auto add = [&](double lat, double lon) {
    any = true;
    box.min_lat = std::min(box.min_lat, lat), box.max_lat = std::max(box.max_lat, lat);
    box.min_lon = std::min(box.min_lon, lon), box.max_lon = std::max(box.max_lon, lon);
  };
  for (const auto& f : flights)
    for (const auto& l : f.legs)
      for (const auto& p : l.path.points) add(p.lat, p.lon);
  for (const auto& f : fixes) add(f.p.lat, f.p.lon);
  if (!any) throw std::invalid_argument("the procedure has no leg with a position to draw");
  for (const auto& [a, b] : runway_pairs(in))
    if (serves(in, *a) || serves(in, *b)) add(a->lat, a->lon), add(b->lat, b->lon);
  return box;
}

Georeference georeference_of(const ProcedureChartInput& in, const std::vector<Flight>& flights,
                             const std::vector<ChartFix>& fixes, double width, double height) {
  const GeoBox box = extent_of(in, flights, fixes);
  const PageFrame f = page::frame_of(width, height);
  return Georeference::fit(box, (box.min_lat + box.max_lat) / 2, f.fit, width, height);
}

// ---- drawing -----------------------------------------------------------------------------------

double distance_nm(const trajectory::GeoPoint& a, const trajectory::GeoPoint& b) {
  const double dy = (b.lat - a.lat) * kMetresPerDegreeLat;
  const double dx =
      (b.lon - a.lon) * kMetresPerDegreeLat * std::cos((a.lat + b.lat) / 2 * kDegToRad);
  return std::hypot(dx, dy) / kMetresPerNm;
}

double true_bearing(const trajectory::GeoPoint& a, const trajectory::GeoPoint& b) {
  const double f1 = a.lat * kDegToRad, f2 = b.lat * kDegToRad;
  const double dl = (b.lon - a.lon) * kDegToRad;
  const double y = std::sin(dl) * std::cos(f2);
  const double x = std::cos(f1) * std::sin(f2) - std::sin(f1) * std::cos(f2) * std::cos(dl);
  return std::fmod(std::atan2(y, x) / kDegToRad + 360.0, 360.0);
}

void draw_paths(cairo_t* cr, const Georeference& geo, const std::vector<Flight>& flights,
                double unit) {
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  set_colour(cr, kPath);
  const double dash[] = {5 * unit, 3.5 * unit};
  for (const bool dashed : {false, true}) {
    cairo_set_dash(cr, dash, dashed ? 2 : 0, 0);
    cairo_set_line_width(cr, (dashed ? 1.1 : 1.4) * unit);
    for (const auto& f : flights)
      for (const auto& l : f.legs) {
        if (l.path.is_dashed != dashed || l.path.points.size() < 2) continue;
        for (std::size_t i = 0; i < l.path.points.size(); ++i) {
          const PagePoint p = geo.to_page(l.path.points[i].lat, l.path.points[i].lon);
          i == 0 ? cairo_move_to(cr, p.x, p.y) : cairo_line_to(cr, p.x, p.y);
        }
        cairo_stroke(cr);
      }
  }
  cairo_restore(cr);
}

/// An arrowhead at the middle of each long solid leg, pointing the way it is flown.
void draw_arrows(cairo_t* cr, const Georeference& geo, const std::vector<Flight>& flights,
                 double unit) {
  set_colour(cr, kPath);
  for (const auto& f : flights)
    for (const auto& l : f.legs) {
      const auto& pts = l.path.points;
      if (pts.size() < 2) continue;
      const PagePoint a = geo.to_page(pts.front().lat, pts.front().lon);
      const PagePoint b = geo.to_page(pts.back().lat, pts.back().lon);
      if (std::hypot(b.x - a.x, b.y - a.y) < 3 * kMinLabelledLeg * unit) continue;
      const std::size_t mid = pts.size() / 2;
      const PagePoint m0 = geo.to_page(pts[mid - 1].lat, pts[mid - 1].lon);
      const PagePoint m1 = geo.to_page(pts[mid].lat, pts[mid].lon);
      const double len = std::hypot(m1.x - m0.x, m1.y - m0.y);
      if (len <= 0) continue;
      const PagePoint u{(m1.x - m0.x) / len, (m1.y - m0.y) / len};
      const PagePoint n{-u.y, u.x};
      const PagePoint tip{(m0.x + m1.x) / 2, (m0.y + m1.y) / 2};
      const PagePoint back = offset(tip, u, -5 * unit);
      const PagePoint l1 = offset(back, n, 2.2 * unit), l2 = offset(back, n, -2.2 * unit);
      cairo_move_to(cr, offset(tip, u, 1.5 * unit).x, offset(tip, u, 1.5 * unit).y);
      cairo_line_to(cr, l1.x, l1.y);
      cairo_line_to(cr, l2.x, l2.y);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
}

void draw_runways(cairo_t* cr, const Georeference& geo, const ProcedureChartInput& in,
                  LabelSpace& labels, double unit) {
  const double upm = geo.units_per_metre();
  for (const auto& [r1, r2] : runway_pairs(in)) {
    const PagePoint e1 = geo.to_page(r1->lat, r1->lon), e2 = geo.to_page(r2->lat, r2->lon);
    const double length = std::hypot(e2.x - e1.x, e2.y - e1.y);
    if (length <= 0) continue;
    const PagePoint u{(e2.x - e1.x) / length, (e2.y - e1.y) / length};
    const PagePoint n{-u.y, u.x};
    const double width_m =
        r1->width_ft.value_or(r2->width_ft.value_or(kDefaultRunwayWidthFt)) * page::kFeetToMetres;
    const double half = std::max(width_m * upm / 2, 2.0 * unit);
    const PagePoint p[] = {offset(e1, n, half), offset(e2, n, half), offset(e2, n, -half),
                           offset(e1, n, -half)};
    cairo_move_to(cr, p[0].x, p[0].y);
    for (int k = 1; k < 4; ++k) cairo_line_to(cr, p[k].x, p[k].y);
    cairo_close_path(cr);
    set_colour(cr, kRunway);
    cairo_fill(cr);
    labels.reserve_strip(e1, e2, half);
    if (!serves(in, *r1) && !serves(in, *r2)) continue;
    for (const auto& [end, away, ident] :
         {std::tuple{e1, PagePoint{-u.x, -u.y}, runway_designator(r1->ident)},
          std::tuple{e2, u, runway_designator(r2->ident)}}) {
      const Text t(cr, ident, 7.5 * unit, true);
      const double reach =
          2.5 * unit + std::abs(away.x) * t.width() / 2 + std::abs(away.y) * t.height() / 2;
      const double aside =
          half + 2 * unit + std::abs(n.x) * t.width() / 2 + std::abs(n.y) * t.height() / 2;
      // Beyond the end where the path leaves room, else beside the end.
      const PagePoint places[] = {offset(end, away, reach), offset(end, n, aside),
                                  offset(end, n, -aside)};
      // Parallel runways crowd their ends at a procedure's scale: a designator with no free
      // place is left out (the title block names every runway served).
      for (const auto& c : places)
        if (labels.take(t.centred_box(c.x, c.y, 0.5 * unit))) {
          t.draw_centred(c.x, c.y, kInk);
          break;
        }
    }
  }
}

void draw_fix_symbol(cairo_t* cr, const ChartFix& f, PagePoint p, double unit) {
  const double s = kFixSize * unit;
  cairo_save(cr);
  cairo_set_line_width(cr, 0.6 * unit);
  if (f.generated) {
    // A made-up point: an open diamond in its own colour.
    cairo_move_to(cr, p.x, p.y - s);
    cairo_line_to(cr, p.x + s, p.y);
    cairo_line_to(cr, p.x, p.y + s);
    cairo_line_to(cr, p.x - s, p.y);
    cairo_close_path(cr);
    set_colour(cr, page::kPaper);
    cairo_fill_preserve(cr);
    set_colour(cr, kGenerated);
    cairo_set_line_width(cr, 0.9 * unit);
    cairo_stroke(cr);
    cairo_arc(cr, p.x, p.y, 0.8 * unit, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
  } else if (f.navaid) {
    // A navaid: a hexagon with a dot.
    for (int k = 0; k < 6; ++k) {
      const double a = k * std::numbers::pi / 3;
      const double x = p.x + s * std::cos(a), y = p.y + s * std::sin(a);
      k == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    set_colour(cr, page::kPaper);
    cairo_fill_preserve(cr);
    set_colour(cr, kNavaid);
    cairo_stroke(cr);
    cairo_arc(cr, p.x, p.y, 0.8 * unit, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
  } else {
    // A fly-by fix: a four-pointed star; fly-over: the same inside a circle.
    for (int k = 0; k < 8; ++k) {
      const double a = k * std::numbers::pi / 4;
      const double radius = k % 2 == 0 ? s : s * 0.35;
      const double x = p.x + radius * std::sin(a), y = p.y - radius * std::cos(a);
      k == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    set_colour(cr, kFix);
    cairo_fill(cr);
    if (f.fly_over) {
      cairo_arc(cr, p.x, p.y, s * 1.15, 0, 2 * std::numbers::pi);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

/// A fix's label: name (with its role), then its constraints, drawn as one block.
class FixLabel {
 public:
  FixLabel(cairo_t* cr, const ChartFix& f, double unit) : unit_(unit) {
    std::string name = f.ident;
    if (!f.role.empty()) name += " (" + f.role + ")";
    if (f.generated) name += " *";
    named_ = !name.empty();
    if (named_) lines_.push_back({Text(cr, name, 6.2 * unit, true), {}});
    for (const auto& c : f.constraints) lines_.push_back({Text(cr, c.text, 5.8 * unit, false), c});
    for (const auto& l : lines_) {
      width_ = std::max(width_, l.text.width());
      height_ += l.text.height() + (l.line.bar_above || l.line.bar_below ? 0.8 * unit : 0);
    }
  }
  double width() const { return width_; }
  double height() const { return height_; }
  void draw(cairo_t* cr, double x, double y, const Colour& name_colour) const {
    double at = y;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const auto& l = lines_[i];
      double line_y = at;
      if (l.line.bar_above) line_y += 0.8 * unit_;
      const double left = x + (width_ - l.text.width()) / 2;
      l.text.draw(left, line_y, i == 0 && named_ ? name_colour : kInk);
      cairo_set_line_width(cr, 0.5 * unit_);
      set_colour(cr, kInk);
      if (l.line.bar_above) {
        cairo_move_to(cr, left, line_y + 0.3 * unit_);
        cairo_line_to(cr, left + l.text.width(), line_y + 0.3 * unit_);
        cairo_stroke(cr);
      }
      if (l.line.bar_below) {
        const double by = line_y + l.text.height() - 0.1 * unit_;
        cairo_move_to(cr, left, by);
        cairo_line_to(cr, left + l.text.width(), by);
        cairo_stroke(cr);
      }
      at += l.text.height() + (l.line.bar_above || l.line.bar_below ? 0.8 * unit_ : 0);
    }
  }

 private:
  struct Line {
    Text text;
    ConstraintLine line;
  };
  double unit_;
  bool named_ = false;
  std::vector<Line> lines_;
  double width_ = 0, height_ = 0;
};

void draw_fixes(cairo_t* cr, const Georeference& geo, const std::vector<ChartFix>& fixes,
                LabelSpace& labels, double unit) {
  const double s = kFixSize * unit;
  for (const auto& f : fixes) {
    if (f.runway || f.altitude_end) continue;
    const PagePoint p = geo.to_page(f.p.lat, f.p.lon);
    draw_fix_symbol(cr, f, p, unit);
    labels.reserve({p.x - s, p.y - s, p.x + s, p.y + s});
  }
  for (const auto& f : fixes) {
    const PagePoint p = geo.to_page(f.p.lat, f.p.lon);
    const FixLabel label(cr, f, unit);
    const double w = label.width(), h = label.height();
    const double gap = s + 1.5 * unit;
    // Right, left, above, below, then the corners, nearest first; farther out a leader
    // line ties the label to its symbol. With no free place at all the label still goes
    // beside its fix, on top of the path rather than missing.
    std::vector<PagePoint> places;
    for (const double ring : kLabelRings) {
      const double dx = gap * ring + w / 2, dy = gap * ring + h / 2;
      for (const PagePoint d :
           {PagePoint{1, 0}, PagePoint{-1, 0}, PagePoint{0, -1}, PagePoint{0, 1}, PagePoint{1, -1},
            PagePoint{-1, -1}, PagePoint{1, 1}, PagePoint{-1, 1}})
        places.push_back({p.x + d.x * dx, p.y + d.y * dy});
    }
    const auto box_at = [&](PagePoint c) {
      return Box{c.x - w / 2 - 0.5 * unit, c.y - h / 2 - 0.5 * unit, c.x + w / 2 + 0.5 * unit,
                 c.y + h / 2 + 0.5 * unit};
    };
    std::optional<std::size_t> chosen;
    for (std::size_t k = 0; k < places.size() && !chosen; ++k)
      if (labels.take(box_at(places[k]))) chosen = k;
    for (std::size_t k = 0; k < 8 && !chosen; ++k)
      if (labels.take(box_at(places[k]), false)) chosen = k;
    if (!chosen) chosen = 0;
    const PagePoint c = places[*chosen];
    const Box b = box_at(c);
    if (*chosen >= 8) {
      // The leader runs from the symbol's edge to the nearest point of the label.
      const PagePoint near{std::clamp(p.x, b.x0, b.x1), std::clamp(p.y, b.y0, b.y1)};
      const double len = std::hypot(near.x - p.x, near.y - p.y);
      if (len > s) {
        cairo_set_line_width(cr, 0.4 * unit);
        set_colour(cr, f.generated ? kGenerated : kFix);
        cairo_move_to(cr, p.x + (near.x - p.x) * s / len, p.y + (near.y - p.y) * s / len);
        cairo_line_to(cr, near.x, near.y);
        cairo_stroke(cr);
      }
    }
    // A halo keeps the text readable over whatever it has to cover.
    cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_fill(cr);
    label.draw(cr, c.x - w / 2, c.y - h / 2, f.generated ? kGenerated : kFix);
  }
}

/// Whether `text` was printed within `reach` of `at`.
bool near_same(const std::vector<std::pair<std::string, PagePoint>>& shown, const std::string& text,
               PagePoint at, double reach) {
  return std::any_of(shown.begin(), shown.end(), [&](const auto& s) {
    return s.first == text && std::hypot(s.second.x - at.x, s.second.y - at.y) < reach;
  });
}

/// The magnetic course and the distance of each straight leg long enough to carry them,
/// once for each stretch of path several transitions share.
void draw_courses(cairo_t* cr, const Georeference& geo, const std::vector<Flight>& flights,
                  std::optional<double> declination, LabelSpace& labels, double unit) {
  std::vector<std::pair<PagePoint, PagePoint>> done;
  std::vector<std::pair<std::string, PagePoint>> shown;
  for (const auto& f : flights)
    for (const auto& l : f.legs) {
      const auto& pts = l.path.points;
      if (pts.size() < 2) continue;
      double along = 0;
      for (std::size_t i = 1; i < pts.size(); ++i) along += distance_nm(pts[i - 1], pts[i]);
      const double chord = distance_nm(pts.front(), pts.back());
      if (chord <= 0 || along > chord * kStraightness) continue;
      const PagePoint a = geo.to_page(pts.front().lat, pts.front().lon);
      const PagePoint b = geo.to_page(pts.back().lat, pts.back().lon);
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      if (len < kMinLabelledLeg * unit) continue;
      const auto same = [&](const auto& d) {
        return std::hypot(d.first.x - a.x, d.first.y - a.y) < unit &&
               std::hypot(d.second.x - b.x, d.second.y - b.y) < unit;
      };
      if (std::any_of(done.begin(), done.end(), same)) continue;
      done.emplace_back(a, b);

      std::optional<double> course;
      const std::string code =
          l.leg != nullptr ? procedures::normalised_code(text_of(*l.leg, "path_termination")) : "";
      const bool course_leg = !code.empty() && (code[0] == 'C' || code[0] == 'V' || code == "FA" ||
                                                code == "FC" || code == "FM");
      if (l.leg != nullptr && course_leg)
        course = procedures::leg_number(*l.leg, "magnetic_course");
      if (!course && declination)
        course = std::fmod(true_bearing(pts.front(), pts.back()) - *declination + 360.0, 360.0);
      // Courses read 001 to 360; a leg that ends at a fix also gets its length.
      const long degrees = course ? (std::lround(*course) % 360 + 359) % 360 + 1 : 0;
      const bool to_fix =
          l.path.termination_code.starts_with("TF") || l.path.termination_code.starts_with("CF");
      char text[48];
      if (course && to_fix)
        std::snprintf(text, sizeof text, "%03ld\u00b0  %.1f NM", degrees, along);
      else if (course)
        std::snprintf(text, sizeof text, "%03ld\u00b0", degrees);
      else
        std::snprintf(text, sizeof text, "%.1f NM", along);
      const PagePoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
      // One course in a row of legs on it is enough.
      if (!to_fix && near_same(shown, text, middle, kCourseRepeat * unit)) continue;
      const Text t(cr, text, 5.6 * unit, true);
      if (t.width() > 0.8 * len) continue;
      double angle = std::atan2(b.y - a.y, b.x - a.x);
      if (angle > std::numbers::pi / 2) angle -= std::numbers::pi;
      if (angle < -std::numbers::pi / 2) angle += std::numbers::pi;
      const PagePoint side{std::sin(angle), -std::cos(angle)};
      // Either side of the leg, at its middle or farther along, clear of other labels, symbols
      // and every other leg (the text may touch only its own).
      bool placed = false;
      for (const double along : {0.5, 0.35, 0.65, 0.25, 0.75}) {
        for (const double k : {1.0, -1.0}) {
          const PagePoint at{a.x + (b.x - a.x) * along, a.y + (b.y - a.y) * along};
          const PagePoint c = offset(at, side, k * (t.height() / 2 + 1.2 * unit));
          if (!labels.take_turned(c, t.width(), t.height(), angle, l.strips_from, l.strips_to))
            continue;
          t.draw_turned(c.x, c.y, angle, kCourse);
          shown.emplace_back(text, middle);
          placed = true;
          break;
        }
        if (placed) break;
      }
    }
}

/// Each hold's inbound course, turn and leg inside its racetrack.
void draw_holds(cairo_t* cr, const Georeference& geo, const std::vector<Flight>& flights,
                LabelSpace& labels, double unit) {
  std::vector<PagePoint> done;
  for (const auto& f : flights)
    for (const auto& l : f.legs) {
      if (l.leg == nullptr || !l.path.termination_code.starts_with("H") || l.path.points.size() < 3)
        continue;
      PagePoint sum{0, 0};
      Box extent{1e18, 1e18, -1e18, -1e18};
      for (const auto& p : l.path.points) {
        const PagePoint q = geo.to_page(p.lat, p.lon);
        sum.x += q.x, sum.y += q.y;
        extent = {std::min(extent.x0, q.x), std::min(extent.y0, q.y), std::max(extent.x1, q.x),
                  std::max(extent.y1, q.y)};
      }
      const auto n = static_cast<double>(l.path.points.size());
      const PagePoint centre{sum.x / n, sum.y / n};
      if (std::any_of(done.begin(), done.end(), [&](const PagePoint& d) {
            return std::hypot(d.x - centre.x, d.y - centre.y) < 5 * unit;
          }))
        continue;
      std::string text = "HOLD";
      if (const auto course = procedures::leg_number(*l.leg, "magnetic_course")) {
        char c[16];
        std::snprintf(c, sizeof c, " %03ld\u00b0", (std::lround(*course) % 360 + 359) % 360 + 1);
        text += c;
      }
      const std::string turn = text_of(*l.leg, "turn_direction");
      text += turn == "L" ? " LT" : " RT";
      if (const auto length =
              procedures::leg_number(*l.leg, "route_distance_holding_distance_time")) {
        char c[24];
        if (text_of(*l.leg, "distance_time") == "T")
          std::snprintf(c, sizeof c, " %g MIN", *length);
        else
          std::snprintf(c, sizeof c, " %g NM", *length);
        text += c;
      }
      const Text t(cr, text, 5.4 * unit, true);
      // Inside the racetrack when it fits, else just outside it.
      const double gap = 1.5 * unit;
      const PagePoint places[] = {centre,
                                  {centre.x, extent.y0 - gap - t.height() / 2},
                                  {centre.x, extent.y1 + gap + t.height() / 2},
                                  {extent.x1 + gap + t.width() / 2, centre.y},
                                  {extent.x0 - gap - t.width() / 2, centre.y}};
      for (const auto& at : places) {
        if (!labels.take(t.centred_box(at.x, at.y, 0.5 * unit))) continue;
        t.draw_centred(at.x, at.y, kCourse);
        break;
      }
      done.push_back(centre);
    }
}

void draw_navaids(cairo_t* cr, const Georeference& geo, const ProcedureChartInput& in,
                  const std::vector<ChartFix>& fixes, const PageFrame& f, LabelSpace& labels) {
  const double unit = f.unit;
  const double s = kFixSize * unit;
  for (const auto& n : in.navaids) {
    const PagePoint p = geo.to_page(n.lat, n.lon);
    if (p.x < f.map.x || p.y < f.map.y || p.x > f.map.x + f.map.width ||
        p.y > f.map.y + f.map.height)
      continue;
    // A navaid the procedure names already has its symbol and label.
    const bool named = std::any_of(fixes.begin(), fixes.end(), [&](const ChartFix& c) {
      return c.ident == n.ident && std::abs(c.p.lat - n.lat) < 0.01 &&
             std::abs(c.p.lon - n.lon) < 0.01;
    });
    if (!named) {
      ChartFix symbol;
      symbol.navaid = true;
      draw_fix_symbol(cr, symbol, p, unit);
      labels.reserve({p.x - s, p.y - s, p.x + s, p.y + s});
      const Text t(cr, n.ident, 6 * unit, true);
      // The first free side, nearest first; with none free, on the right over the path.
      std::vector<PagePoint> places;
      for (const double ring : {1.0, 2.5})
        for (const PagePoint d :
             {PagePoint{1, 0}, PagePoint{-1, 0}, PagePoint{0, -1}, PagePoint{0, 1}})
          places.push_back({p.x + d.x * (ring * (s + 1.5 * unit) + t.width() / 2),
                            p.y + d.y * (ring * (s + 1.5 * unit) + t.height() / 2)});
      const auto placed = std::find_if(places.begin(), places.end(), [&](const PagePoint& c) {
        return labels.take(t.centred_box(c.x, c.y, 0.3 * unit));
      });
      const PagePoint c = placed != places.end() ? *placed : places.front();
      if (placed == places.end()) labels.take(t.centred_box(c.x, c.y, 0.3 * unit), false);
      t.draw_centred(c.x, c.y, kNavaid);
    }
  }
}

/// The navaid and minimum-safe-altitude box in the emptiest free corner of the map.
void draw_info_box(cairo_t* cr, const ProcedureChartInput& in, const PageFrame& f,
                   LabelSpace& labels) {
  page::ListBox box{"NAVAIDS", {}};
  for (const auto& n : in.navaids) {
    std::string value = n.type.empty() ? std::string() : n.type + "  ";
    value += n.frequency;
    if (!n.name.empty()) value += "  " + n.name;
    box.rows.emplace_back(n.ident, value);
  }
  if (in.msa_ft) {
    if (box.rows.empty()) box.heading = "MSA";
    box.rows.emplace_back("MSA", std::to_string(*in.msa_ft) + " ft");
  }
  if (box.rows.empty()) return;
  const auto [w, h] = page::list_box_size(cr, box, f.unit);
  const double m = 4 * f.unit;
  const double top = f.map.y + 12 * f.unit;
  const double left = f.map.x + m, right = f.map.x + f.map.width - m - w;
  const double bottom = f.map.y + f.map.height - m - h;
  const Box places[] = {{left, top, left + w, top + h},
                        {right, bottom, right + w, bottom + h},
                        {right, top + 44 * f.unit, right + w, top + 44 * f.unit + h},
                        {left, bottom - 20 * f.unit, left + w, bottom - 20 * f.unit + h}};
  for (const auto& b : places)
    if (labels.free(b)) {
      draw_list_box(cr, box, b.x0, b.y0, f.unit);
      labels.reserve(b);
      return;
    }
  draw_list_box(cr, box, places[0].x0, places[0].y0, f.unit);
  labels.reserve(places[0]);
}

std::string kind_title(const std::string& kind) {
  if (kind == "SID") return "DEPARTURE (SID)";
  if (kind == "STAR") return "ARRIVAL (STAR)";
  return "APPROACH";
}

void draw_chart(cairo_t* cr, const ProcedureChartInput& in, double width, double height) {
  auto flights = fly(in);
  const auto ta = transition_altitude_of(in);
  const auto fixes = fixes_of(flights, ta);
  const Georeference geo = georeference_of(in, flights, fixes, width, height);
  const PageFrame f = page::frame_of(width, height);
  const double unit = f.unit;

  std::optional<double> declination;
  for (const auto& use : in.uses)
    if (const auto m = use.runway_entry.find("runway_metadata");
        m != use.runway_entry.end() && m->is_object())
      if ((declination = procedures::leg_number(*m, "magnetic_declination"))) break;
  if (!declination)
    for (const auto& r : in.runways)
      if ((declination = r.declination)) break;

  page::draw_background(cr, f);
  page::draw_grid(cr, geo, f);
  cairo_save(cr);
  cairo_rectangle(cr, f.map.x, f.map.y, f.map.width, f.map.height);
  cairo_clip(cr);
  LabelSpace labels(f.map);
  // The corners' furniture first, so no label runs under it.
  const double m = 4 * unit;
  labels.reserve(
      {f.map.x + f.map.width - 40 * unit, f.map.y, f.map.x + f.map.width, f.map.y + 52 * unit});
  labels.reserve({f.map.x, f.map.y + f.map.height - 22 * unit,
                  f.map.x + f.map.width * 0.25 + 35 * unit, f.map.y + f.map.height});
  labels.reserve({f.map.x, f.map.y, f.map.x + f.map.width, f.map.y + 9 * unit + m});
  // Labels keep off the path.
  for (auto& fl : flights)
    for (auto& l : fl.legs) {
      l.strips_from = labels.strip_count();
      for (std::size_t i = 1; i < l.path.points.size(); ++i)
        labels.reserve_strip(geo.to_page(l.path.points[i - 1].lat, l.path.points[i - 1].lon),
                             geo.to_page(l.path.points[i].lat, l.path.points[i].lon), 0.9 * unit);
      l.strips_to = labels.strip_count();
    }
  draw_runways(cr, geo, in, labels, unit);
  draw_paths(cr, geo, flights, unit);
  draw_arrows(cr, geo, flights, unit);
  draw_navaids(cr, geo, in, fixes, f, labels);
  draw_fixes(cr, geo, fixes, labels, unit);
  draw_info_box(cr, in, f, labels);
  draw_holds(cr, geo, flights, labels, unit);
  draw_courses(cr, geo, flights, declination, labels, unit);
  cairo_restore(cr);

  page::draw_map_border(cr, f);
  page::draw_scale_bar(cr, geo, f, page::ScaleUnits::nautical_miles);
  page::draw_north_arrow(cr, f, declination);

  const auto& a = in.airport;
  const std::string kind = procedures::normalised_code(in.kind);
  page::TitleBlock block;
  block.title = (a.icao_code.empty() ? a.ident : a.icao_code) + "  " + a.name;
  block.kind = kind_title(kind) + "  " + in.procedure_identifier;
  std::string runways;
  for (const auto& use : in.uses)
    runways += (runways.empty() ? "RWY " : ", ") +
               runway_designator(procedures::normalised_code(use.runway_key));
  block.facts = runways;
  if (a.elevation_ft)
    block.facts += (block.facts.empty() ? "" : "   ") + std::string("ELEV ") +
                   std::to_string(std::lround(*a.elevation_ft)) + " ft";
  if (ta) block.facts += "   TA " + std::to_string(std::lround(*ta)) + " ft";
  std::string transitions;
  for (const auto& fl : flights)
    if (!fl.name.empty() && !fl.name.starts_with("RW") &&
        transitions.find(" " + fl.name + ",") == std::string::npos &&
        !transitions.ends_with(" " + fl.name))
      transitions += (transitions.empty() ? "Transitions: " : ", ") + fl.name;
  if (!transitions.empty()) block.facts += "   " + transitions;
  if (!in.source_line.empty()) block.lines.push_back(in.source_line);
  block.lines.push_back("Navigation data: " + page::dataset_line(in.dataset));
  if (in.generated) block.notice = "sample procedure, generated";
  if (std::any_of(fixes.begin(), fixes.end(), [](const ChartFix& x) { return x.generated; }))
    block.lines.push_back("\u25c7 * generated point, not a published fix");
  page::draw_title_block(cr, f, block);
}

}  // namespace

Georeference procedure_chart_georeference(const ProcedureChartInput& input, double page_width,
                                          double page_height) {
  const auto flights = fly(input);
  const auto fixes = fixes_of(flights, transition_altitude_of(input));
  return georeference_of(input, flights, fixes, page_width, page_height);
}

std::string render_procedure_chart_pdf(const ProcedureChartInput& input) {
  // Fails before any output when nothing of the procedure can be drawn.
  (void)procedure_chart_georeference(input, kPdfPageWidth, kPdfPageHeight);
  const std::string ident =
      input.airport.icao_code.empty() ? input.airport.ident : input.airport.icao_code;
  return page::render_pdf(
      ident + " " + input.procedure_identifier + " (" + page::kNotForNavigation + ")",
      [&](cairo_t* cr, double w, double h) { draw_chart(cr, input, w, h); });
}

std::string render_procedure_chart_png(const ProcedureChartInput& input, int width, int height) {
  return page::render_png(width, height,
                          [&](cairo_t* cr, double w, double h) { draw_chart(cr, input, w, h); });
}

}  // namespace crewdesk::charts
