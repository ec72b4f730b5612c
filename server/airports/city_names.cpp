#include "airports/city_names.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "airports/enrichment_file.hpp"

namespace crewdesk::airports {
namespace {

using nlohmann::json;

// CLDR's longest exemplar city is well under this; a longer one is a broken file, not a name.
constexpr std::size_t kMaxNameBytes = 128;
// One locale's timeZoneNames.json is about 100 KB; a file far larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 16ULL << 20;
// The keys above the zones: main → LOCALE → dates → timeZoneNames → zone.
constexpr std::size_t kZoneDepth = 5;
// Zones that are no place (Etc/Unknown is "Unknown City", Etc/UTC has one too).
constexpr std::string_view kNonPlaceArea = "Etc";

// Walks the input for the parser while keeping how far it has read, so that each value can be
// given its line.
class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* p, const char** read) : p_(p), read_(read) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    ++p_;
    if (read_ != nullptr && p_ > *read_) *read_ = p_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIterator& o) const { return p_ == o.p_; }

 private:
  const char* p_ = nullptr;
  const char** read_ = nullptr;
};

bool has_control(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

// Collects zone → exemplarCity from the parser's events.
class ExemplarHandler : public nlohmann::json_sax<json> {
 public:
  ExemplarHandler(std::string_view text, const char** read, const std::string& file,
                  navdata::ParseReport& report)
      : text_(text), read_(read), file_(file), report_(report) {}

  std::map<std::string, std::string> cities;
  std::size_t error_byte = 0;
  std::string error;

  bool null() override { return other(); }
  bool boolean(bool /*value*/) override { return other(); }
  bool number_integer(number_integer_t /*value*/) override { return other(); }
  bool number_unsigned(number_unsigned_t /*value*/) override { return other(); }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return other(); }
  bool binary(binary_t& /*value*/) override { return other(); }
  bool string(string_t& value) override {
    if (!at_exemplar()) return true;
    if (value.empty()) {
      problem("exemplarCity is empty");
    } else if (value.size() > kMaxNameBytes) {
      problem("exemplarCity is longer than " + std::to_string(kMaxNameBytes) + " bytes");
    } else if (has_control(value)) {
      problem("exemplarCity holds a control character");
    } else {
      cities[zone_id()] = value;
    }
    return true;
  }
  bool start_object(std::size_t /*elements*/) override {
    if (at_exemplar()) problem("exemplarCity is not text");
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& value) override {
    if (!keys_.empty()) keys_.back() = value;
    return true;
  }
  bool end_object() override {
    keys_.pop_back();
    return true;
  }
  bool start_array(std::size_t /*elements*/) override {
    if (at_exemplar()) problem("exemplarCity is not text");
    keys_.emplace_back();
    ++arrays_;
    return true;
  }
  bool end_array() override {
    keys_.pop_back();
    --arrays_;
    return true;
  }
  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& ex) override {
    error_byte = position;
    error = ex.what();
    return false;
  }

 private:
  bool other() {
    if (at_exemplar()) problem("exemplarCity is not text");
    return true;
  }
  // The value about to come is main/LOCALE/dates/timeZoneNames/zone/.../exemplarCity.
  bool at_exemplar() const {
    if (keys_.size() < kZoneDepth + 2 || keys_.back() != "exemplarCity") return false;
    if (arrays_ != 0) return false;
    return keys_[0] == "main" && keys_[2] == "dates" && keys_[3] == "timeZoneNames" &&
           keys_[4] == "zone";
  }
  std::string zone_id() const {
    std::string id;
    for (std::size_t i = kZoneDepth; i + 1 < keys_.size(); ++i) {
      if (!id.empty()) id += '/';
      id += keys_[i];
    }
    return id;
  }
  void problem(const std::string& reason) {
    // The parser has read one character past a number; none past a string or a literal.
    const std::size_t read = static_cast<std::size_t>(*read_ - text_.data());
    const std::size_t before = read == 0 ? 0 : read - 1;
    const auto line =
        1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + before, '\n'));
    report_.malformed(file_, line, "zone " + zone_id() + ": " + reason);
  }

  std::string_view text_;
  const char** read_;
  const std::string& file_;
  navdata::ParseReport& report_;
  std::vector<std::string> keys_;
  int arrays_ = 0;  // open lists around the value: zones are never in one
};

// The timeZoneNames.json of the first of `locales` found below `dir`.
std::filesystem::path locale_file(const std::filesystem::path& dir,
                                  std::initializer_list<const char*> locales) {
  for (const char* locale : locales) {
    for (const auto& base : {dir / "main", dir}) {
      auto path = base / locale / "timeZoneNames.json";
      std::error_code ec;
      if (std::filesystem::is_regular_file(path, ec)) return path;
    }
  }
  throw std::runtime_error(dir.string() + ": no " + *locales.begin() +
                           "/timeZoneNames.json (CLDR's time zone names, as the npm package "
                           "cldr-dates-modern ships them in main/)");
}

std::map<std::string, std::string> read_locale(const std::filesystem::path& dir,
                                               std::initializer_list<const char*> locales,
                                               navdata::ParseReport& report) {
  const auto path = locale_file(dir, locales);
  auto cities = parse_exemplar_cities(read_data_file(path, kMaxFileBytes), path.string(), report);
  return cities;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// CLDR's own English name of a zone without an English exemplar city.
std::string name_from_id(std::string_view id) {
  std::string name(id.substr(id.rfind('/') + 1));
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

bool has_keyword(std::string_view keywords, std::string_view word) {
  while (true) {
    const std::size_t comma = keywords.find(',');
    if (trim(keywords.substr(0, comma)) == word) return true;
    if (comma == std::string_view::npos) return false;
    keywords.remove_prefix(comma + 1);
  }
}

void add_keyword(std::string& keywords, const std::string& word) {
  if (word.empty() || has_keyword(keywords, word)) return;
  if (!trim(keywords).empty()) keywords += ", ";
  keywords += word;
}

}  // namespace

std::map<std::string, std::string> parse_exemplar_cities(std::string_view text,
                                                         const std::string& file,
                                                         navdata::ParseReport& report) {
  const char* read = text.data();
  const std::size_t problems_before = report.malformed_count();
  ExemplarHandler handler(text, &read, file, report);
  const CountingIterator first(text.data(), &read);
  const CountingIterator last(text.data() + text.size(), nullptr);
  if (!json::sax_parse(first, last, &handler)) {
    const std::size_t byte = std::min(handler.error_byte, text.size());
    const auto line =
        1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + byte, '\n'));
    throw std::runtime_error(file + ":" + std::to_string(line) + ": not valid JSON (" +
                             handler.error + ")");
  }
  if (handler.cities.empty() && report.malformed_count() == problems_before)
    throw std::runtime_error(file + ": no exemplar cities (main/LOCALE/dates/timeZoneNames/zone)");
  return std::move(handler.cities);
}

CityNames read_city_names(const std::filesystem::path& dir) {
  CityNames out;
  const auto english = read_locale(dir, {"en"}, out.report);
  const auto chinese = read_locale(dir, {"zh-Hans", "zh"}, out.report);
  const auto japanese = read_locale(dir, {"ja"}, out.report);

  std::set<std::string> zones;
  for (const auto* locale : {&chinese, &japanese}) {
    for (const auto& [zone, name] : *locale) {
      if (zone.substr(0, zone.find('/')) != kNonPlaceArea) zones.insert(zone);
    }
  }
  std::set<std::string> ambiguous;
  for (const std::string& zone : zones) {
    const auto en = english.find(zone);
    const std::string key = city_key(en != english.end() ? en->second : name_from_id(zone));
    LocalCityNames names;
    if (const auto it = chinese.find(zone); it != chinese.end()) names.zh = it->second;
    if (const auto it = japanese.find(zone); it != japanese.end()) names.ja = it->second;
    if (ambiguous.contains(key)) continue;
    const auto [it, added] = out.by_english.emplace(key, names);
    if (!added && (it->second.zh != names.zh || it->second.ja != names.ja)) {
      ambiguous.insert(key);
      out.by_english.erase(it);
    }
  }
  out.ambiguous = ambiguous.size();
  return out;
}

std::string city_key(std::string_view name) {
  std::string key(trim(name));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

bool add_local_city_names(EnrichmentRow& row, const CityNames& names) {
  if (!row.city) return false;
  auto it = names.by_english.find(city_key(*row.city));
  if (it == names.by_english.end()) {
    // OurAirports names the district after the city in brackets ("Shanghai (Pudong)"): the
    // city is the part before them, which must still match as a whole.
    const std::string_view city = trim(*row.city);
    const std::size_t open = city.find(" (");
    if (open == std::string_view::npos || open == 0 || !city.ends_with(')')) return false;
    it = names.by_english.find(city_key(city.substr(0, open)));
    if (it == names.by_english.end()) return false;
  }
  add_keyword(row.keywords, it->second.zh);
  add_keyword(row.keywords, it->second.ja);
  return true;
}

}  // namespace crewdesk::airports
