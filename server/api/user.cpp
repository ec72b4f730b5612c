/*
 * Serves a signed-in user's own records: history, favorites, pinned charts and notes. Each handler
 * checks the body with the field helpers, which throw on bad input, then calls the store's user
 * data with the user id taken from the call, never from the body. Entries that come back pass
 * through one of the small *_json functions, which fix the shape the client sees. The handlers
 * share no state of their own; the bounds below are handed to the helpers or the store with each
 * request.
 */
#include "api/groups.hpp"
#include "api/messages.hpp"
#include "api/validate.hpp"

namespace crewdesk::api {
namespace {

/// Per-user bounds on stored rows.
constexpr std::size_t kHistoryKept = 100;
constexpr std::size_t kFavoritesMax = 500;
constexpr std::size_t kPinsMax = 500;
constexpr std::size_t kNotesMax = 200;
// Counted in Unicode characters, not bytes: a full note can take up to 40,000 bytes of UTF-8.
constexpr std::size_t kNoteChars = 10'000;
constexpr std::size_t kNameChars = 200;
constexpr std::size_t kChartIdChars = 128;
constexpr std::size_t kIdsPerDelete = 500;

// history_json looks up a record for airports only, so a type added here would be listed without
// "data" until that function handles it too.
const std::vector<std::string_view> kHistoryTypes = {"airport"};
const std::vector<std::string_view> kFavoriteTypes = {"airport", "navaid",    "waypoint",
                                                      "airway",  "procedure", "chart"};

// Gives an id back in the JSON type its flag asks for: "42" with numeric set becomes the number
// 42, otherwise it stays the text "42". require_item_id accepts unsigned 64-bit numbers, so
// 18446744073709551615 can get here; std::stoll throws on it and the digits are returned as text.
json item_id_json(const store::ItemRef& item) {
  if (item.numeric) {
    try {
      return std::stoll(item.id);
    } catch (...) {
      // Larger than a 64-bit id: keep the digits as text.
    }
  }
  return item.id;
}

// The airport record is looked up for each answer, and "data" is left out when there is no lookup
// or it doesn't know the airport.
json history_json(const Services& s, const store::HistoryEntry& e) {
  json j = {{"history_id", e.id},
            {"item_type", e.item.type},
            {"item_id", item_id_json(e.item)},
            {"created_at", iso8601_utc(e.created_at)},
            {"updated_at", iso8601_utc(e.updated_at)}};
  if (s.airports && e.item.type == "airport")
    if (auto airport = s.airports->airport_by_id(e.item.id)) j["data"] = std::move(*airport);
  return j;
}

ApiResponse history_list(Call& call) {
  auto& s = call.services;
  // An explicit array keeps an empty history as []; a default json value would be sent as null.
  json list = json::array();
  for (const auto& e : s.store.user_data().history(call.user().user_id))
    list.push_back(history_json(s, e));
  return ok({{"history", std::move(list)}});
}

ApiResponse history_add(Call& call) {
  const auto& body = call.request.body();
  auto type = require_choice(body, "item_type", kHistoryTypes);
  auto item = require_item_id(body, "item_id", type);
  auto& s = call.services;
  // The bound goes to the store along with the new entry. Unlike favorites, pins and notes, there
  // is no limit answer here: the returned entry is used directly.
  auto e =
      s.store.user_data().add_history(call.user().user_id, item, s.clock.now_s(), kHistoryKept);
  return ok(history_json(s, e));
}

// The ids arrive sorted and without duplicates, but the bound of 500 applies to the list as sent,
// so 501 copies of one id are refused.
ApiResponse history_delete(Call& call) {
  auto ids = require_id_list(call.request.body(), "history_ids", kIdsPerDelete);
  auto deleted = call.services.store.user_data().delete_history(call.user().user_id, ids);
  return ok({{"deleted", deleted}});
}

json favorite_json(const store::FavoriteEntry& f) {
  json j = {{"favorite_id", f.id},
            {"item_type", f.item.type},
            {"item_id", item_id_json(f.item)},
            {"created_at", iso8601_utc(f.created_at)}};
  if (f.name) j["name"] = *f.name;
  return j;
}

ApiResponse favorites_list(Call& call) {
  json list = json::array();
  for (const auto& f : call.services.store.user_data().favorites(call.user().user_id))
    list.push_back(favorite_json(f));
  return ok({{"favorites", std::move(list)}});
}

// One route both adds and removes. Type and id are needed for either action, while the name is
// read only after the removal has returned, so a bad name cannot fail a removal.
ApiResponse favorites_post(Call& call) {
  const auto& body = call.request.body();
  auto action = require_choice(body, "action", {"add", "remove"});
  auto type = require_choice(body, "item_type", kFavoriteTypes);
  auto item = require_item_id(body, "item_id", type);
  auto& data = call.services.store.user_data();
  auto user = call.user().user_id;
  if (action == "remove") return ok({{"removed", data.remove_favorite(user, item)}});
  auto name = optional_text(body, "name", kNameChars);
  auto f = data.add_favorite(user, item, name, call.services.clock.now_s(), kFavoritesMax);
  // An empty result means the user's list is full, so the answer is a conflict that names the
  // limit.
  if (!f)
    throw ApiError(409, message(call.request.language(), Message::favorite_limit, kFavoritesMax));
  return ok({{"favorite", favorite_json(*f)}});
}

// Like history entries, a pin is answered without "data" when there is no chart lookup or the
// chart is not found.
json pin_json(const Services& s, const store::PinEntry& p) {
  json j = {{"pin_id", p.id}, {"chart_id", p.chart_id}, {"created_at", iso8601_utc(p.created_at)}};
  if (s.charts)
    if (auto chart = s.charts->chart_by_id(p.chart_id)) j["data"] = std::move(*chart);
  return j;
}

ApiResponse pinboard_list(Call& call) {
  auto& s = call.services;
  json list = json::array();
  for (const auto& p : s.store.user_data().pins(call.user().user_id))
    list.push_back(pin_json(s, p));
  return ok({{"pinboard", std::move(list)}});
}

ApiResponse pinboard_post(Call& call) {
  const auto& body = call.request.body();
  // Both vocabularies: "add"/"remove" and the older "pin"/"unpin".
  auto action = require_choice(body, "action", {"add", "remove", "pin", "unpin"});
  // Borrows the item id check so that a number or a text is accepted, with 128 characters instead
  // of the default 64. Only the text form is used afterwards, so 42 and "42" name the same chart.
  auto chart = require_item_id(body, "chart_id", "chart", kChartIdChars);
  auto& s = call.services;
  auto user = call.user().user_id;
  if (action == "remove" || action == "unpin")
    return ok({{"removed", s.store.user_data().remove_pin(user, chart.id)}});
  auto pin = s.store.user_data().add_pin(user, chart.id, s.clock.now_s(), kPinsMax);
  if (!pin) throw ApiError(409, message(call.request.language(), Message::pin_limit, kPinsMax));
  return ok({{"pin", pin_json(s, *pin)}});
}

json note_json(const store::NoteEntry& n) {
  return {{"note_id", n.id},
          {"text", n.text},
          {"created_at", iso8601_utc(n.created_at)},
          {"updated_at", iso8601_utc(n.updated_at)}};
}

// One route carries all four actions. A body without "action" lists the notes, but an explicit
// null is refused: contains() sees the key, while require_choice treats null as missing.
ApiResponse notes(Call& call) {
  const auto& body = call.request.body();
  std::string action = body.contains("action")
                           ? require_choice(body, "action", {"list", "add", "update", "delete"})
                           : "list";
  auto& data = call.services.store.user_data();
  auto user = call.user().user_id;
  auto now = call.services.clock.now_s();
  if (action == "add") {
    // The final false allows line breaks and tabs, which the other texts of this group may not
    // hold.
    auto n = data.add_note(user, require_text(body, "text", kNoteChars, false), now, kNotesMax);
    if (!n) throw ApiError(409, message(call.request.language(), Message::note_limit, kNotesMax));
    return ok({{"note", note_json(*n)}});
  }
  if (action == "update") {
    auto id = require_id(body, "note_id");
    // The store gets the user id together with the note id, and an empty result becomes a 404.
    auto n = data.update_note(user, id, require_text(body, "text", kNoteChars, false), now);
    if (!n) throw not_found("note " + std::to_string(id) + " not found");
    return ok({{"note", note_json(*n)}});
  }
  if (action == "delete") {
    auto id = require_id(body, "note_id");
    if (!data.remove_note(user, id)) throw not_found("note " + std::to_string(id) + " not found");
    return ok({{"deleted", true}});
  }
  // Only "list" gets this far, because the other actions have returned or thrown above.
  json list = json::array();
  for (const auto& n : data.notes(user)) list.push_back(note_json(n));
  return ok({{"notes", std::move(list)}});
}

}  // namespace

// The handlers use call.user() without checking that there is a user, so a route added for them
// must also ask for Access::user.
void register_user_routes(ApiRoutes& routes) {
  routes.add(Verb::get, "/user/history", Access::user, history_list);
  routes.add(Verb::post, "/user/history/add", Access::user, history_add);
  routes.add(Verb::post, "/user/history/delete", Access::user, history_delete);
  routes.add(Verb::get, "/user/favorites", Access::user, favorites_list);
  routes.add(Verb::post, "/user/favorites", Access::user, favorites_post);
  routes.add(Verb::get, "/user/pinboard", Access::user, pinboard_list);
  routes.add(Verb::post, "/user/pinboard", Access::user, pinboard_post);
  routes.add(Verb::post, "/user/notes", Access::user, notes);
}

}  // namespace crewdesk::api
