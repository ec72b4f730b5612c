#include "core/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

namespace crewdesk::log {
namespace {

std::mutex& sink_mutex() {
  static std::mutex m;
  return m;
}
Sink& sink() {
  static Sink s;
  return s;
}
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
// The event whose lines go to a file of their own, and that file; both under sink_mutex().
struct Diversion {
  std::string event;
  std::unique_ptr<std::FILE, FileCloser> file;
};
Diversion& diversion() {
  static Diversion d;
  return d;
}
std::atomic<int> min_level{static_cast<int>(Level::info)};

const char* name(Level l) {
  switch (l) {
    case Level::debug:
      return "debug";
    case Level::info:
      return "info";
    case Level::warn:
      return "warn";
    case Level::error:
      return "error";
  }
  return "info";
}

}  // namespace

void set_sink(Sink s) {
  std::lock_guard lock(sink_mutex());
  sink() = std::move(s);
}

void divert_event_to_file(std::string_view event, const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot open the log file " + file.string() + ": " +
                             std::generic_category().message(errno));
  std::unique_ptr<std::FILE, FileCloser> f(::fdopen(fd, "a"));
  if (!f) {
    ::close(fd);
    throw std::runtime_error("cannot open the log file " + file.string());
  }
  std::setvbuf(f.get(), nullptr, _IOLBF, 0);
  std::lock_guard lock(sink_mutex());
  diversion() = Diversion{std::string(event), std::move(f)};
}

void stop_diverting() {
  std::lock_guard lock(sink_mutex());
  diversion() = Diversion{};
}

void set_level(Level level) {
  min_level = static_cast<int>(level);
}

std::string timestamp_now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto secs = system_clock::to_time_t(now);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

void write(Level level, std::string_view event, const nlohmann::json& fields) {
  if (static_cast<int>(level) < min_level) return;
  nlohmann::json line = {{"ts", timestamp_now()}, {"level", name(level)}, {"event", event}};
  if (fields.is_object()) line.update(fields);
  // Replace invalid UTF-8 instead of throwing: a log line must never abort a request.
  auto text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::lock_guard lock(sink_mutex());
  if (auto& d = diversion(); d.file && event == d.event) {
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), d.file.get());
  } else if (sink()) {
    sink()(text);
  } else {
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
}

}  // namespace crewdesk::log
