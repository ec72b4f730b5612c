#include "gtk/main_loop.hpp"

#include <exception>

namespace crewdesk::host::gtk {

GlibMainThread::~GlibMainThread() {
  std::lock_guard lock(mutex_);
  if (source_) g_source_remove(source_);
  queue_.clear();
}

void GlibMainThread::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  // g_idle_add is always deferred (unlike g_main_context_invoke on the owner thread), so a
  // task posted from a task runs after it, never inside it.
  if (!source_)
    source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &GlibMainThread::drain, this, nullptr);
}

gboolean GlibMainThread::drain(gpointer data) {
  auto* self = static_cast<GlibMainThread*>(data);
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(self->mutex_);
    tasks.swap(self->queue_);
    self->source_ = 0;
  }
  for (auto& task : tasks) {
    try {
      task();
    } catch (const std::exception& e) {
      g_warning("[host] a main-thread task failed: %s", e.what());
    } catch (...) {
      g_warning("[host] a main-thread task failed");
    }
  }
  return G_SOURCE_REMOVE;
}

}  // namespace crewdesk::host::gtk
