/*
 * Holds the page's wording as one table per language, indexed by the numeric value of Text. text
 * picks the table and then the entry, so the strings must stand in exactly the order of the
 * enumerators. The tables are constant, so lookups need no locking.
 */
#include "web/register_texts.hpp"

#include <array>

namespace crewdesk::web {
namespace {

// Counts up to the last enumerator, which gives 24. A key added after error_password_invalid has
// to be named here instead, or text would index past the end of the tables.
constexpr std::size_t kTextCount = static_cast<std::size_t>(Text::error_password_invalid) + 1;
using Table = std::array<std::string_view, kTextCount>;

// An entry too many does not compile, but a missing one does: the later texts move up one key and
// the last becomes empty.
constexpr Table kZh = {
    "注册 CrewDesk 账户",
    "创建账户",
    "账户只保存在这台服务器上。",
    "用户名",
    "3 到 32 个字符，可使用字母、数字、点、连字符和下划线，须以字母或数字开头。",
    "密码",
    "至少 8 个字符。",
    "确认密码",
    "注册",
    "注册成功",
    "账户 {{username}} 已创建，现在可以在 CrewDesk 中登录了。",
    "此窗口即将自动关闭。",
    "现在可以关闭此窗口。",
    "两次输入的密码不一致。",
    "该用户名已被使用。",
    "表单已过期，请刷新页面后重试。",
    "请求来源无效，请在本页面中提交表单。",
    "注册尝试过于频繁，请稍后再试。",
    "用户名至少需要 3 个字符。",
    "用户名最多 32 个字符。",
    "用户名只能包含字母、数字、点、连字符和下划线，且须以字母或数字开头。",
    "密码至少需要 8 个字符。",
    "密码最多 128 个字符。",
    "密码中含有无法使用的字符。",
};

// Neighbouring literals without a comma form one entry, as in the user name hint. The limits 3,
// 32, 8 and 128 are written out, so a change to the account rules needs an edit in each table.
constexpr Table kEn = {
    "Register a CrewDesk account",
    "Create an account",
    "The account is kept on this server only.",
    "User name",
    "3 to 32 characters: letters, digits, dots, hyphens and underscores, starting with a letter or "
    "digit.",
    "Password",
    "At least 8 characters.",
    "Confirm password",
    "Register",
    "Registration complete",
    "The account {{username}} has been created. You can now sign in to CrewDesk.",
    "This window will close in a moment.",
    "You can close this window now.",
    "The passwords do not match.",
    "This user name is already taken.",
    "The form has expired. Reload the page and try again.",
    "The request did not come from this page. Submit the form on this page.",
    "Too many registration attempts. Please try again later.",
    "The user name needs at least 3 characters.",
    "The user name may have at most 32 characters.",
    "The user name may contain only letters, digits, dots, hyphens and underscores, and must start "
    "with a letter or digit.",
    "The password needs at least 8 characters.",
    "The password may have at most 128 characters.",
    "The password contains characters that cannot be used.",
};

constexpr Table kJa = {
    "CrewDesk アカウント登録",
    "アカウントを作成",
    "アカウントはこのサーバーにのみ保存されます。",
    "ユーザー名",
    "3～32 "
    "文字。英字・数字・ピリオド・ハイフン・アンダースコアが使えます。先頭は英字か数字にしてください"
    "。",
    "パスワード",
    "8 文字以上。",
    "パスワード（確認）",
    "登録する",
    "登録が完了しました",
    "アカウント {{username}} を作成しました。CrewDesk からサインインできます。",
    "このウィンドウはまもなく閉じます。",
    "このウィンドウは閉じてかまいません。",
    "パスワードが一致しません。",
    "このユーザー名はすでに使われています。",
    "フォームの有効期限が切れました。ページを再読み込みして、もう一度お試しください。",
    "送信元が正しくありません。このページのフォームから送信してください。",
    "登録の試行回数が多すぎます。しばらくしてから、もう一度お試しください。",
    "ユーザー名は 3 文字以上にしてください。",
    "ユーザー名は 32 文字以内にしてください。",
    "ユーザー名に使えるのは英字・数字・ピリオド・ハイフン・アンダースコアのみで、先頭は英字か数字に"
    "してください。",
    "パスワードは 8 文字以上にしてください。",
    "パスワードは 128 文字以内にしてください。",
    "パスワードに使用できない文字が含まれています。",
};

}  // namespace

// Any language other than en_us and ja_jp gets the Chinese table. The view points at a string
// literal and stays valid for the whole run.
std::string_view text(Lang lang, Text key) {
  const Table& t = lang == Lang::en_us ? kEn : lang == Lang::ja_jp ? kJa : kZh;
  return t[static_cast<std::size_t>(key)];
}

}  // namespace crewdesk::web
