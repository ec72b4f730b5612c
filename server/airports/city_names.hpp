// Chinese and Japanese names of cities, taken from CLDR's time zone exemplar cities (as the npm
// package cldr-dates-modern ships them: main/LOCALE/timeZoneNames.json), so that a pilot who
// types 上海 or 東京 finds the airports whose English city is "Shanghai" or "Tokyo".
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "airports/enrichment_file.hpp"
#include "navdata/parse_report.hpp"

namespace crewdesk::airports {

/// One city's names in the interface's other languages; either may be empty.
struct LocalCityNames {
  std::string zh;  ///< Simplified Chinese (zh-Hans)
  std::string ja;  ///< Japanese
};

/// The cities read from one CLDR folder, by English name.
struct CityNames {
  /// Keyed by city_key() of the English exemplar name.
  std::unordered_map<std::string, LocalCityNames> by_english;
  /// English names that two zones share with different local names: left out, not guessed.
  std::size_t ambiguous = 0;
  /// Exemplar cities that could not be read (file and line).
  navdata::ParseReport report;
};

/// The exemplar city of each time zone in one locale's timeZoneNames.json text (named `file`
/// in the report), by zone id ("Asia/Shanghai"). An exemplarCity that is not text, empty, too
/// long or holding a control character is reported with its line and left out. Throws
/// std::runtime_error naming the file and line when the text is not JSON.
std::map<std::string, std::string> parse_exemplar_cities(std::string_view text,
                                                         const std::string& file,
                                                         navdata::ParseReport& report);

/// Reads the English, Chinese and Japanese exemplar cities below `dir` (the package folder or
/// its main/ folder). The English name of a zone is its English exemplar city, else the last
/// part of its id with spaces for underscores, as CLDR derives it. Throws std::runtime_error
/// naming what is missing or unreadable.
CityNames read_city_names(const std::filesystem::path& dir);

/// The key a city is matched by: trimmed, ASCII letters lower-cased; the whole name counts.
std::string city_key(std::string_view name);

/// Adds the local names of `row`'s city to its keywords (those not there yet); answers
/// whether the city has local names. A city with a district in brackets after it ("Shanghai
/// (Pudong)") is matched by the part before them.
bool add_local_city_names(EnrichmentRow& row, const CityNames& names);

}  // namespace crewdesk::airports
