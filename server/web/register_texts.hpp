// The registration page's texts in the three languages of the product.
#pragma once

#include <string>
#include <string_view>

#include "core/languages.hpp"

namespace crewdesk::web {

using crewdesk::Lang;

/// Keys of the page's texts.
enum class Text {
  title,
  heading,
  intro,
  username,
  username_hint,
  password,
  password_hint,
  password_confirm,
  submit,
  success_title,
  success,
  success_close_soon,
  success_close,
  error_mismatch,
  error_taken,
  error_token,
  error_origin,
  error_rate,
  error_name_short,
  error_name_long,
  error_name_chars,
  error_password_short,
  error_password_long,
  error_password_invalid,
};

/// The text of `key` in `lang` ("{{username}}" is a placeholder).
std::string_view text(Lang lang, Text key);

}  // namespace crewdesk::web
