#include "core/clock.hpp"

#include <cstdio>
#include <ctime>
#include <string>

namespace crewdesk {

std::string iso8601_utc(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string iso_date_utc(std::int64_t seconds) {
  return iso8601_utc(seconds).substr(0, 10);
}

}  // namespace crewdesk
