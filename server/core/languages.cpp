#include "core/languages.hpp"

#include <cstdlib>
#include <optional>
#include <string>

namespace crewdesk {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string_view language_tag(Lang lang) {
  return lang == Lang::en_us ? "en-US" : lang == Lang::ja_jp ? "ja-JP" : "zh-CN";
}

Lang choose_language(std::string_view header, Lang fallback) {
  double best_q = 0;
  Lang best = fallback;
  while (!header.empty()) {
    auto comma = header.find(',');
    auto item = trim(header.substr(0, comma));
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    auto semi = item.find(';');
    auto range = lower(trim(item.substr(0, semi)));
    double q = 1;
    if (semi != std::string_view::npos) {
      auto params = trim(item.substr(semi + 1));
      if (params.rfind("q=", 0) == 0)
        q = std::strtod(std::string(params.substr(2)).c_str(), nullptr);
    }
    std::optional<Lang> lang;
    if (range.rfind("zh", 0) == 0)
      lang = Lang::zh_cn;
    else if (range.rfind("en", 0) == 0)
      lang = Lang::en_us;
    else if (range.rfind("ja", 0) == 0)
      lang = Lang::ja_jp;
    if (lang && q > best_q) {
      best_q = q;
      best = *lang;
    }
  }
  return best;
}

}  // namespace crewdesk
