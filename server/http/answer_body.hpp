// The body of every answer the server writes: text built for this one answer, bytes shared
// with a cache (sent without a copy), or a file streamed from disk through a fixed-size buffer,
// so that an answer to a client that reads slowly never holds a whole file in memory.
#pragma once

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace crewdesk::http {

/// The most bytes of a file a connection holds in memory while sending it.
inline constexpr std::size_t kFileChunkBytes = std::size_t{64} * 1024;

/// Up to this size a file answer is read whole on the worker while the answers in flight leave
/// room for it, and sent in one write: sent in chunks from the I/O threads, the answers of
/// many connections fetching the same script came out unevenly (the slowest waited two to
/// three times as long). Larger files, and any file under memory pressure, are streamed.
inline constexpr std::size_t kWholeFileBytes = std::size_t{2} << 20;

/// A file opened for reading, closed when the last answer holding it goes.
class OpenFile {
 public:
  /// Opens `path` (never through a symbolic link in its last component); nullptr with `ec`
  /// set when it cannot be opened or is not a regular file.
  static std::shared_ptr<const OpenFile> open(const std::filesystem::path& path,
                                              std::error_code& ec);
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  /// The size when it was opened; exactly this many bytes are sent.
  std::uint64_t size() const { return size_; }
  /// Reads up to `n` bytes at `offset`; the count read, 0 at the end, -1 on an error.
  long read_at(char* out, std::size_t n, std::uint64_t offset) const;

 private:
  OpenFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

/// What an answer sends: one of text, shared bytes or a file (the last one set wins).
class Payload {
 public:
  /// Text built for this answer.
  Payload& operator=(std::string text) {
    text_ = std::move(text);
    shared_.reset();
    file_.reset();
    return *this;
  }
  /// Bytes held elsewhere as well (a cache entry); sent without copying them.
  void share(std::shared_ptr<const std::string> bytes) {
    text_.clear();
    shared_ = std::move(bytes);
    file_.reset();
  }
  /// A file sent from disk, kFileChunkBytes at a time.
  void stream(std::shared_ptr<const OpenFile> file) {
    text_.clear();
    shared_.reset();
    file_ = std::move(file);
  }
  /// Nothing to send.
  void clear() { *this = std::string(); }
  /// Turns a file answer into text of its own, read whole now (then counted like any text);
  /// false, leaving it a file, when it is none or the read fails or comes up short.
  bool read_whole();

  /// Bytes that will be sent.
  std::uint64_t size() const {
    if (file_) return file_->size();
    return shared_ ? shared_->size() : text_.size();
  }
  bool empty() const { return size() == 0; }
  /// The bytes of an answer held in memory (text or shared); empty for a file.
  std::string_view bytes() const { return shared_ ? std::string_view(*shared_) : text_; }
  /// The file being sent, or null.
  const OpenFile* file() const { return file_.get(); }
  /// Memory of its own this answer holds until it is written: its text (shared bytes are held
  /// by their cache whether or not they are being sent; a file holds only its buffer).
  std::size_t text_bytes() const { return shared_ || file_ ? 0 : text_.size(); }
  /// The buffer a file answer reads into while it is written; 0 for the others.
  std::size_t buffer_bytes() const {
    return file_ ? static_cast<std::size_t>(std::min<std::uint64_t>(file_->size(), kFileChunkBytes))
                 : 0;
  }

 private:
  std::string text_;
  std::shared_ptr<const std::string> shared_;
  std::shared_ptr<const OpenFile> file_;
};

/// A Beast body (writing only) whose value is a Payload.
struct AnswerBody {
  using value_type = Payload;

  /// The Content-Length of a payload.
  static std::uint64_t size(const value_type& body) { return body.size(); }

  /// Hands the serializer the bytes of a payload: in memory all at once, a file in pieces.
  // Beast's Body concept names the type `writer`.
  class writer {  // NOLINT(readability-identifier-naming)
   public:
    using const_buffers_type = boost::asio::const_buffer;

    template <bool isRequest, class Fields>
    writer(const boost::beast::http::header<isRequest, Fields>&, const value_type& body)
        : body_(body) {}

    void init(boost::beast::error_code& ec);
    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec);

   private:
    const value_type& body_;
    std::unique_ptr<char[]> chunk_;
    std::uint64_t offset_ = 0;
  };
};

}  // namespace crewdesk::http
