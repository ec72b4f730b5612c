// Report files, the order of the sources, stale marking, source labels and the cache.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "expect_fields.hpp"
#include "weather/report_file.hpp"
#include "weather/settings.hpp"
#include "weather/weather_service.hpp"

namespace crewdesk::weather {
namespace {

using nlohmann::json;
using testing::expect_fields;

// The fixed present for the whole file. Groups such as 151150Z carry only day, hour and minute,
// and their month and year follow from this time.
const EpochSeconds kNow = epoch_from_utc(2024, 5, 15, 12, 0);

// Binary mode keeps the line endings as they are in the fixture. A file that cannot be opened
// yields an empty string, so a wrong path shows up as a wrong report count in the tests.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(CREWDESK_WEATHER_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReportFile, RawLinesKeepTheirOwnTimes) {
  const ReportFile file = read_report_file(read_fixture("reports.txt"), kNow);
  // Stops the test when the count is wrong, since the lines below index all four reports.
  ASSERT_EQ(file.reports.size(), 4u);
  expect_fields(json{{"s", file.reports[0].station}, {"t", file.reports[0].obs_time}},
                {{"s", "EGLL"}, {"t", epoch_from_utc(2024, 5, 15, 11, 50)}}, "first");
  // This report is from 06:20, and its age at `kNow` must not make the reader drop it. Marking it
  // stale is the service's work.
  EXPECT_EQ(file.reports[1].obs_time, epoch_from_utc(2024, 5, 15, 6, 20));
  // The indented change groups belong to the TAF above them.
  EXPECT_EQ(file.reports[2].kind, ReportKind::taf);
  // The lines are joined with single spaces, and their indentation does not survive in the raw
  // text.
  EXPECT_EQ(file.reports[2].raw,
            "TAF EGLL 151120Z 1512/1618 24012KT 9999 SCT030 BECMG 1515/1518 8000 BKN012 TEMPO "
            "1518/1522 4000 RA BKN008");
  EXPECT_EQ(file.reports[3].station, "KJFK");
  EXPECT_EQ(file.reports[3].obs_time, epoch_from_utc(2024, 5, 15, 11, 51));
  // Lines that cannot be used are listed with a line number and a reason, while the usable ones
  // around them are still returned.
  ASSERT_EQ(file.problems.size(), 2u);
  EXPECT_EQ(file.problems[0].line, 12u);
  EXPECT_EQ(file.problems[0].message, "no observation time (ddhhmmZ)");
  EXPECT_EQ(file.problems[1].message, "NIL report (no observation)");
}

TEST(ReportFile, ContinuationIsDecidedByTheGroupsWholeShape) {
  struct Case {
    const char* line;
    bool continues;
  };
  // The pairs differ by little. FM with four or six digits is a change group, with five it is not;
  // TX20/1514Z is a temperature, but without the Z it is not. Case, leading blanks and a closing =
  // make no difference.
  const Case cases[] = {
      {"FM151800 27012KT P6SM", true},
      {"FM1800 27012KT", true},
      {"  fm151800 27012kt", true},
      {"FM151800=", true},
      {"BECMG 1515/1518 8000", true},
      {"TEMPO 1518/1522 4000 RA", true},
      {"INTER 1518/1522 SHRA", true},
      {"PROB30 1600/1604 0800 FG", true},
      {"PROB40 TEMPO 1606/1609 BR", true},
      {"TX20/1514Z TN10/1605Z", true},
      {"TNM02/1606Z", true},
      {"1518/1522 4000 RA", true},
      {"RMK NXT FCST BY 151800Z", true},
      // Station codes that begin like groups open reports of their own.
      {"TNCM 151200Z 09012KT 9999 FEW020 29/22 Q1014", false},
      {"TNCA 151200Z 09012KT 9999 FEW020 29/22 Q1014", false},
      {"TXKF 151155Z 09012KT 9999 FEW020 25/20 Q1016", false},
      {"FMEE 151130Z 1512/1618 12010KT 9999 FEW020", false},
      {"FMMI 151200Z 09008KT 9999 FEW020 22/14 Q1020", false},
      {"PROBLEM", false},
      {"TEMPORARY", false},
      {"FM15180", false},
      {"TX20/1514", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_taf_continuation(c.line), c.continues) << c.line;

  // A TAF followed by reports of stations whose codes start with TN, TX and FM: each keeps its
  // report, and the TAF gains nothing.
  const std::string taf = "TAF TNCM 151100Z 1512/1618 09012KT 9999 FEW020 TX30/1518Z TN24/1610Z";
  // Seven lines give six reports: FM151800 joins the FMEE forecast above it, while FMEE and FMMI
  // open their own. The FMEE line lacks the word TAF and must be recognised by its validity group.
  const ReportFile file = read_report_file(taf +
                                               "\n"
                                               "TNCM 151200Z 09012KT 9999 FEW020 29/22 Q1014\n"
                                               "TAF TXKF 151100Z 1512/1618 09012KT 9999 FEW020\n"
                                               "TXKF 151155Z 09012KT 9999 FEW020 25/20 Q1016\n"
                                               "FMEE 151130Z 1512/1618 12010KT 9999 FEW020\n"
                                               "FM151800 14015KT 9999 SCT025\n"
                                               "FMMI 151200Z 09008KT 9999 FEW020 22/14 Q1020\n",
                                           kNow);
  EXPECT_TRUE(file.problems.empty());
  ASSERT_EQ(file.reports.size(), 6u);
  // Station and kind are checked as a pair, because TNCM and TXKF each appear once as a TAF and
  // once as a METAR.
  const std::pair<const char*, ReportKind> expected[] = {
      {"TNCM", ReportKind::taf},   {"TNCM", ReportKind::metar}, {"TXKF", ReportKind::taf},
      {"TXKF", ReportKind::metar}, {"FMEE", ReportKind::taf},   {"FMMI", ReportKind::metar}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(file.reports[i].station, expected[i].first) << i;
    EXPECT_EQ(file.reports[i].kind, expected[i].second) << i;
  }
  // Equality with the input line proves that the TNCM report below it was not appended.
  EXPECT_EQ(file.reports[0].raw, taf);
  EXPECT_EQ(file.reports[4].raw,
            "FMEE 151130Z 1512/1618 12010KT 9999 FEW020 FM151800 14015KT 9999 SCT025");

  // NWS bulletins: the header alone on its line, and the older ddhhhh validity.
  const ReportFile bulletin = read_report_file(
      "TAF AMD\n"
      "PAGK 151109Z 151212 01006KT P6SM SCT020 TEMPO 1216 5SM -SHSN\n"
      "     FM1600 01006KT P6SM SCT035=\n"
      "PAKN 151109Z 151212 01009KT P6SM SCT010=\n",
      kNow);
  EXPECT_TRUE(bulletin.problems.empty());
  ASSERT_EQ(bulletin.reports.size(), 2u);
  // The header line on its own is no report. It waits for the PAGK line and becomes the start of
  // that report's text.
  EXPECT_EQ(bulletin.reports[0].kind, ReportKind::taf);
  // The run of blanks before FM1600 shrinks to one and the closing = is gone.
  EXPECT_EQ(bulletin.reports[0].raw,
            "TAF AMD PAGK 151109Z 151212 01006KT P6SM SCT020 TEMPO 1216 5SM -SHSN FM1600 01006KT "
            "P6SM SCT035");
  // The = above closes the PAGK forecast, and the PAKN line starts a new one. It has no TAF word
  // of its own, yet it is still filed as a forecast.
  EXPECT_EQ(bulletin.reports[1].station, "PAKN");
  EXPECT_EQ(bulletin.reports[1].kind, ReportKind::taf);
}

TEST(ReportFile, CycleFileCsvUsesItsTimeColumn) {
  const ReportFile metars = read_report_file(read_fixture("metars.cache.csv"), kNow);
  ASSERT_EQ(metars.reports.size(), 2u);
  EXPECT_EQ(metars.reports[0].station, "ZSAM");
  EXPECT_EQ(metars.reports[0].obs_time, epoch_from_utc(2024, 5, 15, 11, 30));
  EXPECT_EQ(metars.reports[1].raw, "RJTT 151130Z 34005KT 9999 FEW030 20/12 Q1015");
  // One row with a bad time costs just that row; the two good ones are returned all the same.
  ASSERT_EQ(metars.problems.size(), 1u);
  EXPECT_EQ(metars.problems[0].line, 9u);
  EXPECT_EQ(metars.problems[0].message, "unreadable time \"not a time\"");

  const ReportFile tafs = read_report_file(read_fixture("tafs.cache.csv"), kNow);
  ASSERT_EQ(tafs.reports.size(), 1u);
  // The kind has to be right for the TAF file as well, because the service looks reports up by
  // kind and station.
  EXPECT_EQ(tafs.reports[0].kind, ReportKind::taf);
  EXPECT_EQ(tafs.reports[0].obs_time, epoch_from_utc(2024, 5, 15, 11, 0));
}

// Each content must give no report and exactly one problem, so a rejected line is neither stored
// in part nor reported twice.
TEST(ReportFile, RejectsWhatCannotBeStored) {
  struct Case {
    std::string content;
    const char* message;
  };
  // The dated case lies almost a day after `kNow` and is refused as future. The long line exceeds
  // the limit by the 13 characters in front of the X run. In the CSV row the time column has an
  // hour of 25, and the good time inside the raw text does not rescue it.
  const Case cases[] = {
      {"151150Z 24010KT 9999", "no station code"},
      {"2024/05/16 11:50\nEGLL 161150Z 24010KT 9999", "time 2024-05-16T11:50:00Z is in the future"},
      {"EGLL 151150Z " + std::string(kMaxReportLineLength, 'X'),
       "line longer than 8192 characters"},
      {"raw_text,station_id,observation_time\nEGLL 151150Z 24010KT,EGLL,2024-05-15 25:00",
       "unreadable time \"2024-05-15 25:00\""},
  };
  for (const auto& c : cases) {
    const ReportFile f = read_report_file(c.content, kNow);
    EXPECT_TRUE(f.reports.empty()) << c.message;
    ASSERT_EQ(f.problems.size(), 1u) << c.message;
    EXPECT_EQ(f.problems[0].message, c.message);
  }
}

// A live upstream that answers from a table, or fails.
class FakeLive final : public LiveSource {
 public:
  // An empty optional means the source failed; an empty list means it answered and has nothing for
  // these stations. The service has to treat the two differently, so the fake keeps them apart.
  std::optional<std::vector<ImportedReport>> fetch(ReportKind kind,
                                                   const std::vector<std::string>& stations,
                                                   EpochSeconds) override {
    // Counted before the failure check, so failed requests show up in the count as well.
    ++calls;
    if (failing) return std::nullopt;
    std::vector<ImportedReport> out;
    // Stations that are not in the table are left out of the answer without an error, which lets
    // the service try its next source for them.
    for (const auto& r : reports)
      if (r.kind == kind &&
          std::find(stations.begin(), stations.end(), r.station) != stations.end())
        out.push_back(r);
    return out;
  }
  std::vector<ImportedReport> reports;
  bool failing = false;
  int calls = 0;
};

// The service receives pointers to these members, so a Fixture must stay in place and outlive the
// service built from it. Tests declare it first, which makes it the last to be destroyed.
struct Fixture {
  MemoryReportStore store;
  // A position is what allows a simulated report. XXXX is missing here on purpose of the order
  // test, and K1A5 is present although its code has a digit in it.
  TableStationLocator locator{{{"EGLL", "London Heathrow", 51.4775, -0.4614, 83},
                               {"EGKK", "London Gatwick", 51.1481, -0.1903, 202},
                               {"ZSAM", "Xiamen Gaoqi", 24.544, 118.1277, 59},
                               {"K1A5", "Macon County", 35.2, -83.4, 2020}}};
  FakeLive live;
  // The test's clock. Assigning to it moves time for a service that already exists.
  EpochSeconds now = kNow;
};

// The clock lambda holds `f` by reference and reads `f.now` at each call, so tests can let minutes
// pass without sleeping. Without `with_live` the service gets a null live source.
WeatherService create_service(Fixture& f, WeatherSettings settings = {}, bool with_live = false) {
  return WeatherService(std::move(settings), &f.store, &f.locator, with_live ? &f.live : nullptr,
                        [&f] { return f.now; });
}

std::vector<std::string> stations_of(const std::vector<RecordPtr>& records) {
  std::vector<std::string> out;
  out.reserve(records.size());
  // A record without a station code appears as an empty string, so a comparison fails with a
  // readable list instead of an exception.
  for (const auto& r : records) out.push_back(r->value("icaoId", ""));
  return out;
}

TEST(WeatherService, ImportedReportsKeepTheirTimeAndTurnStale) {
  Fixture f;
  // Goes through the file reader and the store, so the test covers the path from imported text to
  // served record.
  f.store.add(read_report_file(read_fixture("reports.txt"), kNow).reports, kNow);
  auto service = create_service(f);
  // The checks below rely on the answers coming back in the order of the request.
  const auto records = service.reports(ReportKind::metar, {"EGLL", "EGKK"});
  ASSERT_EQ(records.size(), 2u);
  expect_fields(*records[0],
                {{"source", "imported"},
                 {"stale", false},
                 {"obsTime", epoch_from_utc(2024, 5, 15, 11, 50)},
                 {"name", "London Heathrow"}},
                "recent");
  // Observed at 06:20, 5 h 40 min before now: older than the 3-hour limit.
  expect_fields(
      *records[1],
      {{"source", "imported"}, {"stale", true}, {"obsTime", epoch_from_utc(2024, 5, 15, 6, 20)}},
      "old");
  const auto tafs = service.reports(ReportKind::taf, {"EGLL"});
  ASSERT_EQ(tafs.size(), 1u);
  // A forecast is judged apart from the 3-hour METAR limit: this one is valid until 18:00 the next
  // day.
  expect_fields(*tafs[0],
                {{"source", "imported"},
                 {"stale", false},
                 {"validTimeTo", epoch_from_utc(2024, 5, 16, 18, 0)}},
                "taf");

  // A fresh observation turns stale when its age passes the limit, even inside the cache time.
  f.now = epoch_from_utc(2024, 5, 15, 14, 55);
  // The 11:50 observation is now 3 h 5 min old, five minutes past the limit. At 12:00 the same
  // report was ten minutes old and not stale.
  EXPECT_EQ((*service.reports(ReportKind::metar, {"EGLL"})[0])["stale"], true);
}

TEST(WeatherService, SourcesAnswerInOrderAndSayWhichTheyAre) {
  Fixture f;
  // Both stations have an import, but the live source knows EGLL alone. EGLL therefore tests
  // precedence and EGKK the fallback for one station within the same request.
  f.store.add(
      {{"EGLL", ReportKind::metar, kNow - 600, "EGLL 151150Z 24010KT 9999 FEW030 15/10 Q1013"},
       {"EGKK", ReportKind::metar, kNow - 600, "EGKK 151150Z 25010KT 9999 BKN012 15/10 Q1012"}},
      kNow);
  f.live.reports = {
      {"EGLL", ReportKind::metar, kNow - 300, "EGLL 151155Z 27010KT 9999 FEW030 15/10 Q1013"}};
  WeatherSettings settings;
  // The service is handed the fake as its live source, which answers from memory and opens no
  // connection.
  settings.live_base_url = "http://127.0.0.1:1";
  auto service = create_service(f, settings, true);
  // EGLL live, EGKK imported, ZSAM simulated (a position, no report), XXXX nothing, K1A5 not a
  // reporting-station code: not simulated.
  const auto records = service.reports(ReportKind::metar, {"EGLL", "EGKK", "ZSAM", "XXXX", "K1A5"});
  // Stations without any report are left out, with no empty record in their place, so the result
  // can be shorter than the request.
  ASSERT_EQ(stations_of(records), (std::vector<std::string>{"EGLL", "EGKK", "ZSAM"}));
  EXPECT_EQ((*records[0])["source"], "live");
  // The live text has the wind from 270, the imported one from 240. This shows that the content,
  // and not just the label, comes from the live source.
  EXPECT_EQ((*records[0])["wdir"], 270);
  EXPECT_EQ((*records[1])["source"], "imported");
  expect_fields(*records[2], {{"source", "simulated"}, {"stale", false}, {"obsTime", kNow}},
                "simulated");
  EXPECT_TRUE((*records[2])["rawOb"].get<std::string>().ends_with("RMK SIMULATED"));

  // With both sources off and no live source, a stored import for EGKK and a known position for
  // ZSAM must still give nothing.
  WeatherSettings quiet;
  quiet.simulated = false;
  quiet.imported = false;
  Fixture g;
  g.store.add(
      {{"EGKK", ReportKind::metar, kNow - 600, "EGKK 151150Z 25010KT 9999 BKN012 15/10 Q1012"}},
      kNow);
  auto off = create_service(g, quiet);
  EXPECT_TRUE(off.reports(ReportKind::metar, {"EGKK", "ZSAM"}).empty());
}

TEST(WeatherService, FailedLiveSourceFallsBackAndIsAskedAgainSoon) {
  Fixture f;
  f.live.failing = true;
  f.store.add(
      {{"EGKK", ReportKind::metar, kNow - 600, "EGKK 151150Z 25010KT 9999 BKN012 15/10 Q1012"}},
      kNow);
  WeatherSettings settings;
  settings.live_base_url = "http://127.0.0.1:1";
  // The retry delay is much shorter than the 15 minutes a normal answer stays cached, and the test
  // depends on that gap.
  settings.live_retry_after = std::chrono::seconds(60);
  auto service = create_service(f, settings, true);
  // The failure is not passed to the caller: the stored report answers instead, labelled as what
  // it is.
  EXPECT_EQ((*service.reports(ReportKind::metar, {"EGKK"})[0])["source"], "imported");
  EXPECT_EQ(f.live.calls, 1);
  f.live.failing = false;
  f.live.reports = {
      {"EGKK", ReportKind::metar, kNow - 60, "EGKK 151159Z 26012KT 9999 BKN014 15/10 Q1012"}};
  // One second past the retry delay and well inside the normal cache time. Had the fallback answer
  // been cached for the full 15 minutes, the next call would still say imported.
  f.now += 61;
  EXPECT_EQ((*service.reports(ReportKind::metar, {"EGKK"})[0])["source"], "live");
  EXPECT_EQ(f.live.calls, 2);
}

TEST(WeatherService, CacheAnswersForFifteenMinutesAndStaysBounded) {
  Fixture f;
  f.store.add(
      {{"EGKK", ReportKind::metar, kNow - 600, "EGKK 151150Z 25010KT 9999 BKN012 15/10 Q1012"}},
      kNow);
  auto service = create_service(f);
  // EGKK comes from the store and EGLL from the simulation. Both land in the cache, and the store
  // is asked once for the pair.
  service.reports(ReportKind::metar, {"EGKK", "EGLL"});
  f.now += EpochSeconds{14} * 60;
  service.reports(ReportKind::metar, {"EGKK", "EGLL"});
  // The second request, 14 minutes later, was answered without touching the store.
  EXPECT_EQ(f.store.queries(), 1u);
  // Now 16 minutes after the first request, so the entry has expired and the store is queried
  // again.
  f.now += EpochSeconds{2} * 60;
  service.reports(ReportKind::metar, {"EGKK"});
  EXPECT_EQ(f.store.queries(), 2u);

  StationCache cache(16);
  std::vector<std::string> many;
  many.reserve(40);
  for (int i = 0; i < 40; ++i) many.push_back("S" + std::to_string(1000 + i));
  // The callback returns one entry per requested station, in the same order. All 40 expire 15
  // minutes ahead, so it is the size limit and not expiry that brings the cache down to 16.
  cache.get(ReportKind::metar, many, kNow, [](const std::vector<std::string>& s) {
    return std::vector<CacheEntry>(s.size(), CacheEntry{nullptr, kNow + 900});
  });
  EXPECT_EQ(cache.size(), 16u);
}

TEST(StationCacheTest, ConcurrentMissesShareOneFetch) {
  StationCache cache(100);
  std::atomic<int> fetches{0};
  // Holds the first fetch open until the test lets go. Otherwise it could finish before the other
  // threads arrive, and they would simply find a cached record.
  std::promise<void> release;
  // A shared future can be waited on by several threads, so even a wrongly repeated fetch would
  // end and be counted.
  std::shared_future<void> released = release.get_future().share();
  auto fetch = [&](const std::vector<std::string>& s) {
    ++fetches;
    released.wait();
    return std::vector<CacheEntry>(
        s.size(), CacheEntry{std::make_shared<const json>(json{{"n", 1}}), kNow + 900});
  };
  constexpr int kThreads = 6;
  // Sized before the threads start. Each thread writes to its own slot and the slots are read
  // after the joins, so no lock is needed.
  std::vector<std::shared_ptr<const json>> got(kThreads);
  std::vector<std::thread> threads;
  // This thread starts alone, and the loop after it waits until its fetch is running. That fixes
  // which thread fetches and which ones wait.
  threads.emplace_back(
      [&] { got[0] = cache.get(ReportKind::metar, {"EGLL"}, kNow, fetch)[0].record; });
  while (fetches.load() == 0) std::this_thread::yield();
  // `i` is captured by value because the loop changes it while the threads run.
  for (int i = 1; i < kThreads; ++i)
    threads.emplace_back(
        [&, i] { got[i] = cache.get(ReportKind::metar, {"EGLL"}, kNow, fetch)[0].record; });
  while (cache.waiting() < kThreads - 1) std::this_thread::yield();
  // Released once the other five are known to be waiting, so they depend on the running fetch. It
  // must come before the joins, or the threads would never end.
  release.set_value();
  for (auto& t : threads) t.join();
  EXPECT_EQ(fetches.load(), 1);
  // Compares pointers, not contents: all six callers hold the same record object.
  for (const auto& r : got) EXPECT_EQ(r, got[0]);
}

TEST(StationCacheTest, AFailedFetchReachesEveryWaiterAndIsNotCached) {
  StationCache cache(100);
  // The return type is spelled out because a lambda that only throws would otherwise be deduced to
  // return void.
  auto failing = [](const std::vector<std::string>&) -> std::vector<CacheEntry> {
    throw std::runtime_error("database is locked");
  };
  EXPECT_THROW(cache.get(ReportKind::metar, {"EGLL"}, kNow, failing), std::runtime_error);
  int calls = 0;
  // Same kind, station and time as the failed call. If the failure had been stored, or its pending
  // entry left behind, this callback would not run.
  cache.get(ReportKind::metar, {"EGLL"}, kNow, [&](const std::vector<std::string>& s) {
    ++calls;
    return std::vector<CacheEntry>(s.size(), CacheEntry{nullptr, kNow + 900});
  });
  EXPECT_EQ(calls, 1);
}

TEST(WeatherSettingsTest, ReadsItsObjectAndNamesBadKeys) {
  WeatherSettings s;
  // The settings change in place, and the closing slash of the address is removed so that a path
  // can be appended to it.
  apply_weather_settings(s, json{{"live_base_url", "https://example.test/"},
                                 {"metar_stale_after_s", 7200},
                                 {"simulated", false},
                                 {"max_ids", 50}});
  EXPECT_EQ(s.live_base_url, "https://example.test");
  EXPECT_EQ(s.metar_stale_after.count(), 7200);
  EXPECT_FALSE(s.simulated);
  EXPECT_EQ(s.max_ids, 50u);
  struct Case {
    json doc;
    const char* message;
  };
  // Each document has a single bad key. The messages name it with the `weather.` prefix, as it is
  // reached from the whole configuration. A 0 is a whole number outside the range, while -5 is
  // already refused as not being a whole number.
  const Case cases[] = {
      {{{"colour", 1}}, "unknown setting \"weather.colour\""},
      {{{"live_base_url", "ftp://x"}},
       "setting \"weather.live_base_url\" must be an http:// or https:// address (or empty for "
       "none)"},
      {{{"simulated", "yes"}}, "setting \"weather.simulated\" must be true or false"},
      {{{"max_ids", 0}}, "setting \"weather.max_ids\" must be between 1 and 1000"},
      {{{"cache_entries", -5}}, "setting \"weather.cache_entries\" must be a whole number"},
  };
  for (const auto& c : cases) {
    try {
      // Fresh settings for each case, so nothing from an earlier document can influence the next.
      WeatherSettings t;
      apply_weather_settings(t, c.doc);
      // Reached when nothing was thrown. It records the failure and lets the remaining cases run.
      ADD_FAILURE() << "accepted " << c.doc.dump();
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace crewdesk::weather
