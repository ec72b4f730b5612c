// The main-thread queue on the GLib default main context.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

#include "core/threads/main_thread.hpp"

namespace crewdesk::host::gtk {

/// Runs posted tasks on the GLib default main context, strictly in posting order: one idle
/// source drains one queue, so tasks from several threads never overtake each other.
class GlibMainThread final : public MainThread {
 public:
  GlibMainThread() = default;
  GlibMainThread(const GlibMainThread&) = delete;
  GlibMainThread& operator=(const GlibMainThread&) = delete;
  ~GlibMainThread() override;

  void post(std::function<void()> task) override;

 private:
  static gboolean drain(gpointer self);

  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  guint source_ = 0;
};

}  // namespace crewdesk::host::gtk
