// "/search/text": ranked text search over airports, navaids, airways and waypoints.
#include <algorithm>
#include <charconv>

#include "api/groups.hpp"
#include "api/navdata_records.hpp"
#include "api/validate.hpp"
#include "navdata/text.hpp"

namespace crewdesk::api {
namespace {

using nlohmann::json;

constexpr std::size_t kKeywordChars = 64;
// Shortest keywords: an airport search needs three characters, or two Chinese, Japanese or
// Korean ones (two characters such as 厦门 or 羽田 already name a place); the mixed search takes
// two, as navaids and airways have two-character identifiers.
constexpr std::size_t kMinAirportChars = 3;
constexpr std::size_t kMinCjkChars = 2;
constexpr std::size_t kMinAllChars = 2;
constexpr std::int64_t kDefaultLimit = 20;
constexpr std::int64_t kMaxLimit = 50;
constexpr std::int64_t kMaxPage = 1000;

// A whole number sent as text, within [1, max_value]; `clamp` lowers larger values to the
// bound instead of refusing them.
std::int64_t positive_query_number(const ApiRequest& req, std::string_view field,
                                   std::int64_t fallback, std::int64_t max_value, bool clamp) {
  const auto raw = req.query(field);
  if (!raw) return fallback;
  std::string_view text = *raw;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ptr != text.data() + text.size() ||
      (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    throw invalid_field(field, "must be a whole number");
  }
  if (ec == std::errc::result_out_of_range || n > max_value) {
    if (clamp && (ec == std::errc::result_out_of_range ? text.front() != '-' : true))
      return max_value;
    throw invalid_field(field, "must be at most " + std::to_string(max_value));
  }
  if (n < 1) throw invalid_field(field, "must be at least 1");
  return n;
}

// The list as JSON text from the index's record texts.
template <class T, class ToJson>
void append_list(std::string& out, const char* name, const search::Page<T>& page, ToJson to_json) {
  out += '"';
  out += name;
  out += "\":[";
  for (std::size_t i = 0; i < page.items.size(); ++i) {
    if (i > 0) out += ',';
    if (i < page.texts.size()) {
      out += *page.texts[i];
    } else {
      out += to_json(*page.items[i]).dump(-1, ' ', false, json::error_handler_t::replace);
    }
  }
  out += "],";
}

ApiResponse search_text(Call& call) {
  const ApiRequest& req = call.request;
  const auto raw_keyword = req.query("keyword");
  if (!raw_keyword) throw invalid_field("keyword", "is required");
  const std::string keyword = search::normalize(*raw_keyword);
  if (keyword.empty()) throw invalid_field("keyword", "must not be empty");
  if (navdata::to_valid_utf8(keyword) != keyword ||
      std::any_of(keyword.begin(), keyword.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    throw invalid_field("keyword", "must be text without control characters");
  }
  if (utf8_length(keyword) > kKeywordChars)
    throw invalid_field("keyword",
                        "must be at most " + std::to_string(kKeywordChars) + " characters");
  std::string type = "all";
  if (const auto t = req.query("type")) {
    type = std::string(*t);
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type != "airport" && type != "all")
      throw invalid_field("type", "must be \"airport\" or \"all\"");
  }
  const std::size_t min_chars = search::has_cjk(keyword) ? kMinCjkChars
                                : type == "airport"      ? kMinAirportChars
                                                         : kMinAllChars;
  if (utf8_length(keyword) < min_chars) {
    throw invalid_field("keyword",
                        "must be at least " + std::to_string(min_chars) +
                            " characters (two Chinese, Japanese or Korean characters suffice)");
  }
  const std::int64_t page = positive_query_number(req, "page", 1, kMaxPage, false);
  const std::int64_t limit = positive_query_number(req, "limit", kDefaultLimit, kMaxLimit, true);

  const auto index = navdata_of(call).search.index();
  const auto r = index->text(keyword, type == "all", static_cast<std::size_t>((page - 1) * limit),
                             static_cast<std::size_t>(limit));
  const json meta = {{"keyword", keyword},
                     {"type", type},
                     {"page", page},
                     {"limit", limit},
                     {"total",
                      {{"airports", r.airports.total},
                       {"vors", r.vors.total},
                       {"ndbs", r.ndbs.total},
                       {"airways", r.airways.total},
                       {"waypoints", r.waypoints.total}}}};
  // The records' texts are kept by the index: the answer is spliced, not serialised again.
  std::string text = "{";
  append_list(text, "airports", r.airports, airport_json);
  append_list(text, "vors", r.vors, vor_json);
  append_list(text, "ndbs", r.ndbs, ndb_json);
  append_list(text, "airways", r.airways, airway_point_json);
  append_list(text, "waypoints", r.waypoints, waypoint_json);
  text += meta.dump(-1, ' ', false, json::error_handler_t::replace).substr(1);
  return ok_text(std::move(text));
}

}  // namespace

void register_search_routes(ApiRoutes& routes) {
  // Answered from the in-memory indexes alone (their watcher keeps them current).
  routes.add(Verb::get, "/search/text", {.access = Access::client, .run_on = RunOn::io_thread},
             search_text);
}

}  // namespace crewdesk::api
