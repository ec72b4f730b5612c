// Keeps the search indexes in step with the served data set: an import by another process
// switches the data set, and the next search after that rebuilds the indexes.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "search/search_index.hpp"

namespace crewdesk::store {
class NavdataStore;
}

namespace crewdesk::search {

/// The current search indexes, rebuilt when the served data set changes.
class NavdataSearch {
 public:
  /// Builds the indexes of the data set served now. `recheck` bounds how often the store is
  /// asked whether the served data set changed.
  explicit NavdataSearch(store::NavdataStore& store, RecordRenderers renderers = {},
                         std::chrono::milliseconds recheck = std::chrono::milliseconds(1000));

  /// The indexes of the served data set. While one thread rebuilds, the others keep using the
  /// previous indexes.
  std::shared_ptr<const SearchIndex> index();

  /// Rebuilds now if the served data set changed (tests call it right after an import).
  void refresh();

 private:
  void rebuild_if_changed();

  store::NavdataStore& store_;
  RecordRenderers renderers_;
  std::chrono::milliseconds recheck_;
  std::mutex rebuild_mutex_;
  std::atomic<std::shared_ptr<const SearchIndex>> index_;
  std::atomic<std::int64_t> last_check_ms_{0};
};

}  // namespace crewdesk::search
