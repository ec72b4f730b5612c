#include "navdata/line_reader.hpp"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace crewdesk::navdata {

std::unique_ptr<LineReader> LineReader::open(const std::string& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path + ": not a readable file";
    return nullptr;
  }
  std::unique_ptr<LineReader> r(new LineReader());
  r->path_ = path;
  r->total_ = std::filesystem::file_size(path, ec);
  gzFile gz = gzopen(path.c_str(), "rb");
  if (gz == nullptr) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  gzbuffer(gz, 256 * 1024);
  r->gz_ = gz;
  return r;
}

LineReader::~LineReader() {
  if (gz_ != nullptr) gzclose(static_cast<gzFile>(gz_));
}

uint64_t LineReader::bytes_read() const {
  if (gz_ == nullptr) return total_;
  const z_off_t off = gzoffset(static_cast<gzFile>(gz_));
  return off < 0 ? 0 : static_cast<uint64_t>(off);
}

bool LineReader::fill() {
  if (eof_) return false;
  buf_.erase(0, pos_);
  pos_ = 0;
  const size_t old = buf_.size();
  buf_.resize(old + kChunkBytes);
  const int n =
      gzread(static_cast<gzFile>(gz_), buf_.data() + old, static_cast<unsigned>(kChunkBytes));
  if (n < 0) {
    int errnum = 0;
    const char* msg = gzerror(static_cast<gzFile>(gz_), &errnum);
    error_ = path_ + ": read error: " + (msg != nullptr ? msg : "unknown");
    buf_.resize(old);
    eof_ = true;
    return false;
  }
  buf_.resize(old + static_cast<size_t>(n));
  if (n == 0) {
    eof_ = true;
    // gzread reports a gzip stream cut short as a clean end; gzerror tells them apart.
    int errnum = Z_OK;
    const char* msg = gzerror(static_cast<gzFile>(gz_), &errnum);
    if (errnum != Z_OK && errnum != Z_STREAM_END) {
      error_ = path_ + ": read error: " + (msg != nullptr ? msg : "unknown");
    }
    return false;
  }
  return true;
}

bool LineReader::next(std::string_view& line) {
  for (;;) {
    const size_t nl = buf_.find('\n', pos_);
    if (nl != std::string::npos) {
      size_t end = nl;
      if (end > pos_ && buf_[end - 1] == '\r') --end;
      line = std::string_view(buf_).substr(pos_, end - pos_);
      pos_ = nl + 1;
      ++line_no_;
      return true;
    }
    if (buf_.size() - pos_ > kMaxLineBytes) {
      error_ = path_ + ": line " + std::to_string(line_no_ + 1) +
               " is longer than 1 MiB; not a text data file";
      eof_ = true;
      return false;
    }
    if (!fill()) {
      if (!error_.empty()) return false;
      if (pos_ < buf_.size()) {
        size_t end = buf_.size();
        if (buf_[end - 1] == '\r') --end;
        line = std::string_view(buf_).substr(pos_, end - pos_);
        pos_ = buf_.size();
        ++line_no_;
        return true;
      }
      return false;
    }
  }
}

}  // namespace crewdesk::navdata
