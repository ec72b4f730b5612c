// The importer against the real SQLite store: what it stores, what it reports, and that a
// failed, interrupted or concurrent import never disturbs the served data set.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>

#include "navdata/airac.hpp"
#include "navdata/importer.hpp"
#include "store/navdata_store.hpp"
#include "store/sqlite/sqlite.hpp"
#include "store/sqlite_store.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

namespace fs = std::filesystem;
using navdata::FileKind;
using navdata::InputFile;

std::string fixture(const std::string& name) {
  return std::string(CREWDESK_TEST_FIXTURES) + "/xplane/" + name;
}

std::vector<InputFile> create_fixture_files() {
  return {{fixture("apt.dat"), FileKind::apt},
          {fixture("nav.dat"), FileKind::nav},
          {fixture("fix.dat"), FileKind::fix},
          {fixture("awy.dat"), FileKind::awy}};
}

std::vector<InputFile> create_v1100_files() {
  return {{fixture("v1100/apt.dat"), FileKind::apt},
          {fixture("v1100/earth_nav.dat"), FileKind::nav},
          {fixture("v1100/earth_fix.dat"), FileKind::fix},
          {fixture("v1100/earth_awy.dat"), FileKind::awy}};
}

// A gzip copy of `source` cut in the middle: reading it fails after part of the data.
std::string create_truncated_gzip(const fs::path& dir, const std::string& source,
                                  const std::string& name) {
  std::ifstream in(source, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path whole = dir / ("whole-" + name);
  gzFile gz = gzopen(whole.c_str(), "wb");
  gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
  gzclose(gz);
  std::ifstream zin(whole, std::ios::binary);
  const std::string packed((std::istreambuf_iterator<char>(zin)), std::istreambuf_iterator<char>());
  const fs::path cut = dir / name;
  std::ofstream(cut, std::ios::binary) << packed.substr(0, packed.size() * 2 / 3);
  return cut.string();
}

class NavdataImport : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = std::make_unique<store::SqliteStore>(store::database_file(dir_.path()), 2);
    nav_ = store::make_sqlite_navdata_store(main_->pool());
  }

  navdata::ImportResult import(const std::vector<InputFile>& files) {
    navdata::ImportOptions o;
    o.files = files;
    o.today = *navdata::parse_date("2026-03-01");
    o.model = &navdata::MagneticModel::builtin();
    auto writer = nav_->writer();
    return navdata::import_xplane(o, *writer);
  }

  std::int64_t count(const std::string& table) {
    auto c = main_->pool().acquire();
    auto s = c->prepare("SELECT count(*) FROM " + table);
    s.step();
    return s.int64(0);
  }

  TempDir dir_;
  std::unique_ptr<store::SqliteStore> main_;
  std::unique_ptr<store::NavdataStore> nav_;
};

TEST_F(NavdataImport, StoresTheRecordsAndReportsBrokenLinesByFileAndLine) {
  const auto r = import(create_fixture_files());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.counts.at("airports"), 9u);
  EXPECT_EQ(r.counts.at("vhf_navaids"), 4u);
  EXPECT_EQ(r.counts.at("ils"), 4u);
  EXPECT_EQ(r.counts.at("waypoints"), 8u);
  EXPECT_EQ(r.counts.at("airways"), 3u);
  EXPECT_EQ(r.report.malformed_count(), 11u);
  bool saw_nav_line = false;
  for (const auto& m : r.report.first_malformed()) {
    saw_nav_line |= m.file == fixture("nav.dat") && m.line == 9 &&
                    m.reason == "navaid row has a non-numeric field";
  }
  EXPECT_TRUE(saw_nav_line);

  const auto d = nav_->current_dataset();
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->cycle, "1310");
  EXPECT_EQ(d->cycle_text, "2013.10");
  EXPECT_EQ(d->declination_date, "2025-01-01");  // older than the model: its epoch, and it says so
  EXPECT_NE(d->declination_note.find("older than WMM-2025"), std::string::npos)
      << d->declination_note;

  const auto ksea = nav_->airport_by_ident("KSEA");
  ASSERT_TRUE(ksea.has_value());
  EXPECT_EQ(ksea->ifr_capability, "Y");
  const auto runways = nav_->runways(ksea->id);
  ASSERT_EQ(runways.size(), 4u);
  EXPECT_EQ(runways[0].ident, "RW16L");
  EXPECT_EQ(runways[0].llz_identifier, "ISNQ");
  EXPECT_EQ(runways[0].llz_category, "1");
  ASSERT_TRUE(runways[0].magnetic_bearing.has_value());
  EXPECT_NEAR(*runways[0].magnetic_bearing, 165.3, 0.5);
  EXPECT_FALSE(runways[2].llz_identifier.has_value());
  EXPECT_EQ(nav_->frequencies(ksea->id).size(), 4u);

  const auto egll = nav_->airport_by_ident("EGLL");
  ASSERT_TRUE(egll.has_value());
  const auto layout = nav_->layout(egll->id);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->rows, 10u);
  EXPECT_NE(layout->text.find("Stand 118"), std::string::npos);

  const auto v4 = nav_->airway_by_ident("V4");
  ASSERT_EQ(v4.size(), 4u);
  EXPECT_EQ(v4.front().waypoint_identifier, "LOFAL");
  EXPECT_EQ(v4.back().waypoint_identifier, "VAMPS");
}

TEST_F(NavdataImport, ReadsTheXPlane11Layout) {
  const auto r = import(create_v1100_files());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.report.malformed_count(), 1u);  // NOWHR is in no file
  EXPECT_EQ(r.report.first_malformed()[0].reason,
            "airway fix NOWHR (K1) is in none of the navaid and fix files");
  EXPECT_EQ(nav_->current_dataset()->cycle, "2501");
  EXPECT_EQ(nav_->current_dataset()->declination_date, "2025-01-23");

  const auto zspd = nav_->airport_by_ident("ZSPD");
  ASSERT_TRUE(zspd.has_value());
  EXPECT_EQ(zspd->iata, "PVG");
  EXPECT_EQ(zspd->city, "Shanghai");
  EXPECT_EQ(zspd->transition_level_ft, 11800);
  EXPECT_EQ(zspd->ref_source, "metadata");
  EXPECT_DOUBLE_EQ(*zspd->lat, 31.143378);
  EXPECT_EQ(nav_->runways(zspd->id)[0].llz_identifier, "IPD");
  const auto freqs = nav_->frequencies(zspd->id);
  ASSERT_EQ(freqs.size(), 3u);
  EXPECT_DOUBLE_EQ(freqs[1].mhz, 118.425);

  const auto v4 = nav_->airway_by_ident("V4");
  ASSERT_EQ(v4.size(), 3u);
  const auto v999 = nav_->airway_by_ident("V999");
  ASSERT_EQ(v999.size(), 2u);  // BF to SEA; the unresolved segment is left out
  EXPECT_EQ(nav_->ils_by_airport("ZSPD")[0].dme_lat.has_value(), true);
}

TEST_F(NavdataImport, KeepsAirportIdsAcrossImportsAndReplacesTheWholeSet) {
  ASSERT_TRUE(import(create_fixture_files()).ok);
  const auto first = nav_->airport_by_ident("ZSPD")->id;
  const auto old_set = nav_->current_dataset()->id;
  ASSERT_TRUE(import(create_v1100_files()).ok);
  EXPECT_EQ(nav_->airport_by_ident("ZSPD")->id, first);
  EXPECT_NE(nav_->current_dataset()->id, old_set);
  EXPECT_FALSE(nav_->airport_by_ident("KSEA").has_value()) << "the new set has no KSEA";
  EXPECT_TRUE(nav_->airport_by_ident("K00").has_value());
  // The retired set's rows are gone.
  EXPECT_EQ(count("nav_airports"), 3);
  EXPECT_EQ(count("nav_datasets"), 1);
}

TEST_F(NavdataImport, AFailedImportLeavesTheServedDataAsItWas) {
  ASSERT_TRUE(import(create_fixture_files()).ok);
  const auto before = nav_->current_dataset()->id;
  const auto airports = count("nav_airports");
  auto files = create_v1100_files();
  files[0].path = create_truncated_gzip(dir_.path(), fixture("apt.dat"), "apt.dat.gz");
  const auto r = import(files);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("apt.dat.gz: read error"), std::string::npos) << r.error;
  EXPECT_EQ(nav_->current_dataset()->id, before);
  EXPECT_EQ(count("nav_airports"), airports);
  EXPECT_TRUE(nav_->airport_by_ident("KSEA").has_value());
  EXPECT_EQ(count("nav_datasets"), 1) << "the unfinished set is removed";
  EXPECT_EQ(count("nav_waypoints"), 8) << "the unfinished set's waypoints are removed";
}

TEST_F(NavdataImport, AKilledImportLeavesTheServedDataAndIsClearedByTheNext) {
  ASSERT_TRUE(import(create_fixture_files()).ok);
  const auto served = nav_->current_dataset()->id;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child writes more than one commit's worth of rows and dies without cleaning up.
    store::SqliteStore s(store::database_file(dir_.path()), 1);
    auto nav = store::make_sqlite_navdata_store(s.pool());
    auto w = nav->writer();
    w->begin(navdata::DatasetInfo{});
    navdata::StoredWaypoint wp;
    wp.ident = "DEAD";
    for (int i = 0; i < 25000; ++i) w->add_waypoint(wp);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(nav_->current_dataset()->id, served);
  EXPECT_TRUE(nav_->waypoints_by_ident("DEAD").empty());
  EXPECT_GE(count("nav_waypoints"), 20000) << "the child's first commit is on disk";

  ASSERT_TRUE(import(create_v1100_files()).ok);
  EXPECT_EQ(count("nav_waypoints"), 3);
  EXPECT_EQ(count("nav_datasets"), 1);
}

// An old data set larger than one removal step: `waypoints` fixes named OLDWP.
std::int64_t create_large_set(store::NavdataStore& nav, int waypoints) {
  auto w = nav.writer();
  const auto id = w->begin(navdata::DatasetInfo{});
  navdata::StoredWaypoint wp;
  wp.ident = "OLDWP";
  for (int i = 0; i < waypoints; ++i) w->add_waypoint(wp);
  w->commit(navdata::DatasetInfo{});
  return id;
}

// The switch and the removal of the old set are separate short transactions: after each step
// of the import a user write that does not wait at all gets the lock, readers see either the
// whole old set or the whole new one, and no step removes more than one batch of rows.
TEST_F(NavdataImport, HoldsTheWriteLockOnlyForShortSteps) {
  const int old_waypoints = 2 * static_cast<int>(store::kNavdataRowsPerDelete) + 1;
  const auto old_set = create_large_set(*nav_, old_waypoints);
  const auto user = main_->accounts().create("pilot", "hash", 1);
  ASSERT_TRUE(user.has_value());
  sqlite::Connection user_writes(store::database_file(dir_.path()), /*busy_timeout_ms=*/0);

  std::vector<store::ImportStep> steps;
  std::int64_t old_rows_before = old_waypoints;
  int writes = 0;
  auto watched = store::make_sqlite_navdata_store(main_->pool(), [&](store::ImportStep step) {
    steps.push_back(step);
    EXPECT_NO_THROW(user_writes
                        .prepare("INSERT INTO history (user_id, item_type, item_id, created_at, "
                                 "updated_at) VALUES (?1, 'airport', ?2, 1, 1)")
                        .bind_all(*user, std::to_string(++writes))
                        .run())
        << "the lock was taken after step " << steps.size();
    const bool switched = nav_->current_dataset_id() != old_set;
    EXPECT_EQ(nav_->waypoints_by_ident("OLDWP").size(), switched ? 0u : old_waypoints);
    EXPECT_EQ(nav_->waypoints_by_ident("CIDUG").size(), switched ? 1u : 0u);
    const auto old_rows = count("nav_waypoints WHERE dataset_id = " + std::to_string(old_set));
    EXPECT_LE(old_rows_before - old_rows, static_cast<std::int64_t>(store::kNavdataRowsPerDelete));
    old_rows_before = old_rows;
  });
  navdata::ImportOptions o;
  o.files = create_fixture_files();
  o.model = &navdata::MagneticModel::builtin();
  auto writer = watched->writer();
  ASSERT_TRUE(navdata::import_xplane(o, *writer).ok);

  const auto switched = std::find(steps.begin(), steps.end(), store::ImportStep::switched);
  ASSERT_NE(switched, steps.end());
  EXPECT_TRUE(std::all_of(steps.begin(), switched, [](auto s) {
    return s == store::ImportStep::batch_written;
  })) << "the new set is written before the switch";
  EXPECT_GE(std::count(switched, steps.end(), store::ImportStep::old_rows_removed), 3)
      << "the old set goes in several steps after the switch";
  EXPECT_EQ(count("nav_waypoints WHERE dataset_id = " + std::to_string(old_set)), 0);
  EXPECT_EQ(count("history"), writes);
}

// An import killed while it removes the old set leaves the new set served; the removal is
// finished by the next start.
TEST_F(NavdataImport, AnOldSetLeftHalfRemovedGoesAtTheNextStart) {
  const auto old_set = create_large_set(*nav_, 2 * static_cast<int>(store::kNavdataRowsPerDelete));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    store::SqliteStore s(store::database_file(dir_.path()), 1);
    auto nav = store::make_sqlite_navdata_store(s.pool(), [](store::ImportStep step) {
      if (step == store::ImportStep::old_rows_removed) _exit(0);
    });
    navdata::ImportOptions o;
    o.files = create_fixture_files();
    o.model = &navdata::MagneticModel::builtin();
    auto w = nav->writer();
    navdata::import_xplane(o, *w);
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(nav_->current_dataset_id(), old_set);
  EXPECT_TRUE(nav_->airport_by_ident("KSEA").has_value());
  const auto left = count("nav_waypoints WHERE dataset_id = " + std::to_string(old_set));
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 2 * static_cast<std::int64_t>(store::kNavdataRowsPerDelete));

  EXPECT_GT(store::remove_navdata_leftovers(main_->pool(), {}), 0u);
  EXPECT_EQ(count("nav_waypoints WHERE dataset_id = " + std::to_string(old_set)), 0);
  EXPECT_EQ(count("nav_datasets"), 1);
  EXPECT_TRUE(nav_->airport_by_ident("KSEA").has_value());
}

TEST_F(NavdataImport, RunsOneImportAtATime) {
  auto first = nav_->writer();
  try {
    auto second = nav_->writer();
    FAIL() << "a second writer was granted";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "another navigation data import is running on this database");
  }
}

TEST(NavdataInputFiles, FindsFilesByNameAndRefusesWhatItCannotRead) {
  std::string error;
  const auto dir = navdata::find_input_files({fixture("v1100")}, error);
  ASSERT_TRUE(dir.has_value()) << error;
  EXPECT_EQ(dir->size(), 4u);

  const struct {
    std::vector<std::string> paths;
    const char* error_part;
  } cases[] = {
      {{}, "no files given"},
      {{fixture("nope.dat")}, "no such file"},
      {{fixture("apt.dat"), fixture("v1100/apt.dat")}, "more than one apt.dat given"},
      {{std::string(CREWDESK_TEST_FIXTURES) + "/xplane/../weather"},
       "no apt.dat, nav.dat, fix.dat or awy.dat"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(navdata::find_input_files(c.paths, error).has_value());
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace crewdesk::testing
