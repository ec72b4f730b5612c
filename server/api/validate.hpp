// Field checks for request bodies and queries; each failure is a 400 naming the field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/api.hpp"
#include "store/store.hpp"

namespace crewdesk::api {

/// A required text of 1 to `max_chars` characters (valid UTF-8, no control characters
/// when `single_line`).
std::string require_text(const json& obj, std::string_view field, std::size_t max_chars,
                         bool single_line = true);
/// An optional text with the same rules; nullopt when absent or null.
std::optional<std::string> optional_text(const json& obj, std::string_view field,
                                         std::size_t max_chars, bool single_line = true);
/// One of `allowed`.
std::string require_choice(const json& obj, std::string_view field,
                           const std::vector<std::string_view>& allowed);
/// A record id sent as a text or a non-negative whole number.
store::ItemRef require_item_id(const json& obj, std::string_view field, std::string type,
                               std::size_t max_chars = 64);
/// A positive whole number, also accepted as a text of digits.
std::int64_t require_id(const json& obj, std::string_view field);
/// A list of 1 to `max_items` ids (whole numbers or texts of digits).
std::vector<std::int64_t> require_id_list(const json& obj, std::string_view field,
                                          std::size_t max_items);
/// A positive whole number written in digits (and nothing else), or nullopt.
std::optional<std::int64_t> parse_positive_id(std::string_view text);
/// Number of Unicode characters in valid UTF-8.
std::size_t utf8_length(std::string_view text);

}  // namespace crewdesk::api
