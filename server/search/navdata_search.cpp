#include "search/navdata_search.hpp"

#include "store/navdata_store.hpp"

namespace crewdesk::search {

NavdataSearch::NavdataSearch(store::NavdataStore& store, RecordRenderers renderers,
                             std::chrono::milliseconds recheck)
    : store_(store), renderers_(std::move(renderers)), recheck_(recheck) {
  index_ = std::make_shared<const SearchIndex>(store_.snapshot(), &renderers_);
  watcher_ = std::thread([this] { watch(); });
}

NavdataSearch::~NavdataSearch() {
  {
    std::lock_guard lock(watch_mutex_);
    stopping_ = true;
  }
  watch_wake_.notify_all();
  watcher_.join();
}

std::shared_ptr<const SearchIndex> NavdataSearch::index() const {
  return index_.load(std::memory_order_acquire);
}

void NavdataSearch::refresh() {
  rebuild_if_changed();
}

void NavdataSearch::rebuild_if_changed() {
  std::lock_guard rebuild(rebuild_mutex_);
  const auto served = index_.load(std::memory_order_acquire);
  if (store_.current_dataset_id() == served->dataset_id() &&
      store_.enrichment_version() == served->enrichment_version())
    return;
  index_.store(std::make_shared<const SearchIndex>(store_.snapshot(), &renderers_),
               std::memory_order_release);
}

void NavdataSearch::watch() {
  std::unique_lock lock(watch_mutex_);
  while (!watch_wake_.wait_for(lock, recheck_, [&] { return stopping_; })) {
    lock.unlock();
    try {
      rebuild_if_changed();
    } catch (const std::exception&) {
      // A failed check (a busy or broken store) keeps the indexes served now; the next
      // round tries again.
    }
    lock.lock();
  }
}

}  // namespace crewdesk::search
