// The registration page's per-address limit: at most N registrations per address in a sliding
// window, over a bounded number of addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <string>

namespace crewdesk::web {

/// Counts registrations per client address. When it tracks as many addresses as it may, it
/// forgets first the addresses whose window has passed, then the least recently seen ones
/// still below the limit, and an address that used up its registrations last of all, so that
/// a flood of new addresses cannot reset the limit of one that reached it.
class RegistrationLimit {
 public:
  /// `per_window` registrations per address within `window_s`, over `max_addresses`.
  RegistrationLimit(std::size_t per_window, std::int64_t window_s, std::size_t max_addresses);

  /// Counts an attempt from `address` at `now` (seconds) when it is within the limit.
  bool allow(const std::string& address, std::int64_t now);
  /// Addresses tracked now.
  std::size_t tracked();

 private:
  struct Entry {
    std::deque<std::int64_t> times;  // attempts within the window, oldest first
    bool full = false;               // which list it is on
    std::list<std::string>::iterator place;
  };
  using Entries = std::map<std::string, Entry, std::less<>>;

  void expire(Entry& e, std::int64_t now) const;
  void place(Entries::iterator it);
  void make_room(std::int64_t now);

  const std::size_t per_window_;
  const std::int64_t window_s_;
  const std::size_t max_addresses_;
  std::mutex mutex_;
  Entries entries_;
  // Least recently seen first: addresses below the limit, and those that reached it.
  std::list<std::string> open_, full_;
};

}  // namespace crewdesk::web
