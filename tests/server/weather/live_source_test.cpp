// The live source against a loopback stub: what it asks, what it reads, how it fails.
#include "weather/live_source.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "support/stub_upstream.hpp"

namespace crewdesk::weather {
namespace {

// Each test starts a stub upstream with one canned answer, points a source at the stub's URL and
// calls fetch, then checks the reports it gives back, the request the stub received or the number
// of requests. The clock is an argument of fetch, so the rest after a failure is tested by passing
// later times instead of waiting. An empty result means no answer, whatever the cause.
const EpochSeconds kNow = epoch_from_utc(2024, 5, 15, 12, 0);

std::string http_answer(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

HttpLiveSource create_source(const std::string& url) {
  using namespace std::chrono_literals;
  // The last argument is the rest period after a failure; the failure test steps over its 60
  // seconds with calls at 30 and 61.
  return HttpLiveSource(url, 1000ms, 2000ms, 60s);
}

TEST(HttpLiveSourceTest, AsksForTheStationsAndReadsTheRawLines) {
  testing::StubUpstream stub(http_answer("200 OK",
                                         "EGLL 151150Z 24010KT 9999 FEW030 15/10 Q1013\n"
                                         "KJFK 151151Z VRB03KT 10SM CLR 12/04 A3001\n"));
  auto source = create_source(stub.url());
  const auto got = source.fetch(ReportKind::metar, {"EGLL", "KJFK"}, kNow);
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->size(), 2u);
  EXPECT_EQ((*got)[0].station, "EGLL");
  // The report gives only day 15 and 11:50; the month and year come from the time passed to fetch.
  EXPECT_EQ((*got)[0].obs_time, epoch_from_utc(2024, 5, 15, 11, 50));
  EXPECT_EQ((*got)[1].station, "KJFK");
  EXPECT_EQ(stub.last_request_line(), "GET /api/data/metar?ids=EGLL,KJFK&format=raw HTTP/1.1");
}

TEST(HttpLiveSourceTest, ForecastLinesAreJoinedByTheSameReadingAsTheImport) {
  // Five lines make three reports: the indented FM151800 line continues KJFK, FMEE opens a report
  // although it also begins with FM, and the unindented TX30 line still belongs to TNCM.
  testing::StubUpstream stub(http_answer("200 OK",
                                         "TAF KJFK 151120Z 1512/1618 18010KT P6SM SCT250\n"
                                         "  FM151800 20015G25KT 5SM -SHRA BKN025\n"
                                         "FMEE 151100Z 1512/1618 12010KT 9999 FEW020\n"
                                         "TAF TNCM 151100Z 1512/1618 09012KT 9999 FEW020\n"
                                         "TX30/1518Z TN24/1610Z\n"));
  auto source = create_source(stub.url());
  const auto got = source.fetch(ReportKind::taf, {"KJFK", "FMEE", "TNCM"}, kNow);
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->size(), 3u);
  EXPECT_EQ((*got)[0].raw,
            "TAF KJFK 151120Z 1512/1618 18010KT P6SM SCT250 FM151800 20015G25KT 5SM -SHRA BKN025");
  EXPECT_EQ((*got)[1].station, "FMEE");
  EXPECT_EQ((*got)[2].raw, "TAF TNCM 151100Z 1512/1618 09012KT 9999 FEW020 TX30/1518Z TN24/1610Z");
}

TEST(HttpLiveSourceTest, AFailureIsNoAnswerAndTheSourceRestsAfterIt) {
  testing::StubUpstream stub(http_answer("503 Service Unavailable", "down"));
  auto source = create_source(stub.url());
  EXPECT_FALSE(source.fetch(ReportKind::taf, {"EGLL"}, kNow).has_value());
  EXPECT_EQ(stub.requests(), 1);
  // Within the rest period the upstream is not asked at all.
  EXPECT_FALSE(source.fetch(ReportKind::taf, {"EGLL"}, kNow + 30).has_value());
  EXPECT_EQ(stub.requests(), 1);
  // The skipped call at 30 seconds must not restart the rest, or it would last until 90 and the
  // count would stay at 1.
  EXPECT_FALSE(source.fetch(ReportKind::taf, {"EGLL"}, kNow + 61).has_value());
  EXPECT_EQ(stub.requests(), 2);

  // Nothing listening: refused at once, also no answer.
  std::string closed;
  {
    testing::StubUpstream gone(http_answer("200 OK", ""));
    closed = gone.url();
  }
  // A new source is needed because the first one is resting again and would give no answer without
  // trying to connect.
  auto nowhere = create_source(closed);
  EXPECT_FALSE(nowhere.fetch(ReportKind::metar, {"EGLL"}, kNow).has_value());
}

}  // namespace
}  // namespace crewdesk::weather
