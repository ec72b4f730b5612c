/*
 * Pins down the AIRAC calendar arithmetic with tables of known dates: from a date to its cycle,
 * from a cycle name to its start, and a run of cycles around a date. Literal dates enter through
 * day(), and results are compared as formatted text so that a failure prints readable dates.
 */
#include "navdata/airac.hpp"

#include <gtest/gtest.h>

namespace crewdesk::navdata {
namespace {

using std::chrono::sys_days;

// Dereferences the parse result unchecked, so the text must be a valid date.
sys_days day(const char* text) {
  return *parse_date(text);
}

// Expiry is exclusive: 2025-01-23 plus 28 days is 2025-02-20, which already belongs to 2502, while
// 2025-02-19 is still in 2501.
TEST(AiracCalendar, FindsTheCycleInForceOnADate) {
  const struct {
    const char* date;
    const char* name;
    const char* effective;
    const char* expiry;
  } cases[] = {
      {"2025-01-23", "2501", "2025-01-23", "2025-02-20"},
      {"2025-02-19", "2501", "2025-01-23", "2025-02-20"},
      {"2025-02-20", "2502", "2025-02-20", "2025-03-20"},
      {"2025-01-22", "2413", "2024-12-26", "2025-01-23"},
      {"2026-01-01", "2513", "2025-12-25", "2026-01-22"},
      {"2026-01-22", "2601", "2026-01-22", "2026-02-19"},
      // 2020 had fourteen cycles: the 14th began on the last day of the year.
      {"2020-12-31", "2014", "2020-12-31", "2021-01-28"},
      {"2021-01-28", "2101", "2021-01-28", "2021-02-25"},
      {"2013-09-19", "1310", "2013-09-19", "2013-10-17"},
      {"2016-06-01", "1606", "2016-05-26", "2016-06-23"},
  };
  for (const auto& c : cases) {
    const AiracCycle cycle = airac_cycle_at(day(c.date));
    EXPECT_EQ(cycle.name(), c.name) << c.date;
    EXPECT_EQ(format_date(cycle.effective), c.effective) << c.date;
    EXPECT_EQ(format_date(cycle.expiry), c.expiry) << c.date;
  }
}

// Both YYYY.NN and YYNN are accepted. 2021.14 fails because that year has 13 cycles, and 2500
// because numbering starts at 1.
TEST(AiracCalendar, ReadsCycleNames) {
  const struct {
    const char* text;
    const char* effective;  // nullptr: not a cycle
  } cases[] = {
      {"2013.10", "2013-09-19"}, {"1310", "2013-09-19"}, {"2501", "2025-01-23"},
      {"2020.14", "2020-12-31"}, {"2021.14", nullptr},   {"2500", nullptr},
      {"25.01", nullptr},        {"abcd", nullptr},      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto cycle = parse_airac_cycle(c.text);
    if (c.effective == nullptr) {
      EXPECT_FALSE(cycle.has_value()) << c.text;
    } else {
      ASSERT_TRUE(cycle.has_value()) << c.text;
      EXPECT_EQ(format_date(cycle->effective), c.effective) << c.text;
    }
  }
}

TEST(AiracCalendar, ListsConsecutiveCyclesAroundADate) {
  // Two cycles before, the one in force and three after make six, so index 2 holds 2502.
  const auto cycles = airac_cycles_around(day("2025-03-01"), 2, 3);
  ASSERT_EQ(cycles.size(), 6u);
  EXPECT_EQ(cycles[0].name(), "2413");
  EXPECT_EQ(cycles[2].name(), "2502");
  EXPECT_EQ(cycles[5].name(), "2505");
  for (size_t i = 1; i < cycles.size(); ++i) EXPECT_EQ(cycles[i].effective, cycles[i - 1].expiry);
}

TEST(AiracCalendar, RejectsInvalidDates) {
  // The third text fails only for its unpadded month.
  for (const char* text : {"2025-02-30", "2025-13-01", "2025-1-01", "yesterday", ""}) {
    EXPECT_FALSE(parse_date(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace crewdesk::navdata
