#include "map/basemap/shoreline.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "core/clock.hpp"
#include "map/basemap/geometry_codec.hpp"
#include "map/tiles/geo.hpp"
#include "map/tiles/geometry_ops.hpp"

extern char** environ;

namespace crewdesk::basemap {
namespace {

constexpr int kBinsPerRow = 360;
constexpr int kBinRows = 180;
// How far (degrees) an end of an open segment may lie from its bin's edge.
constexpr double kEdgeTolerance = 1e-6;
// The shoreline is kept whole from this zoom on; below it each ring is simplified once, at
// half a pixel of a 512-pixel tile of the zoom before it, so zooms 8 and 9 read far fewer points.
constexpr int kFullDetailZoom = 10;
constexpr double kSimplifyPx = 0.5;
constexpr double kTilePixels = 512;
// Rings smaller than this many square pixels at the simplified zoom are left out there.
constexpr double kMinRingAreaPx = 1.0;

bool to_double(std::string_view s, double& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc{} && std::isfinite(v);
}

double ring_area(const std::vector<Position>& r) {
  double s = 0;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
    s += r[j].lon * r[i].lat - r[i].lon * r[j].lat;
  return s / 2;
}

bool contains(const std::vector<Position>& ring, const Position& p) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const auto& a = ring[i];
    const auto& b = ring[j];
    if ((a.lat > p.lat) != (b.lat > p.lat) &&
        p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon)
      inside = !inside;
  }
  return inside;
}

struct Bounds {
  double min_lon = 1e9, min_lat = 1e9, max_lon = -1e9, max_lat = -1e9;
  void add(const Position& p) {
    min_lon = std::min(min_lon, p.lon), max_lon = std::max(max_lon, p.lon);
    min_lat = std::min(min_lat, p.lat), max_lat = std::max(max_lat, p.lat);
  }
  bool holds(const Position& p) const {
    return p.lon >= min_lon && p.lon <= max_lon && p.lat >= min_lat && p.lat <= max_lat;
  }
};

// Position along the bin's edge, anticlockwise from its south-west corner (0 to 4).
double edge_position(const Position& p, double west, double south) {
  const double x = p.lon - west, y = p.lat - south;
  const double d_south = std::abs(y), d_east = std::abs(x - 1), d_north = std::abs(y - 1),
               d_west = std::abs(x);
  const double nearest = std::min({d_south, d_east, d_north, d_west});
  if (nearest == d_south) return std::clamp(x, 0.0, 1.0);
  if (nearest == d_east) return 1 + std::clamp(y, 0.0, 1.0);
  if (nearest == d_north) return 2 + std::clamp(1 - x, 0.0, 1.0);
  return 3 + std::clamp(1 - y, 0.0, 1.0);
}

Position corner(int k, double west, double south) {
  switch (k % 4) {
    case 0:
      return {west + 1, south};  // reached at 1: south-east
    case 1:
      return {west + 1, south + 1};
    case 2:
      return {west, south + 1};
    default:
      return {west, south};
  }
}

using Ring = std::vector<Position>;

// The south-west corner of a bin (longitudes from -180 to 180).
Position bin_corner(int bin) {
  const int row = bin / kBinsPerRow, col = bin % kBinsPerRow;
  return {col >= 180 ? col - 360.0 : static_cast<double>(col), 89.0 - row};
}

// A child process whose standard output is read (no shell: the arguments are passed as they
// are, so nothing in them is ever run as a command).
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::filesystem::path& stderr_file) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child works in the folder of its messages file, the import's temporary folder.
    const std::string workdir = stderr_file.parent_path().string();
    posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      throw std::runtime_error(args[0] + " cannot be started: " + std::strerror(rc) +
                               " (install Debian's gmt package)");
    }
    out_ = fdopen(fds[0], "r");
    if (!out_) {
      close(fds[0]);
      wait();
      throw std::runtime_error("fdopen failed");
    }
  }
  ~Child() {
    if (out_) std::fclose(out_);
    if (pid_ > 0) wait();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  /// All of the child's output.
  std::string read_all() {
    std::string text;
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out_)) > 0) text.append(buf, n);
    return text;
  }
  /// Waits for the end; the exit status (-1 when it did not exit normally).
  int wait() {
    if (out_) std::fclose(out_), out_ = nullptr;
    if (pid_ <= 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
};

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs GMT and answers what it wrote; throws with its message when it fails.
std::string run_gmt(const std::vector<std::string>& args, const std::filesystem::path& temp,
                    std::string* messages = nullptr) {
  const auto err = temp / "gmt.err";
  Child child(args, err);
  std::string out = child.read_all();
  const int status = child.wait();
  const std::string text = read_text(err);
  if (messages) *messages = text;
  if (status != 0)
    throw std::runtime_error("gmt failed (exit " + std::to_string(status) +
                             "): " + text.substr(0, 2000));
  return out;
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "crewdesk-shoreline-XXXXXX");
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
    path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

tiles::Feature world_feature(const Polygon& poly) {
  tiles::Feature f;
  f.type = tiles::GeomType::polygon;
  for (const auto& ring : poly) {
    std::vector<tiles::WorldPoint> r;
    r.reserve(ring.size());
    for (const auto& p : ring)
      r.push_back(tiles::lonlat_to_world(
          p.lon, std::clamp(p.lat, -tiles::kMaxMercatorLatitude, tiles::kMaxMercatorLatitude)));
    if (r.size() > 1 && r.front() == r.back()) r.pop_back();
    if (r.size() < 3) {
      if (f.parts.empty()) return f;
      continue;
    }
    f.parts.push_back(std::move(r));
  }
  return f;
}

// A ring simplified, keeping every point on the bin's edge: the land of the next bin meets
// this one there, and the tiles join the two outlines only where their points match.
std::vector<tiles::Vec2> simplify_keeping_edge(const std::vector<tiles::WorldPoint>& ring,
                                               const tiles::Box& bin, double tolerance) {
  auto on_edge = [&](const tiles::WorldPoint& p) {
    return p.x == bin.min_x || p.x == bin.max_x || p.y == bin.min_y || p.y == bin.max_y;
  };
  std::size_t first = ring.size();
  for (std::size_t i = 0; i < ring.size() && first == ring.size(); ++i)
    if (on_edge(ring[i])) first = i;
  std::vector<tiles::Vec2> out;
  std::vector<tiles::Vec2> run;
  auto flush = [&] {
    if (run.size() < 2) return;
    auto s = tiles::simplify(run, tolerance);
    out.insert(out.end(), s.begin(), s.end() - 1);  // the run's end starts the next one
    run.erase(run.begin(), run.end() - 1);
  };
  if (first == ring.size()) {
    for (const auto& p : ring) run.push_back({p.x, p.y});
    run.push_back(run.front());
    flush();
    return out;
  }
  for (std::size_t k = 0; k <= ring.size(); ++k) {
    const auto& p = ring[(first + k) % ring.size()];
    run.push_back({p.x, p.y});
    if (k > 0 && on_edge(p)) flush();
  }
  return out;
}

// The polygon simplified for the zooms below full detail; empty parts when it is too small.
tiles::Feature simplified(const tiles::Feature& full, const tiles::Box& bin, int zoom) {
  const double unit = 1.0 / (kTilePixels * std::ldexp(1.0, zoom));
  tiles::Feature f;
  f.type = full.type;
  for (std::size_t i = 0; i < full.parts.size(); ++i) {
    auto s = simplify_keeping_edge(full.parts[i], bin, kSimplifyPx * unit);
    double area = 0;
    for (std::size_t a = 0, b = s.size() - 1; a < s.size(); b = a++)
      area += s[b].x * s[a].y - s[a].x * s[b].y;
    if (s.size() < 3 || std::abs(area / 2) < kMinRingAreaPx * unit * unit) {
      if (i == 0) return {};
      continue;
    }
    std::vector<tiles::WorldPoint> r;
    r.reserve(s.size());
    for (const auto& p : s) r.push_back({p.x, p.y});
    f.parts.push_back(std::move(r));
  }
  return f;
}

}  // namespace

void read_shore_segments(std::istream& in, const std::function<void(ShoreSegment&&)>& visit) {
  std::string line;
  std::size_t line_no = 0;
  ShoreSegment seg;
  bool open = false;
  auto flush = [&] {
    if (open && !seg.points.empty()) visit(std::move(seg));
    seg = ShoreSegment{};
  };
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '>') {
      flush();
      open = true;
      int bin = -1, level = 0;
      char kind[8] = {};
      if (std::sscanf(line.c_str(), "> %7s Bin # %d, Level %d", kind, &bin, &level) != 3 ||
          (std::strcmp(kind, "Shore") != 0 && std::strcmp(kind, "River") != 0) || bin < 0 ||
          bin >= kBinsPerRow * kBinRows)
        throw std::runtime_error("line " + std::to_string(line_no) +
                                 ": not a segment header (\"> Shore Bin # N, Level L\" or "
                                 "\"> River Bin # N, Level L\")");
      seg.bin = bin;
      seg.level = level;
      seg.river = kind[0] == 'R';
      continue;
    }
    const auto tab = line.find_first_of(" \t");
    Position p;
    const std::string_view lon(line.data(), tab == std::string::npos ? line.size() : tab);
    std::string_view rest =
        tab == std::string::npos ? std::string_view{} : std::string_view(line).substr(tab + 1);
    while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    rest = rest.substr(0, rest.find_first_of(" \t"));
    if (!open || !to_double(lon, p.lon) || !to_double(rest, p.lat) || std::abs(p.lat) > 90 ||
        std::abs(p.lon) > 360)
      throw std::runtime_error("line " + std::to_string(line_no) +
                               ": not a longitude and latitude of a segment");
    if (p.lon > 180) p.lon -= 360;
    seg.points.push_back(p);
  }
  flush();
}

std::vector<Polygon> assemble_bin(double west, double south,
                                  const std::vector<ShoreSegment>& segments,
                                  bool dry_without_shore) {
  std::vector<Ring> rings;
  struct Open {
    const ShoreSegment* seg;
    double in, out;  // edge positions of its ends
    bool used = false;
  };
  std::vector<Open> open;
  for (const auto& s : segments) {
    if (s.points.size() < 2) continue;
    const auto& a = s.points.front();
    const auto& b = s.points.back();
    if (std::abs(a.lon - b.lon) < kEdgeTolerance && std::abs(a.lat - b.lat) < kEdgeTolerance) {
      if (s.points.size() >= 4) rings.push_back(s.points);
      continue;
    }
    open.push_back({&s, edge_position(a, west, south), edge_position(b, west, south)});
  }
  // Open segments run from edge to edge with the land on their left: from where one leaves,
  // the land's outline goes on anticlockwise along the edge (the bin on its left) to where the
  // next one enters.
  for (auto& start : open) {
    if (start.used) continue;
    Ring ring;
    Open* cur = &start;
    for (std::size_t guard = 0; guard <= open.size() && cur && !cur->used; ++guard) {
      cur->used = true;
      ring.insert(ring.end(), cur->seg->points.begin(), cur->seg->points.end());
      const double out = cur->out;
      Open* next = nullptr;
      double best = 5;
      for (auto& o : open) {
        double d = o.in - out;
        if (d < 0) d += 4;
        if (d < best && (!o.used || &o == &start)) best = d, next = &o;
      }
      if (!next) break;
      // The corners passed on the way.
      const double target = out + best;
      for (int k = static_cast<int>(std::floor(out)) + 1; k <= target; ++k)
        if (k > out) ring.push_back(corner(k - 1, west, south));
      cur = next;
      if (cur == &start) break;
    }
    if (ring.size() >= 3) {
      ring.push_back(ring.front());
      rings.push_back(std::move(ring));
    }
  }
  std::vector<Ring> outers, holes;
  for (auto& r : rings) (ring_area(r) > 0 ? outers : holes).push_back(std::move(r));
  if (open.empty()) {
    // Only rings inside the bin: the outermost say what lies around them.
    bool dry = dry_without_shore;
    const Ring* outermost = nullptr;
    double largest = 0;
    for (const auto* set : {&outers, &holes})
      for (const auto& r : *set)
        if (std::abs(ring_area(r)) > largest) largest = std::abs(ring_area(r)), outermost = &r;
    if (outermost) dry = ring_area(*outermost) < 0;
    if (dry)
      outers.push_back({{west, south},
                        {west + 1, south},
                        {west + 1, south + 1},
                        {west, south + 1},
                        {west, south}});
  }
  std::vector<Polygon> out;
  std::vector<Bounds> bounds;
  std::vector<double> areas;
  for (auto& r : outers) {
    Bounds b;
    for (const auto& p : r) b.add(p);
    bounds.push_back(b);
    areas.push_back(ring_area(r));
    out.push_back({std::move(r)});
  }
  // Each lake goes to the smallest land ring around it.
  for (auto& h : holes) {
    const Position probe = h.front();
    std::size_t best = out.size();
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (!bounds[i].holds(probe) || !contains(out[i][0], probe)) continue;
      if (best == out.size() || areas[i] < areas[best]) best = i;
    }
    if (best < out.size()) out[best].push_back(std::move(h));
  }
  return out;
}

ShorelineConverted convert_shoreline(std::istream& dump, const std::set<int>& dry_bins,
                                     const std::string& edition,
                                     const std::function<void(const std::string&)>& progress) {
  std::map<int, std::vector<ShoreSegment>> bins;
  std::vector<ShoreSegment> rivers;
  std::size_t segments = 0, points = 0;
  read_shore_segments(dump, [&](ShoreSegment&& s) {
    if (s.river) {
      rivers.push_back(std::move(s));
      return;
    }
    ++segments;
    points += s.points.size();
    bins[s.bin].push_back(std::move(s));
  });
  progress("read " + std::to_string(segments) + " shoreline segments (" + std::to_string(points) +
           " points) in " + std::to_string(bins.size()) + " bins, and " +
           std::to_string(rivers.size()) + " river segments");
  ShorelineConverted out;
  const std::string river_props = nlohmann::json{{"class", "river"}}.dump();
  std::size_t river_rows = 0;
  for (const auto& r : rivers) {
    if (r.level < 1 || r.level >= static_cast<int>(std::size(kRiverMinZoom)) || r.points.size() < 2)
      continue;
    const int min_zoom = kRiverMinZoom[r.level];
    tiles::Feature full;
    full.type = tiles::GeomType::line;
    std::vector<tiles::WorldPoint> line;
    line.reserve(r.points.size());
    for (const auto& p : r.points)
      line.push_back(tiles::lonlat_to_world(
          p.lon, std::clamp(p.lat, -tiles::kMaxMercatorLatitude, tiles::kMaxMercatorLatitude)));
    if (min_zoom < kFullDetailZoom) {
      std::vector<tiles::Vec2> pts;
      pts.reserve(line.size());
      for (const auto& p : line) pts.push_back({p.x, p.y});
      const double unit = 1.0 / (kTilePixels * std::ldexp(1.0, kFullDetailZoom - 1));
      tiles::Feature coarse;
      coarse.type = tiles::GeomType::line;
      std::vector<tiles::WorldPoint> c;
      for (const auto& p : tiles::simplify(pts, kSimplifyPx * unit)) c.push_back({p.x, p.y});
      coarse.parts.push_back(std::move(c));
      out.rows.push_back(store::BasemapRow{"waterway", min_zoom, kFullDetailZoom - 1, river_props,
                                           encode_geometry(coarse)});
      ++river_rows;
    }
    full.parts.push_back(std::move(line));
    out.rows.push_back(store::BasemapRow{"waterway", std::max(min_zoom, kFullDetailZoom),
                                         tiles::kMaxTileZoom, river_props, encode_geometry(full)});
    ++river_rows;
  }
  const nlohmann::json props = nlohmann::json::object();
  auto store_polygon = [&](const Polygon& poly, const tiles::Box& bin) {
    const auto full = world_feature(poly);
    if (full.parts.empty()) return;
    const auto coarse = simplified(full, bin, kFullDetailZoom - 1);
    if (!coarse.parts.empty())
      out.rows.push_back(store::BasemapRow{"land", kShorelineMinZoom, kFullDetailZoom - 1,
                                           props.dump(), encode_geometry(coarse)});
    out.rows.push_back(store::BasemapRow{"land", kFullDetailZoom, tiles::kMaxTileZoom, props.dump(),
                                         encode_geometry(full)});
  };
  std::size_t done = 0;
  for (int bin = 0; bin < kBinsPerRow * kBinRows; ++bin) {
    const Position sw = bin_corner(bin);
    const auto it = bins.find(bin);
    static const std::vector<ShoreSegment> none;
    const auto& segs = it == bins.end() ? none : it->second;
    if (segs.empty() && !dry_bins.count(bin)) continue;
    // The bin's edges in world units, computed as its points on them are.
    const auto a = tiles::lonlat_to_world(
        sw.lon, std::clamp(sw.lat + 1, -tiles::kMaxMercatorLatitude, tiles::kMaxMercatorLatitude));
    const auto b = tiles::lonlat_to_world(
        sw.lon + 1, std::clamp(sw.lat, -tiles::kMaxMercatorLatitude, tiles::kMaxMercatorLatitude));
    const tiles::Box box{a.x, a.y, b.x, b.y};
    for (const auto& poly : assemble_bin(sw.lon, sw.lat, segs, dry_bins.count(bin) > 0))
      store_polygon(poly, box);
    if (++done % 5000 == 0)
      progress("closed " + std::to_string(done) + " bins into " +
               std::to_string(out.rows.size() - river_rows) + " land pieces");
  }
  progress("closed " + std::to_string(done) + " bins into " +
           std::to_string(out.rows.size() - river_rows) + " land pieces; " +
           std::to_string(river_rows) + " river lines");
  out.info = store::ShorelineInfo{"GSHHG", edition,
                                  std::string("GSHHG ") + edition +
                                      " full resolution, shorelines and permanent rivers; " +
                                      std::string(kShorelineRevision),
                                  iso8601_utc(Clock().now_s()), 0};
  return out;
}

std::size_t import_shoreline(sqlite::Pool& pool, const std::filesystem::path& path,
                             const std::function<void(const std::string&)>& progress) {
  ShorelineConverted converted;
  if (std::filesystem::is_regular_file(path)) {
    progress("reading " + path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    try {
      converted = convert_shoreline(in, {}, "dump", progress);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(path.string() + ": " + e.what());
    }
  } else {
    if (!std::filesystem::exists(path / "binned_GSHHS_f.nc"))
      throw std::runtime_error(path.string() +
                               " holds no full-resolution GSHHG (binned_GSHHS_f.nc; Debian: "
                               "apt-get install gmt gmt-gshhg-full)");
    TempDir temp;
    // GMT runs in the temporary folder (it leaves a gmt.history file where it runs), so the
    // data folder is named absolutely.
    const std::string dir = "--DIR_GSHHG=" + std::filesystem::absolute(path).string();
    const std::string quiet = "--GMT_HISTORY=false";
    progress("GMT writes the full-resolution shoreline out (about half a minute)");
    std::string messages;
    std::string text =
        run_gmt({"gmt", "coast", "-Rd", "-Df", "-M", "-W", "-A0/1/4", "-V", dir, quiet}, temp.path,
                &messages);
    std::string edition = "unknown";
    if (const auto at = messages.find("GSHHG version "); at != std::string::npos) {
      const auto start = at + std::strlen("GSHHG version ");
      edition = messages.substr(start, messages.find_first_of(" \r\n", start) - start);
    }
    // The bins without shoreline are all land or all water: GMT says which of their
    // centres are land.
    std::set<int> with_shore;
    for (std::size_t at = text.find('>'); at != std::string::npos; at = text.find("\n>", at)) {
      if (text[at] == '\n') ++at;
      // sscanf would measure the whole rest of the text on each call: one line at a time.
      const std::string header = text.substr(at, text.find('\n', at) - at);
      int bin = 0, level = 0;
      if (std::sscanf(header.c_str(), "> Shore Bin # %d, Level %d", &bin, &level) == 2)
        with_shore.insert(bin);
      ++at;
    }
    progress("GMT writes the permanent rivers out");
    text += run_gmt({"gmt", "coast", "-Rd", "-Df", "-M", "-Ir", dir, quiet}, temp.path);
    std::istringstream dump(std::move(text));
    const auto centres = temp.path / "centres.txt";
    {
      std::ofstream c(centres);
      for (int bin = 0; bin < kBinsPerRow * kBinRows; ++bin) {
        if (with_shore.count(bin)) continue;
        const Position sw = bin_corner(bin);
        c << sw.lon + 0.5 << ' ' << sw.lat + 0.5 << '\n';
      }
    }
    const std::string kept =
        run_gmt({"gmt", "select", centres.string(), "-Df", "-Ns/k/s/k/s", dir, quiet}, temp.path);
    std::set<int> dry;
    std::istringstream k(kept);
    double lon, lat;
    while (k >> lon >> lat) {
      const int col = static_cast<int>(std::floor(lon < 0 ? lon + 360 : lon));
      const int row = static_cast<int>(std::floor(90 - lat));
      dry.insert(row * kBinsPerRow + col);
    }
    progress(std::to_string(dry.size()) + " bins without shoreline are land");
    converted = convert_shoreline(dump, dry, edition, progress);
  }
  progress("storing " + std::to_string(converted.rows.size()) + " features");
  store::MapStore(pool).replace_shoreline(converted.info, converted.rows);
  return converted.rows.size();
}

bool has_current_shoreline(sqlite::Pool& pool) {
  const auto info = store::MapStore(pool).shoreline_info();
  return info && info->version.ends_with(kShorelineRevision);
}

std::optional<ShorelineSource> shoreline_source(sqlite::Pool& pool) {
  const auto info = store::MapStore(pool).shoreline_info();
  if (!info) return std::nullopt;
  return ShorelineSource{"GSHHG", "https://www.soest.hawaii.edu/pwessel/gshhg/", info->edition,
                         info->imported_at, "LGPL-3.0-or-later"};
}

}  // namespace crewdesk::basemap
