/*
 * Answers station lookups from a least-recently-used store and lets concurrent misses share one
 * fetch. Under the lock, get() sorts the stations into hits, fetches to wait for and fetches to
 * run itself; it then runs its own fetch unlocked, stores the results and fulfils its promises.
 * Waiting on other callers comes last, so two calls that need each other's stations cannot block
 * one another.
 */
#include "weather/station_cache.hpp"

#include <exception>

namespace crewdesk::weather {
namespace {

std::string key_of(ReportKind kind, const std::string& station) {
  std::string key(1, kind == ReportKind::metar ? 'M' : 'T');
  key += station;
  return key;
}

}  // namespace

// A station listed twice becomes a wait on this call's own promise, which is fulfilled before the
// waiting starts.
std::vector<CacheEntry> StationCache::get(ReportKind kind, const std::vector<std::string>& stations,
                                          EpochSeconds now, const Fetch& fetch) {
  std::vector<CacheEntry> out(stations.size());
  std::vector<std::pair<std::size_t, std::shared_future<CacheEntry>>> waits;
  std::vector<std::size_t> mine;
  std::vector<std::promise<CacheEntry>> promises;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < stations.size(); ++i) {
      const std::string key = key_of(kind, stations[i]);
      if (auto it = entries_.find(key);
          it != entries_.end() && it->second.entry.fresh_until > now) {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        out[i] = it->second.entry;
      } else if (auto f = in_flight_.find(key); f != in_flight_.end()) {
        waits.emplace_back(i, f->second);
      } else {
        promises.emplace_back();
        in_flight_.emplace(key, promises.back().get_future().share());
        mine.push_back(i);
      }
    }
  }

  if (!mine.empty()) {
    std::vector<std::string> wanted;
    wanted.reserve(mine.size());
    for (auto i : mine) wanted.push_back(stations[i]);
    std::vector<CacheEntry> fetched;
    try {
      fetched = fetch(wanted);
      if (fetched.size() != wanted.size())
        throw std::logic_error("weather fetch answered the wrong number of entries");
    } catch (...) {
      // Clearing the in-flight marks first lets the next caller try again instead of joining a
      // failed fetch; nothing is cached.
      const auto error = std::current_exception();
      {
        std::lock_guard lock(mutex_);
        for (const auto& s : wanted) in_flight_.erase(key_of(kind, s));
      }
      for (auto& p : promises) p.set_exception(error);
      throw;
    }
    {
      std::lock_guard lock(mutex_);
      for (std::size_t k = 0; k < wanted.size(); ++k) {
        const std::string key = key_of(kind, wanted[k]);
        // Storing and unmarking under one lock leaves no moment when another caller finds neither
        // entry nor fetch.
        put_locked(key, fetched[k]);
        in_flight_.erase(key);
      }
    }
    for (std::size_t k = 0; k < mine.size(); ++k) {
      out[mine[k]] = fetched[k];
      promises[k].set_value(fetched[k]);
    }
  }

  if (!waits.empty()) {
    waiting_ += 1;
    struct Done {
      std::atomic<std::size_t>& n;
      ~Done() { n -= 1; }
    } done{waiting_};
    for (auto& [i, future] : waits) out[i] = future.get();
  }
  return out;
}

// Expects mutex_ to be held. entries_ and lru_ change together, since a slot keeps an iterator
// into the list.
void StationCache::put_locked(const std::string& key, CacheEntry entry) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.entry = std::move(entry);
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return;
  }
  lru_.push_front(key);
  entries_.emplace(key, Slot{std::move(entry), lru_.begin()});
  while (entries_.size() > capacity_ && !lru_.empty()) {
    entries_.erase(lru_.back());
    lru_.pop_back();
  }
}

std::size_t StationCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void StationCache::clear() {
  std::lock_guard lock(mutex_);
  // in_flight_ stays, so a running fetch still reaches its waiters and stores its result
  // afterwards.
  entries_.clear();
  lru_.clear();
}

}  // namespace crewdesk::weather
