// "/charts/jeppesen/cache/...": the chart cache's administration for operators. What is
// cached, fetch tasks that fill it, and the chart provider's tokens the server keeps.
#include "charts/chart_cache.hpp"

#include <algorithm>
#include <array>
#include <cerrno>

#include "api/groups.hpp"
#include "api/messages.hpp"
#include "api/validate.hpp"
#include "charts/fetch_tasks.hpp"
#include "charts/provider_tokens.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"

namespace crewdesk::api {
namespace {

// A batch of exactly 200 entries is accepted and 201 is refused as a whole, before anything
// reaches the task queue.
constexpr std::size_t kBatchMax = 200;
// Applies to each token text separately, so an access token and a refresh token may each use the
// full length.
constexpr std::size_t kTokenBytes = 8192;
constexpr std::size_t kNoteChars = 500;
/// What a list shows of a token: the access token as the console shows it, the refresh token
/// only enough to tell two apart.
constexpr std::size_t kAccessShownHead = 12;
constexpr std::size_t kAccessShownTail = 6;
// Unlike the access token's limits, these two apply to every answer: token_json masks the refresh
// token in single-token replies as well as in lists.
constexpr std::size_t kRefreshShownHead = 4;
constexpr std::size_t kRefreshShownTail = 4;
/// A full task queue drains as tasks finish; a few seconds are a fair first wait.
constexpr std::string_view kRetryAfterQueueS = "10";

// The cache and its tasks, or 503 when this server assembles no charts.
struct Cache {
  // Both members are plain references into the call's services: the struct owns nothing, is built
  // anew for each call and must not be kept beyond it.
  charts::ChartCache& cache;
  charts::FetchTasks& tasks;
};

// Handlers call this before they look at their parameters, so a server without charts answers 503
// even to a malformed request. Both services are required together: cached_airports reads only the
// cache, yet it too is refused when the fetch tasks are absent.
Cache cache_of(const Call& call) {
  auto& s = call.services;
  if (!s.chart_cache || !s.fetch_tasks)
    throw ApiError(503, message(call.request.language(), Message::charts_unavailable));
  return Cache{*s.chart_cache, *s.fetch_tasks};
}

// Upper case only, with no folding: "EDDF" passes, while "eddf", "EDD" and "K1G4" do not. The
// length test also keeps an empty code out, which all_of alone would accept.
bool is_icao(std::string_view code) {
  return code.size() == 4 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Returns its own copy of the path parameter, checked, so a handler can pass it on without
// depending on the request's storage.
std::string require_icao_param(const Call& call) {
  auto icao = std::string(call.request.param("icao"));
  if (!is_icao(icao)) throw invalid_field("icao", "must be four letters A-Z");
  return icao;
}

// The error field is null unless the task carries a failure. An unknown airport takes precedence
// over a stored error text and is worded in the caller's language at the time of asking; any other
// error is passed on exactly as the task holds it.
json task_json(const charts::FetchTask& t, Lang lang) {
  json error = nullptr;
  if (t.unknown_airport)
    error = message(lang, Message::chart_airport_unknown, t.icao);
  else if (!t.error.empty())
    error = t.error;
  return {{"task_id", t.task_id},
          {"icao", t.icao},
          {"status", charts::status_name(t.status)},
          {"progress", t.progress},
          {"total", t.total},
          {"created_at", iso8601_utc(t.created_at)},
          {"updated_at", iso8601_utc(t.updated_at)},
          {"error", error}};
}

// Returns the error instead of throwing it, so that callers write `throw queue_full(call)` and the
// end of the path stays visible where it happens.
ApiError queue_full(const Call& call) {
  ApiError e(503, message(call.request.language(), Message::fetch_queue_full));
  e.headers.emplace_back("Retry-After", std::string(kRetryAfterQueueS));
  return e;
}

ApiResponse cached_airports(Call& call) {
  auto cache = cache_of(call);
  // Started as an explicit array because a default json value is null: an empty cache then answers
  // [] and clients can iterate without a special case.
  json list = json::array();
  for (const auto& a : cache.cache.cached_airports())
    list.push_back({{"icao", a.icao},
                    {"total_charts", a.total_charts},
                    {"cached_charts", a.cached_charts},
                    {"data_size", a.data_size},
                    {"metadata_exists", a.metadata_exists}});
  return ok({{"airports", std::move(list)}});
}

// Malformed code, unknown airport and known airport without charts are three different answers: a
// field error, a not-found, and a success whose summary holds zeros.
ApiResponse airport_status(Call& call) {
  auto cache = cache_of(call);
  const auto icao = require_icao_param(call);
  // An absent result means the airport is unknown. An empty list is a valid result and passes the
  // test below.
  auto charts = cache.cache.airport_status(icao);
  if (!charts)
    throw not_found(message(call.request.language(), Message::chart_airport_unknown, icao));
  json list = json::array();
  int cached = 0;
  std::int64_t size = 0;
  for (const auto& c : *charts) {
    // A chart counts once however many of its files exist, so cached can't exceed total_charts.
    // With one chart holding a 300-byte PNG and a 200-byte PDF and another holding nothing, the
    // summary reads total 2, cached 1, size 500.
    if (c.has_png || c.has_pdf) ++cached;
    // The PDF's bytes are part of the total although the rows list only png_size, so adding up the
    // rows can give less than total_size.
    size += c.png_size + c.pdf_size;
    list.push_back({{"chart_id", c.chart_id},
                    {"name", c.name},
                    {"category", c.category},
                    {"airac_cycle", c.airac_cycle},
                    {"revision_date", c.revision_date},
                    {"has_png", c.has_png},
                    {"png_size", c.png_size}});
  }
  json summary = {{"total_charts", static_cast<int>(charts->size())},
                  {"cached_charts", cached},
                  {"total_size", size}};
  return ok({{"summary", std::move(summary)}, {"charts", std::move(list)}});
}

// Answers with the task as submit returned it, without waiting for the charts here. The client
// follows progress by passing the task_id to task_status.
ApiResponse fetch_one(Call& call) {
  auto cache = cache_of(call);
  const auto icao = require_icao_param(call);
  // An airport the data does not know still gets its task, which fails saying so: one way to
  // learn the outcome, whether the airport is unknown or its charts cannot be drawn.
  auto task = cache.tasks.submit(icao);
  if (!task) throw queue_full(call);
  return ok(task_json(*task, call.request.language()));
}

// Checks every entry before submitting any, so a single bad code leaves the queue as it was.
// Duplicates are not removed here; they go to submit_all as given.
ApiResponse fetch_batch(Call& call) {
  auto cache = cache_of(call);
  const auto& body = call.request.body();
  // On a body that is not a JSON object find yields end(), so a bare array or number is also
  // answered with "is required". An explicit null counts as missing too.
  auto it = body.find("icaos");
  if (it == body.end() || it->is_null()) throw invalid_field("icaos", "is required");
  if (!it->is_array()) throw invalid_field("icaos", "must be a list of ICAO codes");
  if (it->empty() || it->size() > kBatchMax)
    throw invalid_field("icaos", "must hold 1 to " + std::to_string(kBatchMax) + " ICAO codes");
  std::vector<std::string> icaos;
  icaos.reserve(it->size());
  for (std::size_t i = 0; i < it->size(); ++i) {
    const auto& v = (*it)[i];
    // The type test has to come first, because get_ref throws its own exception on a value that is
    // not a string. Positions are reported from 1: for ["EDDF", "eddm"] the message names entry 2.
    if (!v.is_string() || !is_icao(v.get_ref<const std::string&>()))
      throw invalid_field("icaos", "entry " + std::to_string(i + 1) + " is not four letters A-Z");
    icaos.push_back(v.get<std::string>());
  }
  // The batch goes in with one call and has one outcome: no result means the whole request is
  // answered as queue full, with no partial list of tasks.
  auto tasks = cache.tasks.submit_all(icaos);
  if (!tasks) throw queue_full(call);
  json list = json::array();
  for (const auto& t : *tasks) list.push_back(task_json(t, call.request.language()));
  return ok({{"tasks", std::move(list)}});
}

// The id is looked up as it came, without a format check, so a malformed id and an unknown one get
// the same not-found answer.
ApiResponse task_status(Call& call) {
  auto cache = cache_of(call);
  const auto id = call.request.param("task_id");
  auto task = cache.tasks.find(id);
  if (!task) throw not_found(message(call.request.language(), Message::fetch_task_not_found, id));
  return ok(task_json(*task, call.request.language()));
}

// ---- The chart provider's tokens.

charts::ProviderTokens& tokens_of(const Call& call) {
  // Only the token store is needed here, not the cache or the tasks, so tokens can still be
  // managed where cache_of would refuse.
  if (!call.services.provider_tokens)
    throw ApiError(503, message(call.request.language(), Message::charts_unavailable));
  return *call.services.provider_tokens;
}

// A change to the tokens, refused on a server that runs read-only on purpose.
charts::ProviderTokens& writable_tokens_of(const Call& call) {
  // Availability is settled before the read-only setting, so a server with no token store says
  // charts are unavailable even when it is also read-only.
  auto& tokens = tokens_of(call);
  if (call.services.settings.read_only)
    throw ApiError(503, message(call.request.language(), Message::read_only));
  return tokens;
}

// Runs `action` on the tokens file, mapping its failures as the store's are mapped.
template <class Action>
ApiResponse on_token_file(const Call& call, Action&& action) {
  // Only token file errors are translated. A not-found thrown inside the action is a different
  // type and passes through unchanged, which is why handlers can throw it from their lambdas. File
  // access outside the action would miss this mapping.
  try {
    return action();
  } catch (const charts::ProviderTokenFileError& e) {
    // The message names the file and the system's reason, never a token.
    log::error(
        "provider_tokens_failed",
        {{"rid", call.request.request_id()}, {"what", e.what()}, {"errno", e.error_number()}});
    const Lang lang = call.request.language();
    // A full disk or an exhausted quota becomes 507. A read-only file system gets the same status
    // and message as the read-only setting in writable_tokens_of, so clients handle one case.
    // Every other error number ends as 500.
    switch (e.error_number()) {
      case ENOSPC:
      case EDQUOT:
        throw ApiError(507, message(lang, Message::disk_full));
      case EROFS:
        throw ApiError(503, message(lang, Message::read_only));
      default:
        throw ApiError(500, message(lang, Message::provider_tokens_unreadable));
    }
  }
}

// With in_list false the access token is returned in full, which is the case for create, get and
// effective. Pass true wherever several tokens are shown together.
json token_json(const charts::ProviderToken& t, bool in_list) {
  return {
      {"pk_id", t.pk_id},
      {"access_token", in_list
                           ? charts::mask_secret(t.access_token, kAccessShownHead, kAccessShownTail)
                           : t.access_token},
      {"refresh_token", charts::mask_secret(t.refresh_token, kRefreshShownHead, kRefreshShownTail)},
      {"created_time", t.created_time},
      {"expire_time", t.expire_time},
      {"is_effective", t.is_effective},
      {"note", t.note}};
}

// Runs from cheap to costly: presence, type, emptiness, length, then a scan of each character, so
// an overlong text is refused before it is scanned. Bytes from 0x80 up fail the scan whether char
// is signed or unsigned.
std::string require_token_text(const json& body, std::string_view field) {
  auto it = body.find(std::string(field));
  if (it == body.end() || it->is_null()) throw invalid_field(field, "is required");
  if (!it->is_string()) throw invalid_field(field, "must be a text");
  const auto& s = it->get_ref<const std::string&>();
  // Needs its own test, since all_of is true for an empty range and would let an empty token
  // through.
  if (s.empty()) throw invalid_field(field, "must not be empty");
  if (s.size() > kTokenBytes)
    throw invalid_field(field, "is longer than " + std::to_string(kTokenBytes) + " bytes");
  // Tokens are printable ASCII without spaces (JWTs, base64, hex).
  if (!std::all_of(s.begin(), s.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
    throw invalid_field(field, "must be printable ASCII without spaces");
  return s;
}

// Reads `count` decimal digits from position `at`; digits("2026-12-31", 5, 2, ok) gives 12. It
// only ever clears `ok`, never sets it, so one flag can gather the result of many calls. Once it
// is false the returned number means nothing.
int digits(std::string_view text, std::size_t at, std::size_t count, bool& ok) {
  int v = 0;
  // Keeps the loop inside the text: callers pass positions computed from the cursor, which may lie
  // at or past the end.
  if (at + count > text.size()) {
    ok = false;
    return 0;
  }
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') ok = false;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t days_from_civil(int y, int m, int d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the very end, where it shifts no other month.
  y -= m <= 2 ? 1 : 0;
  // Division in C++ rounds towards zero; subtracting 399 first makes it round down for negative
  // years, so yoe stays within 0 to 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Day within the March-based year, from 0. For 31 December the month index is 9: (153 * 9 + 2) /
  // 5 = 275, plus 31 - 1 gives 305.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 moves the origin from 1 March of year 0
  // to 1970-01-01. Checked on that date: y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 +
  // 135080 - 719468 = 0.
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// "YYYY-MM-DDTHH:MM[:SS[.fraction]]" with "Z", an offset "+HH:MM" or none (UTC), also with a
// space for the "T"; as "YYYY-MM-DDTHH:MM:SSZ" in UTC, or nullopt.
std::optional<std::string> utc_time(std::string_view t) {
  // 16 is the length of "YYYY-MM-DDTHH:MM". The size test stands first so that the fixed positions
  // after it are read only when they exist.
  bool ok = t.size() >= 16 && t[4] == '-' && t[7] == '-' && (t[10] == 'T' || t[10] == ' ') &&
            t[13] == ':';
  if (!ok) return std::nullopt;
  const int year = digits(t, 0, 4, ok), month = digits(t, 5, 2, ok), day = digits(t, 8, 2, ok);
  const int hour = digits(t, 11, 2, ok), minute = digits(t, 14, 2, ok);
  int second = 0;
  // `at` is the first character not yet consumed. Each optional part moves it forward, and the
  // final check that it equals the size rejects anything left over, such as "2026-12-31T23:59Zx".
  std::size_t at = 16;
  if (at < t.size() && t[at] == ':') {
    second = digits(t, at + 1, 2, ok);
    at += 3;
    if (at < t.size() && t[at] == '.') {
      ++at;
      const std::size_t start = at;
      while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
      // A point needs at least one digit after it. The fraction is then dropped, not rounded:
      // 23:59:59.9 becomes 23:59:59.
      ok = ok && at > start;
    }
  }
  int offset_min = 0;
  if (at < t.size()) {
    if (t[at] == 'Z' || t[at] == 'z') {
      ++at;
    } else if (t[at] == '+' || t[at] == '-') {
      const int sign = t[at] == '-' ? -1 : 1;
      const int oh = digits(t, at + 1, 2, ok);
      // The colon is optional, so "+02:30" and "+0230" both give 150 minutes. The minutes are not:
      // "+02" alone runs past the end and clears `ok`.
      const bool colon = at + 3 < t.size() && t[at + 3] == ':';
      const int om = digits(t, at + (colon ? 4 : 3), 2, ok);
      at += colon ? 6 : 5;
      ok = ok && oh <= 23 && om <= 59;
      offset_min = sign * (oh * 60 + om);
    } else {
      ok = false;
    }
  }
  // February stands at 29 here; the leap test further down refuses day 29 in an ordinary year.
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month range must be tested before kDays is indexed with it, and the short-circuit of &&
  // guarantees that. Hour 24 and second 60 are refused.
  ok = ok && at == t.size() && year >= 1970 && month >= 1 && month <= 12 && day >= 1 &&
       day <= kDays[static_cast<std::size_t>(month - 1)] && hour <= 23 && minute <= 59 &&
       second <= 59;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (!ok || (month == 2 && day == 29 && !leap)) return std::nullopt;
  // Subtracting the offset turns local time into UTC, and the result may leave the day in either
  // direction. 2026-12-31T23:59:59-01:00 has offset -60, so 1439 + 60 = 1499 minutes are added to
  // day 20818, giving 2027-01-01T00:59:59Z.
  const std::int64_t minutes = std::int64_t{hour} * 60 + minute - offset_min;
  const std::int64_t seconds = days_from_civil(year, month, day) * 86400 + minutes * 60 + second;
  return iso8601_utc(seconds);
}

// Whatever form the client used, the token gets the normalised UTC text. The time is not compared
// with the clock, so a moment in the past is accepted.
std::string require_expire_time(const json& body) {
  auto it = body.find("expire_time");
  if (it == body.end() || it->is_null()) throw invalid_field("expire_time", "is required");
  if (!it->is_string()) throw invalid_field("expire_time", "must be a text");
  auto t = utc_time(it->get_ref<const std::string&>());
  if (!t)
    throw invalid_field("expire_time", "must be a date and time such as 2026-12-31T23:59:59Z");
  return *t;
}

// A missing or empty parameter means false. Matching is exact, so "True" or "yes" is a field
// error, not a silent false.
bool effective_query(const Call& call) {
  auto v = call.request.query("effective");
  if (!v) return false;
  if (*v == "true" || *v == "1") return true;
  if (*v == "false" || *v == "0" || v->empty()) return false;
  throw invalid_field("effective", "must be true, 1, false or 0");
}

// Text that is no positive id is answered like an id nobody has, with the same not-found message.
// This happens before the token file is touched.
std::int64_t pk_id_of(const Call& call) {
  const auto text = call.request.param("pk_id");
  auto id = parse_positive_id(text);
  if (!id)
    throw not_found(message(call.request.language(), Message::provider_token_not_found, text));
  return *id;
}

ApiResponse tokens_list(Call& call) {
  auto& tokens = tokens_of(call);
  // The lambda captures by reference, which holds because on_token_file runs it before returning
  // and doesn't keep it.
  return on_token_file(call, [&] {
    json list = json::array();
    for (const auto& t : tokens.list()) list.push_back(token_json(t, true));
    return ok({{"tokens", std::move(list)}});
  });
}

// Permission, query and body are all settled before add is called, so a refused request never
// reaches the file. The reply carries the new pk_id and the access token in full.
ApiResponse tokens_create(Call& call) {
  auto& tokens = writable_tokens_of(call);
  const bool make_effective = effective_query(call);
  const auto& body = call.request.body();
  charts::NewProviderToken token;
  token.access_token = require_token_text(body, "access_token");
  token.refresh_token = require_token_text(body, "refresh_token");
  token.expire_time = require_expire_time(body);
  // The console sends an empty note when none was written.
  if (auto it = body.find("note"); it != body.end() && !(it->is_string() && it->empty()))
    token.note = optional_text(body, "note", kNoteChars).value_or("");
  return on_token_file(call,
                       [&] { return ok(token_json(tokens.add(token, make_effective), false)); });
}

// Having no effective token is a normal state with its own not-found message, distinct from the
// one for an unknown id.
ApiResponse tokens_effective(Call& call) {
  auto& tokens = tokens_of(call);
  return on_token_file(call, [&] {
    auto t = tokens.effective();
    if (!t)
      throw not_found(message(call.request.language(), Message::provider_token_none_effective));
    return ok(token_json(*t, false));
  });
}

ApiResponse tokens_get(Call& call) {
  auto& tokens = tokens_of(call);
  const auto id = pk_id_of(call);
  return on_token_file(call, [&] {
    auto t = tokens.find(id);
    if (!t)
      throw not_found(
          message(call.request.language(), Message::provider_token_not_found, std::to_string(id)));
    return ok(token_json(*t, false));
  });
}

// Success carries no data. A false result from activate is the only sign of an unknown id, so it
// must not be ignored.
ApiResponse tokens_activate(Call& call) {
  auto& tokens = writable_tokens_of(call);
  const auto id = pk_id_of(call);
  return on_token_file(call, [&] {
    if (!tokens.activate(id))
      throw not_found(
          message(call.request.language(), Message::provider_token_not_found, std::to_string(id)));
    return ok();
  });
}

// This handler makes no exception for the token in effect; it is removed by the same call as any
// other.
ApiResponse tokens_delete(Call& call) {
  auto& tokens = writable_tokens_of(call);
  const auto id = pk_id_of(call);
  return on_token_file(call, [&] {
    if (!tokens.remove(id))
      throw not_found(
          message(call.request.language(), Message::provider_token_not_found, std::to_string(id)));
    return ok();
  });
}

}  // namespace

// Every route needs operator access, and every change is a POST, deletion included. Two fixed
// paths share their shape with a pattern: "batch" with {icao} and "effective" with {pk_id}.
// Neither word is a valid value of that parameter, so the pattern's handler would refuse it.
void register_chart_cache_routes(ApiRoutes& routes) {
  constexpr auto kOperator = Access::operator_;
  const std::string base = "/charts/jeppesen/cache";
  routes.add(Verb::get, base + "/airports", kOperator, cached_airports);
  routes.add(Verb::get, base + "/airports/{icao}", kOperator, airport_status);
  routes.add(Verb::post, base + "/fetch/batch", kOperator, fetch_batch);
  routes.add(Verb::post, base + "/fetch/{icao}", kOperator, fetch_one);
  routes.add(Verb::get, base + "/task/{task_id}", kOperator, task_status);
  routes.add(Verb::get, base + "/auth/tokens", kOperator, tokens_list);
  routes.add(Verb::post, base + "/auth/tokens", kOperator, tokens_create);
  routes.add(Verb::get, base + "/auth/tokens/effective", kOperator, tokens_effective);
  routes.add(Verb::get, base + "/auth/tokens/{pk_id}", kOperator, tokens_get);
  routes.add(Verb::post, base + "/auth/tokens/{pk_id}/activate", kOperator, tokens_activate);
  routes.add(Verb::post, base + "/auth/tokens/{pk_id}/delete", kOperator, tokens_delete);
}

}  // namespace crewdesk::api
