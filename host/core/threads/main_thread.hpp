// The queue that runs tasks on the event loop's thread, in the order they were posted.
#pragma once

#include <functional>

namespace crewdesk::host {

/// Runs tasks on the thread that owns the event loop, in the order they were posted.
class MainThread {
 public:
  virtual ~MainThread() = default;
  /// Queues `task`; callable from any thread.
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace crewdesk::host
