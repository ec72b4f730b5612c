// Rendered glyph ranges kept on disk across restarts, bounded by size: the least recently used
// files go first. The order lives in memory and in each file's modification time, which the
// cache sets when it serves a file, so a restart finds the same order again.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace crewdesk::glyphs {

/// Files of one folder, bounded by their total size.
class GlyphDiskCache {
 public:
  /// How long a served file's modification time may lag behind its use (fewer writes to the
  /// folder for ranges in steady use).
  static constexpr auto kTouchInterval = std::chrono::seconds(60);

  /// Takes `dir` (created on the first write) with at most `max_bytes` of files; reads the
  /// files already there, oldest first, removes leftovers of interrupted writes, and evicts
  /// what is over the bound.
  GlyphDiskCache(std::filesystem::path dir, std::uint64_t max_bytes);

  /// The file `name` when it is there (and counts it as used); null otherwise.
  std::shared_ptr<const std::string> read(const std::string& name);
  /// Writes `bytes` as `name` (aside and renamed), then evicts the least recently used files
  /// until the folder is within its bound. Content larger than the bound is not kept.
  void write(const std::string& name, const std::string& bytes);

  /// Bytes of the files held now.
  std::uint64_t bytes();
  /// Files held now.
  std::size_t files();

 private:
  struct Entry {
    std::uint64_t size = 0;
    std::filesystem::file_time_type touched;
    std::list<std::string>::iterator place;
  };

  void use_locked(Entry& e, const std::string& name, bool touch_file);
  void forget_locked(const std::string& name);
  void evict_locked();

  const std::filesystem::path dir_;
  const std::uint64_t max_bytes_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::list<std::string> order_;  // least recently used first
  std::uint64_t bytes_ = 0;
  std::uint64_t next_temp_ = 0;
};

}  // namespace crewdesk::glyphs
