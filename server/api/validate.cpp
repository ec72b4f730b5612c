/*
 * Reads single fields out of a JSON body and returns them as plain values, throwing invalid_field
 * at the first rule broken, so callers need no error branches. The public functions fetch a field
 * through member(), then share check_text() for texts and as_id() for ids, which keeps the rules
 * the same across fields. No state is kept between calls.
 */
#include "api/validate.hpp"

#include <algorithm>
#include <charconv>

#include "crewdesk/sealing/utf8.h"

namespace crewdesk::api {
namespace {

// An explicit null counts as absent. On a body that is not an object, find() gives end(), so its
// fields are simply missing. The pointer leads into obj and is valid only while obj lives
// unchanged.
const json* member(const json& obj, std::string_view field) {
  auto it = obj.find(std::string(field));
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// The UTF-8 check must come before the length check, because utf8_length counts correctly only on
// valid text.
std::string check_text(const json& v, std::string_view field, std::size_t max_chars,
                       bool single_line) {
  if (!v.is_string()) throw invalid_field(field, "must be a text");
  const auto& s = v.get_ref<const std::string&>();
  if (!sealing::is_valid_utf8(s)) throw invalid_field(field, "is not valid UTF-8");
  auto n = utf8_length(s);
  if (n == 0) throw invalid_field(field, "must not be empty");
  if (n > max_chars)
    throw invalid_field(field, "is longer than " + std::to_string(max_chars) + " characters");
  // The cast matters: where char is signed, bytes from 0x80 up are negative and would count as
  // below 0x20, refusing every non-ASCII text. Line breaks and tabs pass only when single_line is
  // false; 0x7f never does.
  bool control = std::any_of(s.begin(), s.end(), [&](char c) {
    auto u = static_cast<unsigned char>(c);
    return u == 0x7f || (u < 0x20 && !(!single_line && (c == '\n' || c == '\r' || c == '\t')));
  });
  if (control) throw invalid_field(field, "must not contain control characters");
  return s;
}

// 7 and "7" both give 7; 0, -3 and 7.0 give nullopt. The unsigned case must come first, since
// is_number_integer() is also true for unsigned values and those above INT64_MAX would not fit the
// signed read.
std::optional<std::int64_t> as_id(const json& v) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u == 0 || u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    return i > 0 ? std::optional(i) : std::nullopt;
  }
  if (v.is_string()) return parse_positive_id(v.get_ref<const std::string&>());
  return std::nullopt;
}

}  // namespace

// from_chars skips no spaces and takes no plus sign, and it reports overflow and empty text
// through ec. Comparing p with the end refuses "12a", and v <= 0 refuses "0" and "-5". Leading
// zeros pass: "007" gives 7.
std::optional<std::int64_t> parse_positive_id(std::string_view s) {
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
  return v;
}

// Counts the bytes that do not continue a character, those not of the form 10xxxxxx. "é" is C3 A9,
// and only C3 counts, so its length is 1.
std::size_t utf8_length(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

std::string require_text(const json& obj, std::string_view field, std::size_t max_chars,
                         bool single_line) {
  const json* v = member(obj, field);
  if (!v) throw invalid_field(field, "is required");
  return check_text(*v, field, max_chars, single_line);
}

// An empty text is not the same as an absent one: "" is refused, so a caller must leave the field
// out or send null.
std::optional<std::string> optional_text(const json& obj, std::string_view field,
                                         std::size_t max_chars, bool single_line) {
  const json* v = member(obj, field);
  if (!v) return std::nullopt;
  return check_text(*v, field, max_chars, single_line);
}

// The match is exact, including case. The list of choices is built first because each of the error
// messages quotes it.
std::string require_choice(const json& obj, std::string_view field,
                           const std::vector<std::string_view>& allowed) {
  const json* v = member(obj, field);
  std::string list;
  for (auto a : allowed) list += (list.empty() ? "\"" : ", \"") + std::string(a) + "\"";
  if (!v) throw invalid_field(field, "is required (one of " + list + ")");
  if (!v->is_string()) throw invalid_field(field, "must be one of " + list);
  const auto& s = v->get_ref<const std::string&>();
  if (std::find(allowed.begin(), allowed.end(), s) == allowed.end())
    throw invalid_field(field, "must be one of " + list);
  return s;
}

// The last member of the result records how the id was sent: the number 42 gives "42" with true,
// the text " 42 " gives "42" with false.
store::ItemRef require_item_id(const json& obj, std::string_view field, std::string type,
                               std::size_t max_chars) {
  const json* v = member(obj, field);
  if (!v) throw invalid_field(field, "is required");
  if (v->is_number_integer()) {
    // Record ids start at 1, so 0 names nothing, like a negative number.
    if (!v->is_number_unsigned() || v->get<std::uint64_t>() == 0)
      throw invalid_field(field, "must be a positive whole number or a text");
    return store::ItemRef{std::move(type), std::to_string(v->get<std::uint64_t>()), true};
  }
  if (!v->is_string()) throw invalid_field(field, "must be a text or a whole number");
  // The length is checked before trimming, so surrounding spaces count towards max_chars. Tabs and
  // line breaks are already refused here, which is why trimming looks only for spaces.
  auto text = check_text(*v, field, max_chars, true);
  auto first = text.find_first_not_of(' ');
  auto last = text.find_last_not_of(' ');
  if (first == std::string::npos) throw invalid_field(field, "must not be blank");
  text = text.substr(first, last - first + 1);
  // Texts made only of zeros, such as "0" or "000", are refused just as the number 0 is.
  if (text.find_first_not_of('0') == std::string::npos)
    throw invalid_field(field, "must be a positive whole number or a text");
  return store::ItemRef{std::move(type), std::move(text), false};
}

std::int64_t require_id(const json& obj, std::string_view field) {
  const json* v = member(obj, field);
  if (!v) throw invalid_field(field, "is required");
  auto id = as_id(*v);
  if (!id) throw invalid_field(field, "must be a positive whole number");
  return *id;
}

std::vector<std::int64_t> require_id_list(const json& obj, std::string_view field,
                                          std::size_t max_items) {
  const json* v = member(obj, field);
  if (!v) throw invalid_field(field, "is required");
  if (!v->is_array()) throw invalid_field(field, "must be a list of ids");
  if (v->empty()) throw invalid_field(field, "must not be empty");
  if (v->size() > max_items)
    throw invalid_field(field, "holds more than " + std::to_string(max_items) + " ids");
  std::vector<std::int64_t> ids;
  for (const auto& item : *v) {
    auto id = as_id(item);
    if (!id) throw invalid_field(field, "must hold only positive whole numbers");
    ids.push_back(*id);
  }
  // unique() drops only neighbouring equals, so the sort must come first: [3, 1, 3] becomes [1,
  // 3]. The order the client sent is lost.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace crewdesk::api
