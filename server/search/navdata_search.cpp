#include "search/navdata_search.hpp"

#include "store/navdata_store.hpp"

namespace crewdesk::search {
namespace {

std::int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

NavdataSearch::NavdataSearch(store::NavdataStore& store, RecordRenderers renderers,
                             std::chrono::milliseconds recheck)
    : store_(store), renderers_(std::move(renderers)), recheck_(recheck) {
  index_ = std::make_shared<const SearchIndex>(store_.snapshot(), &renderers_);
  last_check_ms_ = steady_ms();
}

std::shared_ptr<const SearchIndex> NavdataSearch::index() {
  const std::int64_t now = steady_ms();
  std::int64_t last = last_check_ms_.load(std::memory_order_relaxed);
  if (now - last >= recheck_.count() && last_check_ms_.compare_exchange_strong(last, now)) {
    // Only the thread that won the exchange checks; a failed check keeps the old indexes.
    try {
      rebuild_if_changed();
    } catch (const std::exception&) {
    }
  }
  return index_.load(std::memory_order_acquire);
}

void NavdataSearch::refresh() {
  rebuild_if_changed();
}

void NavdataSearch::rebuild_if_changed() {
  std::unique_lock rebuild(rebuild_mutex_, std::try_to_lock);
  if (!rebuild.owns_lock()) return;
  const std::int64_t served = index_.load(std::memory_order_acquire)->dataset_id();
  if (store_.current_dataset_id() == served) return;
  index_.store(std::make_shared<const SearchIndex>(store_.snapshot(), &renderers_),
               std::memory_order_release);
}

}  // namespace crewdesk::search
