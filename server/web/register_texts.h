// The registration page's texts in the three languages of the product.
#pragma once

#include <string>
#include <string_view>

namespace crewdesk::web {

/// A language of the page.
enum class Lang { zh_cn, en_us, ja_jp };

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
  error_generic,
  error_name_short,
  error_name_long,
  error_name_chars,
  error_password_short,
  error_password_long,
  error_password_invalid,
};

/// The text of `key` in `lang` ("{{username}}" is a placeholder).
std::string_view text(Lang lang, Text key);
/// The BCP 47 tag for the page's lang attribute.
std::string_view tag(Lang lang);
/// The best language for an Accept-Language header (zh-CN when nothing matches).
Lang choose_lang(std::string_view accept_language);

}  // namespace crewdesk::web
