#include "api/messages.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace crewdesk::api {
namespace {

constexpr std::size_t kCount = static_cast<std::size_t>(Message::route_same_airports) + 1;
using Table = std::array<std::string_view, kCount>;

constexpr Table kEn = {
    "too many failed sign-in attempts; try again later",
    "favorite limit reached ({{value}})",
    "pinboard limit reached ({{value}})",
    "note limit reached ({{value}})",
    "the service is busy; try again",
    "internal error",
    "navigation data is not available on this server",
    "the map is not available on this server",
    "weather is not available on this server",
    "missing client access key (x-beta-api-key)",
    "invalid client access key (x-beta-api-key)",
    "unknown operation: {{value}}",
    "guest sign-in is disabled on this server",
    "OpenID Connect sign-in is not configured on this server",
    "no airport {{value}} in the navigation data",
    "no airport with id {{value}} in the navigation data",
    "the server's disk is full, so nothing can be saved right now",
    "this server is read-only; nothing can be saved here",
    "too many sign-in attempts at once; try again in a moment",
    "too many sign-ins are waiting to be checked; try again in a moment",
    "this server does not answer to the host name the request was sent to",
    "unknown procedure type \"{{value}}\": use ALL, SID, STAR or APP",
    "no chart {{value}}; the chart list may have changed with new data",
    "this chart address is not valid or has expired; open the chart again",
    "this chart cannot be shown right now; try again later",
    "this operation needs the operator role",
    "charts are not available on this server",
    "no chart data for airport {{value}}",
    "too many chart fetch tasks are waiting; try again later",
    "no chart fetch task {{value}}",
    "no chart provider token {{value}}",
    "no chart provider token is in effect",
    "the chart provider tokens cannot be read on this server",
    "the route needs a departure and a destination airport",
    "the departure \"{{value}}\" (token {{position}}) is not an airport in the navigation data",
    "the destination \"{{value}}\" (token {{position}}) is not an airport in the navigation data",
    "unknown route element \"{{value}}\" (token {{position}})",
    "procedure \"{{value}}\" (token {{position}}) does not serve that runway or transition at "
    "{{related}}",
    "airway \"{{value}}\" (token {{position}}) has no fix before it to join it at",
    "airway \"{{value}}\" (token {{position}}) does not pass {{related}}",
    "airway \"{{value}}\" (token {{position}}) has no fix after it to leave it at",
    "\"{{value}}\" (token {{position}}) is not on airway {{related}}",
    "airway \"{{value}}\" (token {{position}}) is one-way and cannot be flown towards {{related}}",
    "airport {{value}} has no position in the navigation data, so no route can be planned",
    "departure and destination are both {{value}}; choose two different airports",
};

constexpr Table kZh = {
    "登录失败次数过多，请稍后再试",
    "收藏数量已达上限（{{value}} 个）",
    "图钉板已满（最多 {{value}} 项）",
    "备注数量已达上限（{{value}} 条）",
    "服务繁忙，请稍后重试",
    "服务器内部错误",
    "此服务器未提供导航数据",
    "此服务器未提供地图",
    "此服务器未提供气象数据",
    "缺少客户端访问密钥（x-beta-api-key）",
    "客户端访问密钥无效（x-beta-api-key）",
    "未知的操作：{{value}}",
    "此服务器未开放访客登录",
    "此服务器未配置 OpenID Connect 登录",
    "导航数据中没有机场 {{value}}",
    "导航数据中没有编号为 {{value}} 的机场",
    "服务器磁盘已满，暂时无法保存任何内容",
    "此服务器为只读，无法在此保存任何内容",
    "同时进行的登录尝试过多，请稍候再试",
    "等待验证的登录请求过多，请稍候再试",
    "此服务器不响应该请求所使用的主机名",
    "未知的程序类型“{{value}}”，请使用 ALL、SID、STAR 或 APP",
    "没有航图 {{value}}，航图列表可能已随新数据更新",
    "此航图地址无效或已过期，请重新打开航图",
    "此航图暂时无法显示，请稍后再试",
    "此操作需要操作员（operator）角色",
    "此服务器未提供航图",
    "没有机场 {{value}} 的航图数据",
    "等待执行的航图获取任务过多，请稍后再试",
    "没有编号为 {{value}} 的航图获取任务",
    "没有编号为 {{value}} 的航图供应商令牌",
    "当前没有生效的航图供应商令牌",
    "此服务器无法读取航图供应商令牌",
    "航线需要起飞机场和目的地机场",
    "起飞机场“{{value}}”（第 {{position}} 项）不在导航数据中",
    "目的地机场“{{value}}”（第 {{position}} 项）不在导航数据中",
    "无法识别的航线元素“{{value}}”（第 {{position}} 项）",
    "程序“{{value}}”（第 {{position}} 项）在 {{related}} 不适用于所指定的跑道或过渡",
    "航路“{{value}}”（第 {{position}} 项）前面没有可加入的定位点",
    "航路“{{value}}”（第 {{position}} 项）不经过 {{related}}",
    "航路“{{value}}”（第 {{position}} 项）后面没有可脱离的定位点",
    "“{{value}}”（第 {{position}} 项）不在航路 {{related}} 上",
    "航路“{{value}}”（第 {{position}} 项）为单向航路，不能飞向 {{related}}",
    "导航数据中没有机场 {{value}} 的位置，无法规划航路",
    "起飞机场和目的地机场都是 {{value}}，请选择两个不同的机场",
};

constexpr Table kJa = {
    "サインインの失敗が続いたため、しばらくしてからもう一度お試しください",
    "お気に入りの上限（{{value}} 件）に達しました",
    "ピンボードの上限（{{value}} 件）に達しました",
    "メモの上限（{{value}} 件）に達しました",
    "サービスが混み合っています。もう一度お試しください",
    "サーバー内部エラーが発生しました",
    "このサーバーでは航法データを利用できません",
    "このサーバーでは地図を利用できません",
    "このサーバーでは気象情報を利用できません",
    "クライアントアクセスキー（x-beta-api-key）がありません",
    "クライアントアクセスキー（x-beta-api-key）が正しくありません",
    "不明な操作です：{{value}}",
    "このサーバーではゲストサインインを利用できません",
    "このサーバーでは OpenID Connect サインインが設定されていません",
    "航法データに空港 {{value}} がありません",
    "航法データに ID {{value}} の空港がありません",
    "サーバーのディスクがいっぱいのため、現在は何も保存できません",
    "このサーバーは読み取り専用のため、ここでは何も保存できません",
    "同時に行われているサインインが多すぎます。少し待ってからもう一度お試しください",
    "確認待ちのサインインが多すぎます。少し待ってからもう一度お試しください",
    "このサーバーは、リクエストの送信先のホスト名には応答しません",
    "手順の種類「{{value}}」は不明です。ALL、SID、STAR、APP のいずれかを指定してください",
    "チャート {{value}} がありません。新しいデータでチャート一覧が変わった可能性があります",
    "このチャートのアドレスは無効か期限切れです。チャートを開き直してください",
    "このチャートは現在表示できません。しばらくしてからもう一度お試しください",
    "この操作にはオペレーター（operator）ロールが必要です",
    "このサーバーではチャートを利用できません",
    "空港 {{value}} のチャートデータがありません",
    "待機中のチャート取得タスクが多すぎます。しばらくしてからもう一度お試しください",
    "チャート取得タスク {{value}} は見つかりません",
    "チャートプロバイダーのトークン {{value}} は見つかりません",
    "有効なチャートプロバイダーのトークンがありません",
    "このサーバーではチャートプロバイダーのトークンを読み込めません",
    "ルートには出発空港と到着空港が必要です",
    "出発空港「{{value}}」（{{position}} 番目）は航法データにありません",
    "到着空港「{{value}}」（{{position}} 番目）は航法データにありません",
    "ルート要素「{{value}}」（{{position}} 番目）を認識できません",
    "手順「{{value}}」（{{position}} 番目）は {{related}} "
    "の指定された滑走路またはトランジションに対応していません",
    "エアウェイ「{{value}}」（{{position}} 番目）の前に合流するフィックスがありません",
    "エアウェイ「{{value}}」（{{position}} 番目）は {{related}} を通りません",
    "エアウェイ「{{value}}」（{{position}} 番目）の後に離脱するフィックスがありません",
    "「{{value}}」（{{position}} 番目）はエアウェイ {{related}} 上にありません",
    "エアウェイ「{{value}}」（{{position}} 番目）は一方通行のため {{related}} へは飛行できません",
    "航法データに空港 {{value}} の位置がないため、経路を計画できません",
    "出発空港と目的空港がどちらも {{value}} です。異なる 2 つの空港を選んでください",
};

}  // namespace

std::string message(Lang lang, Message m, std::string_view value) {
  const Table& t = lang == Lang::zh_cn ? kZh : lang == Lang::ja_jp ? kJa : kEn;
  std::string text(t[static_cast<std::size_t>(m)]);
  constexpr std::string_view kPlaceholder = "{{value}}";
  if (auto at = text.find(kPlaceholder); at != std::string::npos)
    text.replace(at, kPlaceholder.size(), value);
  return text;
}

std::string message(Lang lang, Message m, std::string_view value, std::size_t position,
                    std::string_view related) {
  // The token goes in last, so that text in it is never taken for a placeholder.
  constexpr std::string_view kValue = "{{value}}";
  std::string text = message(lang, m, kValue);
  for (const auto& [placeholder, with] :
       {std::pair<std::string_view, std::string>{"{{position}}", std::to_string(position)},
        std::pair<std::string_view, std::string>{"{{related}}", std::string(related)},
        std::pair<std::string_view, std::string>{kValue, std::string(value)}}) {
    if (auto at = text.find(placeholder); at != std::string::npos)
      text.replace(at, placeholder.size(), with);
  }
  return text;
}

std::string message(Lang lang, Message m, long long value) {
  return message(lang, m, std::to_string(value));
}

Lang answer_language(std::string_view accept_language) {
  return choose_language(accept_language, Lang::en_us);
}

}  // namespace crewdesk::api
