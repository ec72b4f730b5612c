// Real reports from public decoders' test data (tests/fixtures/weather/real_reports.tsv): each
// decodes to what its source's tests assert, leaves nothing unknown unless the line lists it,
// and no METAR trend adds to the current conditions.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "weather/decoder.hpp"
#include "weather/record_json.hpp"

namespace crewdesk::weather {
namespace {

using nlohmann::json;

// Late in a 31-day month, so that every day of the month a report names lies in the past.
const EpochSeconds kNow = epoch_from_utc(2024, 5, 31, 23, 59);
// Fewer lines than this means the file was cut.
constexpr std::size_t kMinReports = 150;

// One row of the fixture file. Kind 'M' is decoded as a METAR and any other letter as a TAF;
// `line` is kept for failure messages. With an empty last column `expected` stays an empty object,
// so no field is compared but the general checks still run.
struct Report {
  std::size_t line = 0;
  char kind = 'M';
  std::string source;
  std::string raw;
  json expected = json::object();
};

// Keeps empty cells, also a trailing one: "M\tavx\tRAW\t" gives four cells, the last empty. The
// loader's count of four relies on this for rows without expectations.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// A malformed row is reported and skipped so that the others are still tested. A file that cannot
// be opened gives an empty list, which the minimum count in the test turns into a failure.
std::vector<Report> load_corpus() {
  std::ifstream in(std::string(CREWDESK_WEATHER_FIXTURES) + "/real_reports.tsv");
  std::vector<Report> out;
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so the number matches the line in the
    // file.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const auto cells = split_tabs(line);
    if (cells.size() != 4 || cells[0].size() != 1) {
      ADD_FAILURE() << "real_reports.tsv:" << number << ": not kind, source, raw, expected";
      continue;
    }
    Report r{number, cells[0][0], cells[1], cells[2]};
    if (!cells[3].empty()) r.expected = json::parse(cells[3]);
    out.push_back(std::move(r));
  }
  return out;
}

// The member at a dotted path: "fcsts.2.visib", "trends.0.raw"; negative indexes count from
// the end. Empty when any step is missing.
std::optional<json> at_path(const json& record, const std::string& path) {
  // The walk moves a pointer through the record; only the node finally reached is copied.
  const json* node = &record;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto dot = path.find('.', start);
    const std::string step = path.substr(start, dot == std::string::npos ? dot : dot - start);
    if (node->is_array()) {
      int index = 0;
      const auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), index);
      // The whole step must be a number, so "2x" is a missing path and not index 2.
      if (ec != std::errc{} || end != step.data() + step.size()) return std::nullopt;
      const int size = static_cast<int>(node->size());
      // In a list of three, -1 becomes 2, while -4 becomes -1 and is refused by the next check.
      if (index < 0) index += size;
      if (index < 0 || index >= size) return std::nullopt;
      node = &(*node)[static_cast<std::size_t>(index)];
    } else if (node->is_object() && node->contains(step)) {
      node = &(*node)[step];
    } else {
      return std::nullopt;
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return *node;
}

// Gives the times in the form reports use: the 15th at 11:50 is "151150", or "1511" without
// minutes. A missing or null time becomes "none", so the comparison fails with readable text
// instead of an exception.
std::string day_time_text(const json& epoch, bool with_minutes) {
  if (!epoch.is_number_integer()) return "none";
  const UtcDate d = utc_date(epoch.get<EpochSeconds>());
  char buf[16];
  if (with_minutes) {
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", d.day, d.hour, d.minute);
  } else {
    std::snprintf(buf, sizeof buf, "%02d%02d", d.day, d.hour);
  }
  return buf;
}

std::string span_text(const json& node, const char* from, const char* to) {
  return day_time_text(node.value(from, json()), false) + "/" +
         day_time_text(node.value(to, json()), false);
}

// Expected keys are dotted paths, except for a few special forms: `_note` is ignored, `_time` and
// `_valid` compare times as text, a `._span` ending compares a period's limits, and a leading `#`
// compares a list's length. A failed ASSERT leaves this function, so the later keys of that report
// go unchecked.
void expect_fields(const json& record, const json& expected, const std::string& what) {
  for (const auto& [key, value] : expected.items()) {
    if (key == "_note") continue;
    if (key == "_time") {
      // A METAR record carries its time in obsTime; without that member the issue time of a TAF is
      // used.
      const json time =
          record.contains("obsTime") ? record["obsTime"] : record.value("issueTimeEpoch", json());
      EXPECT_EQ(day_time_text(time, true), value.get<std::string>()) << what << ": time";
    } else if (key == "_valid") {
      EXPECT_EQ(span_text(record, "validTimeFrom", "validTimeTo"), value.get<std::string>())
          << what << ": validity";
    } else if (key.ends_with("._span")) {
      // Drops the six characters of "._span": "fcsts.1._span" looks up "fcsts.1".
      const auto period = at_path(record, key.substr(0, key.size() - 6));
      ASSERT_TRUE(period) << what << ": no " << key;
      EXPECT_EQ(span_text(*period, "timeFrom", "timeTo"), value.get<std::string>())
          << what << ": " << key;
    } else if (key.starts_with("#")) {
      const auto list = at_path(record, key.substr(1));
      ASSERT_TRUE(list && list->is_array()) << what << ": no list " << key.substr(1);
      EXPECT_EQ(list->size(), value.get<std::size_t>()) << what << ": " << key;
    } else {
      const auto got = at_path(record, key);
      if (value.is_null()) {
        // The streamed text is evaluated only when the check fails, and then `got` holds a value.
        // A member present with the value null also counts as present here.
        EXPECT_FALSE(got) << what << ": unexpected " << key << " = " << got->dump();
      } else if (!got) {
        ADD_FAILURE() << what << ": missing " << key << " in " << record.dump();
      } else if (value.is_number_float()) {
        EXPECT_NEAR(got->get<double>(), value.get<double>(), 0.005) << what << ": " << key;
      } else {
        EXPECT_EQ(*got, value) << what << ": " << key;
      }
    }
  }
}

// The position of `word` as a whole group in `text`, or npos.
std::size_t find_group(const std::string& text, const std::string& word) {
  // The added blanks let a group match at either end of the text and keep "RA" from matching
  // inside "SHRA". The match starts at the blank before the word, which cancels the shift from
  // padding, so the result is the word's index in `text`.
  const std::string padded = " " + text + " ";
  const auto at = padded.find(" " + word + " ");
  return at == std::string::npos ? std::string::npos : at;
}

// What the observation reports as current must stand before its first trend.
void expect_no_trend_in_current_conditions(const json& record, const std::string& what) {
  if (!record.contains("trends")) return;
  const std::string raw = record["rawOb"];
  const std::string first_trend = record["trends"][0]["raw"];
  const auto trend_at = raw.find(first_trend);
  ASSERT_NE(trend_at, std::string::npos) << what << ": trend text not in the report";
  std::vector<std::string> current;
  for (const auto& c : record.value("clouds", json::array())) current.push_back(c);
  for (const auto& w : record.value("wx", json::array())) current.push_back(w["raw"]);
  for (const auto& group : current) {
    // The first occurrence counts, so a group repeated in a trend passes if it also stands before
    // it. A group not found at all gives npos, the largest value, and fails too.
    EXPECT_LT(find_group(raw, group), trend_at) << what << ": " << group << " is a trend's";
  }
}

TEST(RealReports, DecodeAsTheirSourcesAssertWithNothingLost) {
  const auto corpus = load_corpus();
  ASSERT_GE(corpus.size(), kMinReports);
  std::set<std::string> sources;
  for (const auto& r : corpus) {
    sources.insert(r.source);
    const std::string what = "real_reports.tsv:" + std::to_string(r.line) + " (" + r.source + ")";
    const json record = r.kind == 'M' ? metar_record(decode_metar(r.raw, kNow), RecordContext{})
                                      : taf_record(decode_taf(r.raw, kNow), RecordContext{});
    EXPECT_TRUE(record.contains("icaoId")) << what << ": no station";
    if (!r.expected.contains("unparsed")) {
      // Reading a missing key of a const record is not allowed, but this text is built only on
      // failure, when the key exists.
      EXPECT_FALSE(record.contains("unparsed")) << what << ": unknown " << record["unparsed"];
    }
    expect_fields(record, r.expected, what);
    if (r.kind == 'M') {
      expect_no_trend_in_current_conditions(record, what);
    } else {
      for (const auto& period : record["fcsts"])
        EXPECT_NE(record["rawTAF"].get<std::string>().find(period["raw"].get<std::string>()),
                  std::string::npos)
            << what << ": a period's text is not in the report";
    }
  }
  // Compares the exact set, so losing all rows of one source fails even if enough reports remain,
  // and a new source must be added here.
  EXPECT_EQ(sources, (std::set<std::string>{"avx", "iem", "mrs", "mtp", "pym", "swm"}));
}

}  // namespace
}  // namespace crewdesk::weather
