// Structured logs: one JSON object per line on stderr. Callers pass only values that are
// safe to show; no secret, token or password is ever handed to the logger.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace crewdesk::log {

/// Severity of a log line.
enum class Level { debug, info, warn, error };

/// Receives each finished line (without the newline); the default writes to stderr.
using Sink = std::function<void(std::string_view line)>;

/// Replaces the sink (tests capture lines with it); an empty function restores stderr.
void set_sink(Sink sink);

/// Writes the lines of `event` (e.g. "request") to `file` instead of the sink: appended, the
/// file created readable by its owner only. Throws std::runtime_error when it cannot be opened.
void divert_event_to_file(std::string_view event, const std::filesystem::path& file);

/// Ends the diversion: every event goes to the sink again.
void stop_diverting();

/// Drops lines below `level`.
void set_level(Level level);

/// Writes one line: {"ts", "level", "event", ...fields}.
void write(Level level, std::string_view event,
           const nlohmann::json& fields = nlohmann::json::object());

inline void info(std::string_view event, const nlohmann::json& fields = nlohmann::json::object()) {
  write(Level::info, event, fields);
}
inline void warn(std::string_view event, const nlohmann::json& fields = nlohmann::json::object()) {
  write(Level::warn, event, fields);
}
inline void error(std::string_view event, const nlohmann::json& fields = nlohmann::json::object()) {
  write(Level::error, event, fields);
}

/// The current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string timestamp_now();

}  // namespace crewdesk::log
