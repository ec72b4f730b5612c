// Keeps the search indexes in step with the served data set and the airport facts joined in:
// an import by another process switches either, and a watcher thread that looks for that
// every second rebuilds the indexes while the searches keep using the previous ones.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "search/search_index.hpp"

namespace crewdesk::store {
class NavdataStore;
}

namespace crewdesk::search {

/// The current search indexes, rebuilt when the served data set changes.
class NavdataSearch {
 public:
  /// Builds the indexes of the data set served now and starts the watcher. `recheck` is how
  /// often it asks the store whether the served data set changed.
  explicit NavdataSearch(store::NavdataStore& store, RecordRenderers renderers = {},
                         std::chrono::milliseconds recheck = std::chrono::milliseconds(1000));
  /// Stops the watcher (waiting for a rebuild it is running).
  ~NavdataSearch();
  NavdataSearch(const NavdataSearch&) = delete;
  NavdataSearch& operator=(const NavdataSearch&) = delete;

  /// The indexes of the served data set. Never waits and never reads the store, so that a
  /// search is answered from memory alone.
  std::shared_ptr<const SearchIndex> index() const;

  /// Rebuilds now if the served data set changed (tests call it right after an import).
  void refresh();

 private:
  void rebuild_if_changed();
  void watch();

  store::NavdataStore& store_;
  RecordRenderers renderers_;
  std::chrono::milliseconds recheck_;
  std::mutex rebuild_mutex_;
  std::atomic<std::shared_ptr<const SearchIndex>> index_;
  std::mutex watch_mutex_;
  std::condition_variable watch_wake_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace crewdesk::search
