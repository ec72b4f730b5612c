// Reads a text file line by line, plain or gzip-compressed, and tells how far it has got.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace crewdesk::navdata {

/// A line reader over a plain or gzip file (detected from the content, not the name).
class LineReader {
 public:
  /// Opens `path`; on failure returns null and sets `error`.
  static std::unique_ptr<LineReader> open(const std::string& path, std::string& error);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// The next line without its end-of-line bytes; false at the end or on a read error.
  bool next(std::string_view& line);
  /// 1-based number of the line last returned.
  size_t line_number() const { return line_no_; }
  /// Bytes of the file consumed so far (compressed bytes for a gzip file).
  uint64_t bytes_read() const;
  /// Size of the file on disk.
  uint64_t total_bytes() const { return total_; }
  /// Empty, or the read error (for example a truncated gzip stream) that ended the reading.
  const std::string& error() const { return error_; }
  /// The path the reader was opened with.
  const std::string& path() const { return path_; }

 private:
  LineReader() = default;
  bool fill();

  static constexpr size_t kChunkBytes = 1 << 20;
  // No data line comes near this; a file without line breaks is not one of ours.
  static constexpr size_t kMaxLineBytes = 1 << 20;

  void* gz_ = nullptr;  // gzFile, kept opaque so that zlib stays out of this header
  std::string path_;
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;
  size_t line_no_ = 0;
  uint64_t total_ = 0;
  std::string error_;
};

}  // namespace crewdesk::navdata
