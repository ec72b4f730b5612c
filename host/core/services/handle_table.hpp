// The handles ("rid") the services give out to the interface, and what they hold.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "core/update/update_service.hpp"

namespace crewdesk::host {

/// Bytes of a downloaded update package, held for a later install.
struct DownloadedPackage {
  std::string bytes;
};

/// The handles the host gives out to the interface ("rid"), shared by all worker threads.
class HandleTable {
 public:
  using Resource =
      std::variant<std::shared_ptr<const UpdateRelease>, std::shared_ptr<const DownloadedPackage>>;

  /// Stores a resource and returns its new handle.
  std::uint32_t add(Resource resource);

  /// The resource of type T behind `rid`, or nullptr when there is none of that type.
  template <class T>
  std::shared_ptr<const T> get(std::uint32_t rid) const {
    std::lock_guard lock(mutex_);
    const auto it = resources_.find(rid);
    if (it == resources_.end()) return nullptr;
    const auto* held = std::get_if<std::shared_ptr<const T>>(&it->second);
    return held ? *held : nullptr;
  }

  /// Releases `rid`; false when no such handle exists.
  bool close(std::uint32_t rid);

  /// Number of handles currently held.
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, Resource> resources_;
  std::uint32_t next_ = 1;
};

}  // namespace crewdesk::host
