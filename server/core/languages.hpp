// The product's three languages, and which one a client's Accept-Language asks for.
#pragma once

#include <string_view>

namespace crewdesk {

enum class Lang { zh_cn, en_us, ja_jp };

/// The BCP 47 tag ("zh-CN", "en-US", "ja-JP").
std::string_view language_tag(Lang lang);

/// The best of the three for an Accept-Language value: the highest-weighted range that names
/// one of them (ties keep the header's order); `fallback` when none does.
Lang choose_language(std::string_view accept_language, Lang fallback);

}  // namespace crewdesk
