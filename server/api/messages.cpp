#include "api/messages.h"

#include <array>
#include <string_view>

namespace crewdesk::api {
namespace {

constexpr std::size_t kCount = static_cast<std::size_t>(Message::weather_unavailable) + 1;
using Table = std::array<std::string_view, kCount>;

constexpr Table kEn = {
    "too many failed sign-in attempts; try again later",
    "favorite limit reached ({{n}})",
    "pinboard limit reached ({{n}})",
    "note limit reached ({{n}})",
    "the service is busy; try again",
    "internal error",
    "navigation data is not available on this server",
    "the map is not available on this server",
    "weather is not available on this server",
};

constexpr Table kZh = {
    "登录失败次数过多，请稍后再试",
    "收藏数量已达上限（{{n}} 个）",
    "图钉板已满（最多 {{n}} 项）",
    "备注数量已达上限（{{n}} 条）",
    "服务繁忙，请稍后重试",
    "服务器内部错误",
    "此服务器未提供导航数据",
    "此服务器未提供地图",
    "此服务器未提供气象数据",
};

constexpr Table kJa = {
    "サインインの失敗が続いたため、しばらくしてからもう一度お試しください",
    "お気に入りの上限（{{n}} 件）に達しました",
    "ピンボードの上限（{{n}} 件）に達しました",
    "メモの上限（{{n}} 件）に達しました",
    "サービスが混み合っています。もう一度お試しください",
    "サーバー内部エラーが発生しました",
    "このサーバーでは航法データを利用できません",
    "このサーバーでは地図を利用できません",
    "このサーバーでは気象情報を利用できません",
};

}  // namespace

std::string message(Lang lang, Message m, long long n) {
  const Table& t = lang == Lang::zh_cn ? kZh : lang == Lang::ja_jp ? kJa : kEn;
  std::string text(t[static_cast<std::size_t>(m)]);
  constexpr std::string_view kPlaceholder = "{{n}}";
  if (auto at = text.find(kPlaceholder); at != std::string::npos)
    text.replace(at, kPlaceholder.size(), std::to_string(n));
  return text;
}

Lang answer_language(std::string_view accept_language) {
  return choose_language(accept_language, Lang::en_us);
}

}  // namespace crewdesk::api
