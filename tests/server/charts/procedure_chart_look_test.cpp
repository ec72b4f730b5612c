// Procedure charts of real catalogue answers for a person to look at (disabled; they write
// PNG and PDF files to <temp>/charts_look):
//   the fixture procedures of ZSAM from the CIFP file, resolved against the ARINC 424 fixture:
//     charts_tests --gtest_also_run_disabled_tests --gtest_filter='*LookAtCifp*'
//   the sample procedures of an airport of a full data set:
//     CREWDESK_CHART_NAVDATA=/work/navdata CREWDESK_CHART_AIRPORTS=KSFO
//     charts_tests --gtest_also_run_disabled_tests --gtest_filter='*LookAtSamples*'
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "charts/procedure_chart.hpp"
#include "fixture_procedures.hpp"
#include "navdata/convert.hpp"
#include "navdata/line_reader.hpp"
#include "navdata/magnetic_model.hpp"
#include "navdata/parse_report.hpp"
#include "navdata/xplane_parsers.hpp"
#include "procedures/catalogue.hpp"
#include "procedures/cifp.hpp"
#include "procedures/resolver.hpp"
#include "procedures/sample_procedures.hpp"

namespace crewdesk::charts {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kNearbyNm = 40;

double nm_between(double lat1, double lon1, double lat2, double lon2) {
  const double k = std::cos((lat1 + lat2) / 2 * M_PI / 180);
  return std::hypot((lat2 - lat1) * 60, (lon2 - lon1) * 60 * k);
}

fs::path look_folder() {
  fs::path out = fs::path(::testing::TempDir()) / "charts_look";
  fs::create_directories(out);
  return out;
}

// One chart per procedure of the catalogue, each with every runway it serves.
void draw_catalogue(const ProcedureChartInput& base, const json& catalogue,
                    const std::string& prefix) {
  std::map<std::pair<std::string, std::string>, ProcedureChartInput> charts;
  for (const auto& [key, entry] : catalogue["runways"].items())
    for (const auto& [list, kind] :
         {std::pair{"sids", "SID"}, std::pair{"stars", "STAR"}, std::pair{"apps", "APP"}})
      for (const auto& p : entry[list]) {
        const std::string id = p["procedure_identifier"];
        auto [it, added] = charts.try_emplace({kind, id}, base);
        it->second.kind = kind;
        it->second.procedure_identifier = id;
        it->second.uses.push_back({key, entry, p});
      }
  const fs::path out = look_folder();
  for (const auto& [name, in] : charts) {
    const std::string file = prefix + "_" + name.first + "_" + name.second;
    std::ofstream(out / (file + ".png"), std::ios::binary)
        << render_procedure_chart_png(in, 1654, 2339);
    std::ofstream(out / (file + ".pdf"), std::ios::binary) << render_procedure_chart_pdf(in);
    std::cout << "wrote " << (out / file).string() << ".{png,pdf}\n";
  }
}

std::string opposite_of(const std::string& ident) {
  const int n = std::stoi(ident.substr(2, 2));
  std::string out = "RW";
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02d", n > 18 ? n - 18 : n + 18);
  out += digits;
  if (ident.size() > 4) out += ident[4] == 'L' ? 'R' : (ident[4] == 'R' ? 'L' : ident[4]);
  return out;
}

TEST(ProcedureChartLook, DISABLED_LookAtCifp) {
  const std::string fixtures = CREWDESK_PROCEDURE_FIXTURES;
  const auto records = procedures::testing::read_records(fixtures + "/arinc424.txt");
  std::string error;
  auto reader = navdata::LineReader::open(fixtures + "/cifp/ZSAM.dat", error);
  ASSERT_TRUE(reader) << error;
  navdata::ParseReport report;
  procedures::CifpData cifp;
  ASSERT_TRUE(procedures::read_cifp(*reader, "ZSAM", report, cifp, error)) << error;
  procedures::Arinc424FixLookup lookup(records);
  procedures::ResolutionReport resolution;
  procedures::AirportProcedures procs;
  procs.airport = "ZSAM";
  procs.source = {"cifp", "2513", "X-Plane CIFP"};
  procs.legs = procedures::resolve_legs(cifp.legs, lookup, resolution);
  procs.runways = cifp.runways;

  ProcedureChartInput base;
  double variation = 0;
  for (const auto& a : records.airports)
    if (a.ident == "ZSAM") {
      base.airport.ident = base.airport.icao_code = a.ident;
      base.airport.name = a.name;
      base.airport.lat = a.position.lat;
      base.airport.lon = a.position.lon;
      if (a.elevation_ft) base.airport.elevation_ft = *a.elevation_ft;
      base.airport.transition_altitude_ft = a.transition_altitude_ft;
      variation = a.magnetic_variation.value_or(0);
    }
  std::vector<procedures::CatalogueRunway> runways;
  for (const auto& r : cifp.runways) {
    procedures::CatalogueRunway c{r.ident, r.threshold, r.threshold_elevation_ft, variation, {}};
    if (r.bearing) c.true_bearing = r.bearing_true ? *r.bearing : *r.bearing + variation;
    runways.push_back(c);
    navdata::StoredRunway s;
    s.ident = r.ident;
    s.opposite_ident = opposite_of(r.ident);
    s.lat = r.threshold.lat;
    s.lon = r.threshold.lon;
    if (r.width_ft) s.width_ft = *r.width_ft;
    s.declination = variation;
    base.runways.push_back(s);
  }
  for (const auto& n : records.navaids) {
    if (!n.position || nm_between(n.position->lat, n.position->lon, *base.airport.lat,
                                  *base.airport.lon) > kNearbyNm)
      continue;
    char frequency[16];
    const bool ndb = n.kind == procedures::NavaidKind::ndb;
    std::snprintf(frequency, sizeof frequency, ndb ? "%.0f" : "%.2f", n.frequency);
    base.navaids.push_back({n.ident, n.name, ndb ? "NDB" : (n.dme_position ? "VOR-DME" : "VOR"),
                            frequency, n.position->lat, n.position->lon});
  }
  base.source_line = "X-Plane CIFP 2513 (test fixture)";
  base.dataset.source = "test fixture";
  base.dataset.cycle = "2513";
  const json catalogue = json::parse(procedures::catalogue_json(
      "ZSAM", runways, &procs, procedures::CatalogueType::all, variation));
  draw_catalogue(base, catalogue, "ZSAM");
}

TEST(ProcedureChartLook, DISABLED_LookAtSamples) {
  const char* folder = std::getenv("CREWDESK_CHART_NAVDATA");
  const char* wanted = std::getenv("CREWDESK_CHART_AIRPORTS");
  ASSERT_NE(folder, nullptr) << "set CREWDESK_CHART_NAVDATA to a folder with apt/nav/fix.dat.gz";
  const std::string idents = wanted != nullptr ? wanted : "KSFO";
  std::string error;
  navdata::ParseReport report;

  std::vector<navdata::BuiltAirport> airports;
  {
    auto reader = navdata::LineReader::open(std::string(folder) + "/apt.dat.gz", error);
    ASSERT_TRUE(reader) << error;
    const auto header = navdata::read_header(*reader, error);
    ASSERT_TRUE(header) << error;
    navdata::AirportContext ctx;
    ctx.model = &navdata::MagneticModel::builtin();
    ctx.declination_year = 2026.0;
    ctx.declination_date = "2026-01-01";
    ctx.layout_format = "apt.dat 1100";
    ASSERT_TRUE(navdata::parse_apt(
        *reader, *header, report,
        [&](navdata::Airport&& a) {
          if (("," + idents + ",").find("," + a.ident + ",") != std::string::npos)
            airports.push_back(navdata::build_airport(a, 1, ctx));
        },
        {}, error))
        << error;
  }
  std::vector<navdata::NavRecord> navs;
  std::vector<navdata::FixRecord> fixes;
  {
    auto reader = navdata::LineReader::open(std::string(folder) + "/nav.dat.gz", error);
    ASSERT_TRUE(reader) << error;
    const auto header = navdata::read_header(*reader, error);
    ASSERT_TRUE(header) << error;
    ASSERT_TRUE(navdata::parse_nav(*reader, *header, report, navs, {}, error)) << error;
  }
  {
    auto reader = navdata::LineReader::open(std::string(folder) + "/fix.dat.gz", error);
    ASSERT_TRUE(reader) << error;
    const auto header = navdata::read_header(*reader, error);
    ASSERT_TRUE(header) << error;
    ASSERT_TRUE(navdata::parse_fix(*reader, *header, report, fixes, {}, error)) << error;
  }
  for (const auto& built : airports) {
    const auto& a = built.airport;
    ASSERT_TRUE(a.lat && a.lon);
    const procedures::LatLon centre{*a.lat, *a.lon};
    std::vector<procedures::SampleRunway> ends;
    std::vector<procedures::CatalogueRunway> runways;
    for (const auto& r : built.runways) {
      if (r.water || !r.true_bearing) continue;
      ends.push_back({r.ident,
                      {r.lat, r.lon},
                      *r.true_bearing,
                      r.declination.value_or(0),
                      a.elevation_ft.value_or(0)});
      runways.push_back({r.ident, {r.lat, r.lon}, a.elevation_ft, r.declination, r.true_bearing});
    }
    std::vector<procedures::SampleFix> nearby;
    ProcedureChartInput base;
    for (const auto& n : navs) {
      const double d = nm_between(n.pos.lat, n.pos.lon, centre.lat, centre.lon);
      if (d > procedures::kSampleEnrouteMaxNm) continue;
      if (n.type == 3) nearby.push_back({n.ident, n.region, true, {n.pos.lat, n.pos.lon}});
      if ((n.type == 3 || n.type == 2) && d < kNearbyNm) {
        // nav.dat gives kHz for NDBs and tens of kHz for VORs.
        char frequency[16];
        if (n.type == 2)
          std::snprintf(frequency, sizeof frequency, "%ld", n.frequency);
        else
          std::snprintf(frequency, sizeof frequency, "%.2f",
                        static_cast<double>(n.frequency) / 100);
        base.navaids.push_back(
            {n.ident, n.name, n.type == 2 ? "NDB" : "VOR", frequency, n.pos.lat, n.pos.lon});
      }
    }
    for (const auto& f : fixes)
      if ((f.terminal.empty() || f.terminal == "ENRT") &&
          nm_between(f.pos.lat, f.pos.lon, centre.lat, centre.lon) <=
              procedures::kSampleEnrouteMaxNm)
        nearby.push_back({f.ident, f.region, false, {f.pos.lat, f.pos.lon}});
    const auto samples = procedures::generate_sample_procedures(a.ident, centre, ends, nearby);
    base.airport = a;
    base.runways = built.runways;
    base.generated = true;
    base.source_line = "Sample procedure, generated from the runways and nearby fixes";
    base.dataset.source = "X-Plane navigation data files";
    const std::optional<double> declination =
        runways.empty() ? std::nullopt : runways.front().magnetic_declination;
    const json catalogue = json::parse(procedures::catalogue_json(
        a.ident, runways, &samples, procedures::CatalogueType::all, declination));
    draw_catalogue(base, catalogue, a.ident);
  }
}

}  // namespace
}  // namespace crewdesk::charts
