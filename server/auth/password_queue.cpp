#include "auth/password_queue.hpp"

namespace crewdesk::auth {

std::shared_ptr<const void> PasswordQueue::enter() {
  auto held = held_.load();
  do {
    if (held >= capacity_) return nullptr;
  } while (!held_.compare_exchange_weak(held, held + 1));
  // The place is the counter itself; the deleter gives it back.
  return {&held_, [](const std::atomic<std::size_t>* counter) {
            const_cast<std::atomic<std::size_t>*>(counter)->fetch_sub(1);
          }};
}

}  // namespace crewdesk::auth
