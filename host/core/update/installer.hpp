// Atomic replacement of the installed executable by an update package.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/common/result.hpp"

namespace crewdesk::host {

/// Replaces the file at `target` by `bytes` atomically: a temporary file beside it is written,
/// synced, made executable (0755) and renamed over it. On failure `target` is untouched.
Status replace_executable(const std::filesystem::path& target, std::string_view bytes);

}  // namespace crewdesk::host
