/*
 * Decides whether an address may make one more attempt within a sliding window. A map entry holds
 * the times of the accepted attempts, and its key also sits on open_ or full_, so lookup goes
 * through the map and eviction through the lists. allow and tracked lock mutex_; the private
 * helpers expect it held.
 */
#include "web/register_limit.hpp"

#include <algorithm>

namespace crewdesk::web {

RegistrationLimit::RegistrationLimit(std::size_t per_window, std::int64_t window_s,
                                     std::size_t max_addresses)
    : per_window_(per_window),
      window_s_(window_s),
      max_addresses_(std::max<std::size_t>(1, max_addresses)) {}

void RegistrationLimit::expire(Entry& e, std::int64_t now) const {
  while (!e.times.empty() && e.times.front() <= now - window_s_) e.times.pop_front();
}

void RegistrationLimit::place(Entries::iterator it) {
  auto& e = it->second;
  auto& from = e.full ? full_ : open_;
  e.full = e.times.size() >= per_window_;
  auto& to = e.full ? full_ : open_;
  // splice moves the node itself, so e.place stays valid.
  to.splice(to.end(), from, e.place);
}

void RegistrationLimit::make_room(std::int64_t now) {
  // The least recently seen entries are the likeliest to have left their window.
  for (auto* list : {&open_, &full_}) {
    while (entries_.size() >= max_addresses_ && !list->empty()) {
      auto it = entries_.find(list->front());
      expire(it->second, now);
      // This entry still counts, so the scan moves to the other list.
      if (!it->second.times.empty()) break;
      list->pop_front();
      entries_.erase(it);
    }
  }
  for (auto* list : {&open_, &full_}) {
    while (entries_.size() >= max_addresses_ && !list->empty()) {
      // The key is read from the list node, so pop_front has to follow.
      entries_.erase(list->front());
      list->pop_front();
    }
  }
}

bool RegistrationLimit::allow(const std::string& address, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(address);
  if (it == entries_.end()) {
    make_room(now);
    it = entries_.emplace(address, Entry{}).first;
    open_.push_back(address);
    it->second.place = std::prev(open_.end());
  }
  auto& e = it->second;
  expire(e, now);
  const bool allowed = e.times.size() < per_window_;
  if (allowed) e.times.push_back(now);
  // Refused attempts count as seen too.
  place(it);
  return allowed;
}

std::size_t RegistrationLimit::tracked() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace crewdesk::web
