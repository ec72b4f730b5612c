// Which URLs and program names the link opener accepts.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace crewdesk::host {

/// The URL schemes the link opener hands to the operating system.
inline constexpr std::array<std::string_view, 4> kOpenerSchemes = {"http", "https", "mailto",
                                                                   "tel"};

/// The lower-cased scheme of `url` ("https"), or "" when it has none.
std::string url_scheme(std::string_view url);

/// The form of `url` handed to the system's opener, with spaces percent-encoded ("tel:+1 555"
/// becomes "tel:+1%20555"); an error for anything but a well-formed URL with one of
/// kOpenerSchemes, no control characters and no space in an http or https host.
Result<std::string> openable_url(std::string_view url);

/// Accepts exactly the URLs that openable_url accepts.
Status check_openable_url(std::string_view url);

/// Accepts only a plain program name ("firefox"): no path, no shell syntax, no arguments.
Status check_program_name(std::string_view name);

}  // namespace crewdesk::host
