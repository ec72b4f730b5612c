#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace crewdesk::host {

/// The URL schemes the link opener hands to the operating system.
inline constexpr std::array<std::string_view, 4> kOpenerSchemes = {"http", "https", "mailto",
                                                                   "tel"};

/// The lower-cased scheme of `url` ("https"), or "" when it has none.
std::string url_scheme(std::string_view url);

/// Accepts only well-formed URLs with one of kOpenerSchemes and no spaces or control characters.
Status check_openable_url(std::string_view url);

/// Accepts only a plain program name ("firefox"): no path, no shell syntax, no arguments.
Status check_program_name(std::string_view name);

}  // namespace crewdesk::host
