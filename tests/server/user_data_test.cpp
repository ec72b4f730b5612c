// The user data group: history, favorites, pinboard and notes, each user's rows their own.
#include <gtest/gtest.h>

#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;

// Both accounts share this password, and the last test signs in with it again after recreating one
// of them.
constexpr const char* kPassword = "pilot password 1";

/// A server with two signed-in users.
struct TwoUsers {
  TestServer server;
  std::string alice;
  std::string bob;

  // Accounts go straight into the store, then each signs in through the API, so the tokens are
  // real sessions. The accounts must exist before the sign-in.
  TwoUsers() {
    server.create_user("alice", kPassword);
    server.create_user("bob", kPassword);
    alice = server.session("alice", kPassword)["access_token"];
    bob = server.session("bob", kPassword)["access_token"];
  }
  // The token alone decides which user a request acts for; each call opens a new connection.
  HttpResult get(const std::string& token, const std::string& path) {
    return server.client()->get("/crewdesk-api" + path, server.bearer(token));
  }
  HttpResult post(const std::string& token, const std::string& path, const json& body) {
    return server.client()->post("/crewdesk-api" + path, body, server.bearer(token));
  }
  // Unwraps the envelope and checks for 200 on the way, so calls that ignore the result still
  // assert success. A fatal assertion is not possible in a function that returns a value; after a
  // failure the test goes on.
  json data(const HttpResult& r) {
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json()["data"];
  }
};

TEST(History, AddListAndDeleteNewestFirst) {
  TwoUsers t;
  auto first =
      t.data(t.post(t.alice, "/user/history/add", {{"item_type", "airport"}, {"item_id", 1234}}));
  // This entry has a text id where the first has a number, so the list below shows whether each
  // keeps its JSON type.
  t.data(t.post(t.alice, "/user/history/add", {{"item_type", "airport"}, {"item_id", "ZSPD"}}));
  // Opening the first airport again moves it to the top instead of adding a copy.
  t.server.app().clock().advance(1000);
  // The clock was moved on first, so this repeat is later than both earlier entries. The expected
  // order becomes 1234, ZSPD, with two rows rather than three.
  t.data(t.post(t.alice, "/user/history/add", {{"item_type", "airport"}, {"item_id", 1234}}));

  auto history = t.data(t.get(t.alice, "/user/history"))["history"];
  ASSERT_EQ(history.size(), 2u);
  // The unchanged id shows that the repeat updated the existing row instead of replacing it with a
  // new one.
  EXPECT_EQ(history[0]["history_id"], first["history_id"]);
  EXPECT_EQ(history[0]["item_id"], 1234) << "numbers stay numbers";
  EXPECT_EQ(history[0]["item_type"], "airport");
  EXPECT_EQ(history[1]["item_id"], "ZSPD") << "texts stay texts";

  auto deleted = t.data(
      t.post(t.alice, "/user/history/delete", {{"history_ids", {history[1]["history_id"]}}}));
  EXPECT_EQ(deleted["deleted"], 1);
  EXPECT_EQ(t.data(t.get(t.alice, "/user/history"))["history"].size(), 1u);
}

// Deleting another user's entry is not an error: the answer is still 200, with a count of 0, and
// the row stays. Notes differ, answering 404 in the same situation.
TEST(History, EachUserSeesAndDeletesOnlyTheirOwn) {
  TwoUsers t;
  auto mine =
      t.data(t.post(t.alice, "/user/history/add", {{"item_type", "airport"}, {"item_id", "EDDF"}}));
  EXPECT_TRUE(t.data(t.get(t.bob, "/user/history"))["history"].empty());

  auto attempt =
      t.data(t.post(t.bob, "/user/history/delete", {{"history_ids", {mine["history_id"]}}}));
  EXPECT_EQ(attempt["deleted"], 0);
  EXPECT_EQ(t.data(t.get(t.alice, "/user/history"))["history"].size(), 1u);
}

TEST(History, InvalidBodiesNameTheField) {
  TwoUsers t;
  struct Case {
    const char* path;
    json body;
    const char* field;
  };
  // Each body breaks one rule and leaves the members named before it valid, so the field reported
  // is unambiguous. The ids cover missing, wrong type, empty, negative and zero, the last also as
  // the text "000", and a text of 65 characters. The deletions cover a missing list, a bare text,
  // an empty list, and lists holding zero, letters or a fraction. In these initializers, a list of
  // pairs that each start with a text becomes a JSON object.
  const std::vector<Case> cases = {
      {"/user/history/add", json::object(), "item_type"},
      {"/user/history/add", {{"item_type", "runway"}, {"item_id", 1}}, "item_type"},
      {"/user/history/add", {{"item_type", "airport"}}, "item_id"},
      {"/user/history/add", {{"item_type", "airport"}, {"item_id", json::object()}}, "item_id"},
      {"/user/history/add", {{"item_type", "airport"}, {"item_id", ""}}, "item_id"},
      {"/user/history/add", {{"item_type", "airport"}, {"item_id", -5}}, "item_id"},
      {"/user/history/add", {{"item_type", "airport"}, {"item_id", 0}}, "item_id"},
      {"/user/history/add", {{"item_type", "airport"}, {"item_id", "000"}}, "item_id"},
      {"/user/favorites", {{"action", "add"}, {"item_type", "navaid"}, {"item_id", 0}}, "item_id"},
      {"/user/history/add",
       {{"item_type", "airport"}, {"item_id", std::string(65, 'K')}},
       "item_id"},
      {"/user/history/delete", json::object(), "history_ids"},
      {"/user/history/delete", {{"history_ids", "1"}}, "history_ids"},
      {"/user/history/delete", {{"history_ids", json::array()}}, "history_ids"},
      {"/user/history/delete", {{"history_ids", {0}}}, "history_ids"},
      {"/user/history/delete", {{"history_ids", {"abc"}}}, "history_ids"},
      {"/user/history/delete", {{"history_ids", {1.5}}}, "history_ids"},
  };
  for (const auto& c : cases) {
    auto res = t.post(t.alice, c.path, c.body);
    EXPECT_EQ(res.status, 400) << c.body.dump();
    auto envelope = res.json();
    // The envelope repeats the HTTP status in its code, and names the field twice: in data for
    // programs and within the message for people.
    EXPECT_EQ(envelope["code"], 400) << c.body.dump();
    EXPECT_EQ(envelope["data"]["field"], c.field) << c.body.dump();
    EXPECT_NE(envelope["message"].get<std::string>().find(c.field), std::string::npos)
        << c.body.dump();
  }
}

TEST(UserData, BodiesNamingAMemberTwiceAreRefused) {
  TwoUsers t;
  // The bodies are raw text because a JSON object value keeps one entry per name, so the duplicate
  // would be gone before sending. The favorites case puts it inside a nested object, which shows
  // that the check covers every depth and reports the inner name.
  struct Case {
    const char* path;
    const char* body;
    const char* field;
  };
  // Taking either value would act on a request the sender may not have meant.
  const Case cases[] = {
      {"/user/history/add", R"({"item_type":"airport","item_id":"EDDF","item_id":"KJFK"})",
       "item_id"},
      {"/user/notes", R"({"action":"add","text":"a","action":"delete"})", "action"},
      {"/user/favorites",
       R"({"action":"add","item_type":"airport","item_id":"RJTT",)"
       R"("name":{"x":1,"x":2}})",
       "x"},
      {"/user/history/add", R"({"":1,"":2})", ""},
  };
  for (const auto& c : cases) {
    // Sent through request(), which takes the body as text, rather than post(), which is given a
    // JSON value.
    auto res = t.server.client()->request("POST", std::string("/crewdesk-api") + c.path, c.body,
                                          t.server.bearer(t.alice));
    EXPECT_EQ(res.status, 400) << c.body;
    EXPECT_EQ(res.json()["data"]["field"], c.field) << c.body;
    EXPECT_NE(res.json()["message"].get<std::string>().find("duplicate member"), std::string::npos)
        << c.body;
  }
  EXPECT_TRUE(t.data(t.get(t.alice, "/user/history"))["history"].empty()) << "nothing was added";
  // The same names in different objects are no duplicates.
  EXPECT_EQ(t.server.client()
                ->request("POST", "/crewdesk-api/user/notes",
                          R"({"action":"add","text":"a","extra":{"action":1,"text":2}})",
                          t.server.bearer(t.alice))
                .status,
            200);
}

TEST(Pinboard, AcceptsBothActionVocabularies) {
  TwoUsers t;
  auto pinned =
      t.data(t.post(t.alice, "/user/pinboard", {{"action", "add"}, {"chart_id", "ZSPD-10-1"}}));
  // "pin" means the same as "add": repeating it for a pinned chart succeeds and returns the
  // existing pin.
  auto again =
      t.data(t.post(t.alice, "/user/pinboard", {{"action", "pin"}, {"chart_id", "ZSPD-10-1"}}));
  EXPECT_EQ(again["pin"]["pin_id"], pinned["pin"]["pin_id"]) << "pinning twice keeps one pin";
  t.data(t.post(t.alice, "/user/pinboard", {{"action", "pin"}, {"chart_id", "ZSPD-20-1"}}));

  // Pins come back in the order they were added, the reverse of history's newest first; the
  // repeated pin did not move its chart.
  auto board = t.data(t.get(t.alice, "/user/pinboard"))["pinboard"];
  ASSERT_EQ(board.size(), 2u);
  EXPECT_EQ(board[0]["chart_id"], "ZSPD-10-1");
  EXPECT_TRUE(board[0]["created_at"].is_string());
  EXPECT_TRUE(t.data(t.get(t.bob, "/user/pinboard"))["pinboard"].empty());

  // "unpin" and "remove" are interchangeable too. The first removal of ZSPD-10-1 answers true; the
  // second finds nothing and answers false, still with status 200.
  EXPECT_EQ(t.data(t.post(t.alice, "/user/pinboard",
                          {{"action", "unpin"}, {"chart_id", "ZSPD-10-1"}}))["removed"],
            true);
  EXPECT_EQ(t.data(t.post(t.alice, "/user/pinboard",
                          {{"action", "remove"}, {"chart_id", "ZSPD-10-1"}}))["removed"],
            false);
  EXPECT_EQ(t.data(t.post(t.alice, "/user/pinboard",
                          {{"action", "remove"}, {"chart_id", "ZSPD-20-1"}}))["removed"],
            true);
  EXPECT_TRUE(t.data(t.get(t.alice, "/user/pinboard"))["pinboard"].empty());

  // An unknown action is refused by naming the action, although a chart is given; a known action
  // without a chart names the chart instead.
  EXPECT_EQ(t.post(t.alice, "/user/pinboard", {{"action", "toggle"}, {"chart_id", "X"}})
                .json()["data"]["field"],
            "action");
  EXPECT_EQ(t.post(t.alice, "/user/pinboard", {{"action", "add"}}).json()["data"]["field"],
            "chart_id");
}

TEST(Favorites, AddRenameAndRemove) {
  TwoUsers t;
  t.data(
      t.post(t.alice, "/user/favorites",
             {{"action", "add"}, {"item_type", "airport"}, {"item_id", "RJTT"}, {"name", "羽田"}}));
  // Adding the same type and id again is how a favorite is renamed: the list keeps one row, with
  // the later name.
  t.data(t.post(
      t.alice, "/user/favorites",
      {{"action", "add"}, {"item_type", "airport"}, {"item_id", "RJTT"}, {"name", "Haneda"}}));
  auto list = t.data(t.get(t.alice, "/user/favorites"))["favorites"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Haneda");
  EXPECT_TRUE(t.data(t.get(t.bob, "/user/favorites"))["favorites"].empty());
  EXPECT_EQ(t.data(t.post(
                t.alice, "/user/favorites",
                {{"action", "remove"}, {"item_type", "airport"}, {"item_id", "RJTT"}}))["removed"],
            true);
  // The id is acceptable text here, so the refusal comes from the unknown item type.
  EXPECT_EQ(t.post(t.alice, "/user/favorites",
                   {{"action", "add"}, {"item_type", "planet"}, {"item_id", "x"}})
                .status,
            400);
}

TEST(Notes, ListAddUpdateDeleteOwnNotesOnly) {
  TwoUsers t;
  auto note = t.data(t.post(t.alice, "/user/notes",
                            {{"action", "add"}, {"text", "Check NOTAM\nfor RWY 35L"}}))["note"];
  // Changing or deleting another user's note is answered as if it did not exist. The list further
  // down confirms that only the owner's own update took effect.
  EXPECT_EQ(t.post(t.bob, "/user/notes",
                   {{"action", "update"}, {"note_id", note["note_id"]}, {"text", "mine"}})
                .status,
            404);
  EXPECT_EQ(
      t.post(t.bob, "/user/notes", {{"action", "delete"}, {"note_id", note["note_id"]}}).status,
      404);
  t.data(t.post(t.alice, "/user/notes",
                {{"action", "update"}, {"note_id", note["note_id"]}, {"text", "done"}}));
  // A body without an action lists the notes, the same as the explicit "list" used at the end.
  auto list = t.data(t.post(t.alice, "/user/notes", json::object()))["notes"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["text"], "done");
  EXPECT_TRUE(t.data(t.post(t.bob, "/user/notes", json::object()))["notes"].empty());
  t.data(t.post(t.alice, "/user/notes", {{"action", "delete"}, {"note_id", note["note_id"]}}));
  EXPECT_TRUE(t.data(t.post(t.alice, "/user/notes", {{"action", "list"}}))["notes"].empty());
}

TEST(UserData, RemovingAnAccountRemovesItsRowsAndSessions) {
  TwoUsers t;
  t.data(t.post(t.alice, "/user/history/add", {{"item_type", "airport"}, {"item_id", "LFPG"}}));
  // The account is removed in the store while its token is still held. The next request with that
  // token must get 401, so sessions end with the account.
  ASSERT_TRUE(t.server.app().services().store.accounts().remove("alice"));
  EXPECT_EQ(t.get(t.alice, "/user/history").status, 401);
  // Reusing the name is the real check on the rows: had the LFPG entry survived and been matched
  // by name, the new account would see it.
  t.server.create_user("alice", kPassword);
  auto fresh = t.server.session("alice", kPassword)["access_token"].get<std::string>();
  EXPECT_TRUE(t.data(t.get(fresh, "/user/history"))["history"].empty());
}

}  // namespace
}  // namespace crewdesk::testing
