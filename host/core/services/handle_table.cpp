/*
 * Keeps numbered resources under one mutex; closing a handle drops only the table's reference, so
 * a pointer already obtained from get stays valid.
 */
#include "core/services/handle_table.hpp"

namespace crewdesk::host {

std::uint32_t HandleTable::add(Resource resource) {
  std::lock_guard lock(mutex_);
  const std::uint32_t rid = next_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

bool HandleTable::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  return resources_.erase(rid) > 0;
}

std::size_t HandleTable::size() const {
  std::lock_guard lock(mutex_);
  return resources_.size();
}

}  // namespace crewdesk::host
