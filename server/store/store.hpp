// The storage interface the handlers see. Each method is one transaction, so the writes of
// one request (which calls at most one writing method) commit or fail together. SQLite
// implements it (sqlite_store.h); a PostgreSQL store can implement the same interface.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::store {

/// An account.
struct UserRecord {
  std::int64_t id = 0;
  std::string username;
  std::string password_hash;
  std::int64_t created_at = 0;  // seconds since 1970
};

/// The role that may administer the chart cache and the chart provider's tokens.
inline constexpr std::string_view kOperatorRole = "operator";

/// Accounts by name (case-insensitive) and id, and the roles they hold.
class AccountStore {
 public:
  virtual ~AccountStore() = default;
  virtual std::optional<UserRecord> find_by_name(std::string_view username) = 0;
  virtual std::optional<UserRecord> find_by_id(std::int64_t id) = 0;
  /// The new account's id, or nullopt when the name is taken (in any letter case); the account
  /// holds `roles` from the start (in the same transaction).
  virtual std::optional<std::int64_t> create(std::string_view username,
                                             std::string_view password_hash, std::int64_t now,
                                             const std::vector<std::string>& roles) = 0;
  /// As above, without roles.
  std::optional<std::int64_t> create(std::string_view username, std::string_view password_hash,
                                     std::int64_t now) {
    return create(username, password_hash, now, {});
  }
  virtual std::vector<UserRecord> list() = 0;
  /// Removes the account and everything it owns; false when there is none.
  virtual bool remove(std::string_view username) = 0;
  /// The roles the account holds, in name order.
  virtual std::vector<std::string> roles(std::int64_t user_id) = 0;
  /// Whether the account holds `role`.
  virtual bool has_role(std::int64_t user_id, std::string_view role) = 0;
  /// Grants `role` to the named account (granting it again changes nothing); false when there
  /// is no such account.
  virtual bool grant_role(std::string_view username, std::string_view role, std::int64_t now) = 0;
  /// Takes `role` from the named account (taking one it does not hold changes nothing); false
  /// when there is no such account.
  virtual bool revoke_role(std::string_view username, std::string_view role) = 0;
};

/// Recent failed sign-ins, for the rate limit.
struct FailureCounts {
  unsigned account_address = 0;                // of the account from the address
  unsigned account = 0;                        // of the account from every address
  unsigned address = 0;                        // from the address for every account
  std::int64_t oldest_account_address_at = 0;  // seconds; 0 when none
  std::int64_t oldest_account_at = 0;
  std::int64_t oldest_address_at = 0;
};

/// Everything a finished sign-in attempt writes, in one transaction.
struct LoginAttempt {
  std::string account;  // the user name as sent, lower-cased
  std::string address;  // the client address
  std::int64_t now = 0;
  /// The record's key-pair id when the record was well formed; claimed once.
  std::optional<std::string> key_pair_id;
  std::int64_t key_pair_expires_at = 0;
  /// Everything checked out so far (record, password); tokens are issued only if the
  /// key-pair id is also fresh.
  bool verified = false;
  std::int64_t user_id = 0;
  /// A fresh hash to store when the stored one used weaker settings.
  std::optional<std::string> rehashed_password;
  std::string family_id;
  std::string refresh_hash;  // hex SHA-256 of the refresh token
  std::int64_t refresh_expires_at = 0;
  /// Failure rows and key-pair ids older than this are forgotten.
  std::int64_t forget_before = 0;
  /// Token families revoked, or without a live refresh token, since before this are removed.
  std::int64_t forget_families_before = 0;
};

/// How a sign-in attempt ended.
enum class LoginResult { issued, replayed, failed };

/// How a refresh ended.
enum class RotateStatus { rotated, unknown, reused, expired, revoked };

/// The outcome of rotating a refresh token.
struct RotateResult {
  RotateStatus status = RotateStatus::unknown;
  std::int64_t user_id = 0;
  std::string username;
  std::string family_id;
};

/// The signed-in account behind a live token family.
struct SessionOwner {
  std::int64_t user_id = 0;
  std::string username;
};

/// Sign-in bookkeeping, token families and refresh tokens.
class SessionStore {
 public:
  virtual ~SessionStore() = default;
  virtual FailureCounts failures(std::string_view account, std::string_view address,
                                 std::int64_t since) = 0;
  virtual LoginResult finish_login(const LoginAttempt& attempt) = 0;
  /// Replaces `old_hash` by `new_hash` in its family. A token rotated at or after
  /// `repeat_since` whose successor has not been used yet is rotated again (two windows
  /// refreshing at once, or a retry whose first answer was lost); any other second use of a
  /// rotated token revokes the whole family.
  virtual RotateResult rotate_refresh(std::string_view old_hash, std::string_view new_hash,
                                      std::int64_t now, std::int64_t new_expires_at,
                                      std::int64_t repeat_since) = 0;
  /// Revokes the family of a refresh token; false when the token is unknown.
  virtual bool revoke_by_refresh(std::string_view hash, std::int64_t now) = 0;
  /// Revokes a family; false when it is unknown or already revoked.
  virtual bool revoke_family(std::string_view family_id, std::int64_t now) = 0;
  /// The owner of a family that is not revoked and whose account still exists.
  virtual std::optional<SessionOwner> live_family(std::string_view family_id) = 0;
};

/// An item reference kept by user data: an id that was sent either as a number or a text.
struct ItemRef {
  std::string type;
  std::string id;
  bool numeric = false;
};

/// One entry of a user's history.
struct HistoryEntry {
  std::int64_t id = 0;
  ItemRef item;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

/// One favorite.
struct FavoriteEntry {
  std::int64_t id = 0;
  ItemRef item;
  std::optional<std::string> name;
  std::int64_t created_at = 0;
};

/// One pinned chart.
struct PinEntry {
  std::int64_t id = 0;
  std::string chart_id;
  std::int64_t created_at = 0;
};

/// One note.
struct NoteEntry {
  std::int64_t id = 0;
  std::string text;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

/// A user's own rows; every method is scoped to `user_id`.
class UserDataStore {
 public:
  virtual ~UserDataStore() = default;
  /// Newest first.
  virtual std::vector<HistoryEntry> history(std::int64_t user_id) = 0;
  /// Adds the item, or moves an existing entry of it to the top; keeps at most `keep`.
  virtual HistoryEntry add_history(std::int64_t user_id, const ItemRef& item, std::int64_t now,
                                   std::size_t keep) = 0;
  /// Deletes the listed entries that belong to the user; the number deleted.
  virtual std::size_t delete_history(std::int64_t user_id,
                                     const std::vector<std::int64_t>& ids) = 0;

  virtual std::vector<FavoriteEntry> favorites(std::int64_t user_id) = 0;
  /// Adds or renames; nullopt when the user already holds `keep` favorites.
  virtual std::optional<FavoriteEntry> add_favorite(std::int64_t user_id, const ItemRef& item,
                                                    const std::optional<std::string>& name,
                                                    std::int64_t now, std::size_t keep) = 0;
  virtual bool remove_favorite(std::int64_t user_id, const ItemRef& item) = 0;

  /// Oldest first.
  virtual std::vector<PinEntry> pins(std::int64_t user_id) = 0;
  /// Pins (idempotent); nullopt when the user already holds `keep` pins.
  virtual std::optional<PinEntry> add_pin(std::int64_t user_id, std::string_view chart_id,
                                          std::int64_t now, std::size_t keep) = 0;
  virtual bool remove_pin(std::int64_t user_id, std::string_view chart_id) = 0;

  /// Newest first.
  virtual std::vector<NoteEntry> notes(std::int64_t user_id) = 0;
  /// nullopt when the user already holds `keep` notes.
  virtual std::optional<NoteEntry> add_note(std::int64_t user_id, std::string_view text,
                                            std::int64_t now, std::size_t keep) = 0;
  virtual std::optional<NoteEntry> update_note(std::int64_t user_id, std::int64_t note_id,
                                               std::string_view text, std::int64_t now) = 0;
  virtual bool remove_note(std::int64_t user_id, std::int64_t note_id) = 0;
};

/// All query groups of one database. A new group is one more accessor here and one member
/// in each implementation.
/// What a failed storage call means for its caller.
enum class FailureKind {
  busy,       ///< another writer held the lock past the busy time-out: worth a retry
  disk_full,  ///< the disk (or the quota) that holds the database is full
  read_only,  ///< the database cannot be written (read-only file, folder or file system)
  other,      ///< anything else: a fault
};

/// Whether writes work, as last found out.
struct WriteStatus {
  enum class State { ok, failing, read_only };
  State state = State::ok;
  /// Why writes fail (for the operator); empty while they work.
  std::string reason;
  /// When this was found out (ms since 1970): the last failed write or probe.
  std::int64_t checked_at_ms = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  virtual AccountStore& accounts() = 0;
  virtual SessionStore& sessions() = 0;
  virtual UserDataStore& user_data() = 0;
  /// True when the database answers a trivial query.
  virtual bool ping() = 0;
  /// Whether writes work: what the last failed write or probe found, probed again with a tiny
  /// write when that is older than the probe interval, so that asking often stays cheap.
  virtual WriteStatus write_status(std::int64_t now_ms) = 0;
  /// Records a write that failed for want of storage (disk_full, read_only; other kinds are
  /// ignored), so that write_status() reports it at once.
  virtual void note_failure(FailureKind kind, std::string_view reason, std::int64_t now_ms) = 0;
};

}  // namespace crewdesk::store
