/*
 * Opens files for answers and feeds a payload to Beast's serializer. An answer in memory goes out
 * as one buffer; a file is read piece by piece into a buffer owned by the writer, which tracks its
 * own offset. Because reads name their position, several answers can share one open file.
 */
#include "http/answer_body.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace crewdesk::http {

std::shared_ptr<const OpenFile> OpenFile::open(const std::filesystem::path& path,
                                               std::error_code& ec) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    ec = std::error_code(errno, std::generic_category());
    return nullptr;
  }
  struct stat st {};
  // Asked of the open descriptor, not the path, so type and size belong to the very file that will
  // be read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    ::close(fd);
    return nullptr;
  }
  ec.clear();
  // The constructor is private, which rules out make_shared.
  return std::shared_ptr<const OpenFile>(new OpenFile(fd, static_cast<std::uint64_t>(st.st_size)));
}

OpenFile::~OpenFile() {
  ::close(fd_);
}

long OpenFile::read_at(char* out, std::size_t n, std::uint64_t offset) const {
  for (;;) {
    const auto got = ::pread(fd_, out, n, static_cast<off_t>(offset));
    // A read interrupted by a signal is simply repeated.
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

bool Payload::read_whole() {
  if (!file_) return false;
  std::string whole(static_cast<std::size_t>(file_->size()), '\0');
  std::size_t done = 0;
  // A read may return less than asked, so it goes on until the size noted at opening is reached.
  // The payload changes only after that, and the assignment drops the file.
  while (done < whole.size()) {
    const long got = file_->read_at(whole.data() + done, whole.size() - done, done);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  *this = std::move(whole);
  return true;
}

void AnswerBody::writer::init(boost::beast::error_code& ec) {
  ec = {};
  // An empty file needs no buffer, since get() ends before reading.
  if (const auto* file = body_.file(); file != nullptr && file->size() > 0)
    chunk_ = std::make_unique<char[]>(body_.buffer_bytes());
}

// The flag in the pair tells the serializer whether to call again. Each call reuses the same
// buffer, so the previous piece must have been sent by then.
boost::optional<std::pair<AnswerBody::writer::const_buffers_type, bool>> AnswerBody::writer::get(
    boost::beast::error_code& ec) {
  ec = {};
  const auto* file = body_.file();
  if (file == nullptr) {
    const auto bytes = body_.bytes();
    return {{const_buffers_type(bytes.data(), bytes.size()), false}};
  }
  const std::uint64_t left = file->size() - offset_;
  if (left == 0) return boost::none;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kFileChunkBytes));
  const long got = file->read_at(chunk_.get(), want, offset_);
  if (got <= 0) {
    // The file shrank or failed while being sent: the Content-Length already promised more,
    // so the only honest ending is to break off the connection.
    ec = got == 0 ? boost::beast::error_code(boost::system::errc::io_error,
                                             boost::system::generic_category())
                  : boost::beast::error_code(errno, boost::system::generic_category());
    return boost::none;
  }
  offset_ += static_cast<std::uint64_t>(got);
  return {
      {const_buffers_type(chunk_.get(), static_cast<std::size_t>(got)), offset_ < file->size()}};
}

}  // namespace crewdesk::http
