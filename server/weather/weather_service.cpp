/*
 * Answers METAR and TAF requests through a cache that calls back into fetch() for the stations it
 * lacks. fetch() tries the live source, then the imported store, then the simulation, handing on
 * the stations that are still open. A report found is decoded, turned into a JSON record with its
 * text, and given an expiry time. The clock is read once per request, so cache lookup, staleness
 * and simulation share one time.
 */
#include "weather/weather_service.hpp"

#include <algorithm>
#include <unordered_map>

#include "weather/decoder.hpp"
#include "weather/record_json.hpp"

namespace crewdesk::weather {
namespace {

// Without a station list of its own, metarAround looks at this many candidates per answer slot,
// since not every station has a report.
constexpr std::size_t kAroundCandidatesPerSlot = 4;

// The text is made before the record is moved away. Invalid UTF-8 is replaced, since the default
// handler would throw on it.
CacheEntry serialised(nlohmann::json record, EpochSeconds fresh_until) {
  auto text = std::make_shared<const std::string>(
      record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return CacheEntry{std::make_shared<const nlohmann::json>(std::move(record)), fresh_until,
                    std::move(text)};
}

}  // namespace

// The later members read settings_, not the moved-from parameter, so settings_ has to be declared
// before them in the class. The store, locator and live pointers may be null, which skips their
// step.
WeatherService::WeatherService(WeatherSettings settings, ReportStore* store,
                               const StationLocator* locator, LiveSource* live,
                               std::function<EpochSeconds()> clock)
    : settings_(std::move(settings)),
      store_(store),
      locator_(locator),
      live_(live),
      clock_(std::move(clock)),
      simulated_(settings_.simulated_seed),
      cache_(settings_.cache_entries) {}

std::vector<CacheEntry> WeatherService::entries(ReportKind kind,
                                                const std::vector<std::string>& stations) {
  const EpochSeconds now = clock_();
  auto all = cache_.get(kind, stations, now, [&](const std::vector<std::string>& missing) {
    return fetch(kind, missing, now);
  });
  // Entries without a record stand for stations with no report. Dropping them means the result can
  // be shorter than the request, and its positions no longer match.
  std::erase_if(all, [](const CacheEntry& e) { return !e.record; });
  return all;
}

std::vector<RecordPtr> WeatherService::reports(ReportKind kind,
                                               const std::vector<std::string>& stations) {
  std::vector<RecordPtr> out;
  for (auto& e : entries(kind, stations)) out.push_back(std::move(e.record));
  return out;
}

std::vector<CacheEntry> WeatherService::around(const GeoBox& box, std::size_t limit) {
  if (!locator_ || limit == 0) return {};
  std::vector<std::string> ids;
  for (auto& s : locator_->within(box, limit * kAroundCandidatesPerSlot))
    ids.push_back(std::move(s.icao));
  auto out = entries(ReportKind::metar, ids);
  if (out.size() > limit) out.resize(limit);
  return out;
}

CacheEntry WeatherService::make_entry(ReportKind kind, ReportSource source,
                                      const ImportedReport& report, const StationInfo* station,
                                      EpochSeconds now, EpochSeconds freshness) {
  RecordContext ctx;
  ctx.source = source;
  ctx.station = station;
  // The entry expires at the earlier of now + freshness and the moment the report goes stale: with
  // 15 minutes of freshness and 10 left until stale, it lasts 10. A report already stale keeps the
  // full freshness, as its own limit lies in the past and would force a new fetch on the next
  // request.
  EpochSeconds fresh_until = now + freshness;
  if (kind == ReportKind::metar) {
    // Decoded against its own time, so the text's day and hour land where the report was made.
    const Metar m = decode_metar(report.raw, report.obs_time);
    ctx.obs_time = report.obs_time;
    if (source != ReportSource::simulated) {
      const EpochSeconds stale_at = report.obs_time + settings_.metar_stale_after.count();
      ctx.stale = now >= stale_at;
      if (!ctx.stale) fresh_until = std::min(fresh_until, stale_at);
    }
    return serialised(metar_record(m, ctx), fresh_until);
  }
  const Taf t = decode_taf(report.raw, report.obs_time);
  ctx.obs_time = report.obs_time;
  if (source != ReportSource::simulated) {
    // A forecast goes stale at the end of its validity; the setting steps in when decoding gave no
    // end.
    const EpochSeconds stale_at =
        t.valid_to ? *t.valid_to : report.obs_time + settings_.taf_stale_after.count();
    ctx.stale = now >= stale_at;
    if (!ctx.stale) fresh_until = std::min(fresh_until, stale_at);
  }
  return serialised(taf_record(t, ctx), fresh_until);
}

std::vector<CacheEntry> WeatherService::fetch(ReportKind kind,
                                              const std::vector<std::string>& stations,
                                              EpochSeconds now) {
  std::vector<CacheEntry> out(stations.size());
  std::vector<bool> done(stations.size(), false);
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < stations.size(); ++i) index.emplace(stations[i], i);
  std::vector<std::optional<StationInfo>> info(stations.size());
  if (locator_) {
    for (std::size_t i = 0; i < stations.size(); ++i) info[i] = locator_->find(stations[i]);
  }
  auto station_of = [&](std::size_t i) { return info[i] ? &*info[i] : nullptr; };
  auto missing = [&] {
    std::vector<std::string> m;
    for (std::size_t i = 0; i < stations.size(); ++i)
      if (!done[i]) m.push_back(stations[i]);
    return m;
  };
  // Captured by reference in take, so shortening it after a failed live call also affects the
  // entries made later.
  EpochSeconds freshness = settings_.cache_freshness.count();

  // The newest report per station wins; older ones in the same answer are ignored.
  auto take = [&](std::vector<ImportedReport> reports, ReportSource source) {
    std::sort(reports.begin(), reports.end(), [](const ImportedReport& a, const ImportedReport& b) {
      return a.obs_time > b.obs_time;
    });
    for (const auto& r : reports) {
      const auto it = index.find(r.station);
      if (it == index.end() || done[it->second]) continue;
      out[it->second] = make_entry(kind, source, r, station_of(it->second), now, freshness);
      done[it->second] = true;
    }
  };

  if (live_ && !settings_.live_base_url.empty()) {
    // A live answer holding no reports leaves freshness alone; the shorter time applies when there
    // is no answer. Its floor of 1 second keeps the entries from expiring at once.
    if (auto got = live_->fetch(kind, missing(), now)) {
      take(std::move(*got), ReportSource::live);
    } else {
      // What the other sources give now is kept only briefly, so the live source is asked
      // again once it may be back.
      freshness = std::min<EpochSeconds>(
          freshness, std::max<EpochSeconds>(settings_.live_retry_after.count(), 1));
    }
  }
  if (store_ && settings_.imported) {
    const auto m = missing();
    if (!m.empty()) take(store_->latest(kind, m), ReportSource::imported);
  }
  for (std::size_t i = 0; i < stations.size(); ++i) {
    if (done[i]) continue;
    // Simulation needs the station's position, so it is skipped when the locator is absent or does
    // not know the code.
    if (settings_.simulated && info[i] && is_simulated_station_code(stations[i])) {
      const SimulatedReport sim = kind == ReportKind::metar ? simulated_.metar(*info[i], now)
                                                            : simulated_.taf(*info[i], now);
      out[i] = make_entry(kind, ReportSource::simulated,
                          ImportedReport{stations[i], kind, sim.time, sim.raw}, station_of(i), now,
                          freshness);
    } else {
      // Caching the lack of a report spares the sources a repeat question until the entry expires.
      out[i] = CacheEntry{nullptr, now + freshness};
    }
    done[i] = true;
  }
  return out;
}

}  // namespace crewdesk::weather
