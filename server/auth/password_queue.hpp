// The bound on sign-ins and registrations waiting for the password hashing pool.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace crewdesk::auth {

/// Counts the requests given to the hashing pool, running or waiting, so that a flood of
/// sign-ins is refused at once instead of queueing without end.
class PasswordQueue {
 public:
  /// Room for `running` requests being hashed and `waiting` more behind them.
  PasswordQueue(std::size_t running, std::size_t waiting) : capacity_(running + waiting) {}

  /// A place held until the last copy goes; null when the queue is full.
  std::shared_ptr<const void> enter();
  /// Requests holding a place now.
  std::size_t held() const { return held_.load(); }

 private:
  const std::size_t capacity_;
  std::atomic<std::size_t> held_{0};
};

}  // namespace crewdesk::auth
