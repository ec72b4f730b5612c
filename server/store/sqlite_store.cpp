#include "store/sqlite_store.hpp"

#include <unistd.h>

#include <algorithm>

#include "core/clock.hpp"
#include "core/data_dir.hpp"
#include "core/log.hpp"
#include "store/failures.hpp"

namespace crewdesk::store {
namespace {

using sqlite::Connection;
using sqlite::Pool;
using sqlite::Transaction;

// Runs one write statement (atomic on its own) and tells whether it changed a row.
bool changed_a_row(Connection& c, sqlite::Statement& s) {
  s.run();
  return c.changes() > 0;
}

UserRecord read_user(const sqlite::Statement& s) {
  return UserRecord{s.int64(0), s.text(1), s.text(2), s.int64(3)};
}

class SqliteAccounts : public AccountStore {
 public:
  explicit SqliteAccounts(Pool& pool) : pool_(pool) {}

  std::optional<UserRecord> find_by_name(std::string_view username) override {
    auto c = pool_.acquire();
    auto s =
        c->prepare("SELECT id, username, password_hash, created_at FROM users WHERE username = ?1");
    s.bind(1, username);
    if (!s.step()) return std::nullopt;
    return read_user(s);
  }

  std::optional<UserRecord> find_by_id(std::int64_t id) override {
    auto c = pool_.acquire();
    auto s = c->prepare("SELECT id, username, password_hash, created_at FROM users WHERE id = ?1");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return read_user(s);
  }

  std::optional<std::int64_t> create(std::string_view username, std::string_view hash,
                                     std::int64_t now,
                                     const std::vector<std::string>& roles) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    auto s = c->prepare(
        "INSERT INTO users (username, password_hash, created_at) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (username) DO NOTHING");
    s.bind_all(username, hash, now).run();
    if (c->changes() == 0) return std::nullopt;
    auto id = c->last_insert_id();
    for (const auto& role : roles)
      c->prepare(
           "INSERT INTO user_roles (user_id, role, granted_at) VALUES (?1, ?2, ?3) "
           "ON CONFLICT (user_id, role) DO NOTHING")
          .bind_all(id, role, now)
          .run();
    tx.commit();
    return id;
  }

  std::vector<UserRecord> list() override {
    auto c = pool_.acquire();
    auto s =
        c->prepare("SELECT id, username, password_hash, created_at FROM users ORDER BY username");
    std::vector<UserRecord> out;
    while (s.step()) out.push_back(read_user(s));
    return out;
  }

  bool remove(std::string_view username) override {
    auto c = pool_.acquire();
    return changed_a_row(*c, c->prepare("DELETE FROM users WHERE username = ?1").bind(1, username));
  }

  std::vector<std::string> roles(std::int64_t user_id) override {
    auto c = pool_.acquire();
    auto s = c->prepare("SELECT role FROM user_roles WHERE user_id = ?1 ORDER BY role");
    s.bind(1, user_id);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
  }

  bool has_role(std::int64_t user_id, std::string_view role) override {
    auto c = pool_.acquire();
    auto s = c->prepare("SELECT 1 FROM user_roles WHERE user_id = ?1 AND role = ?2");
    s.bind_all(user_id, role);
    return s.step();
  }

  bool grant_role(std::string_view username, std::string_view role, std::int64_t now) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    auto id = user_id(*c, username);
    if (!id) return false;
    c->prepare(
         "INSERT INTO user_roles (user_id, role, granted_at) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (user_id, role) DO NOTHING")
        .bind_all(*id, role, now)
        .run();
    tx.commit();
    return true;
  }

  bool revoke_role(std::string_view username, std::string_view role) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    auto id = user_id(*c, username);
    if (!id) return false;
    c->prepare("DELETE FROM user_roles WHERE user_id = ?1 AND role = ?2").bind_all(*id, role).run();
    tx.commit();
    return true;
  }

 private:
  static std::optional<std::int64_t> user_id(Connection& c, std::string_view username) {
    auto s = c.prepare("SELECT id FROM users WHERE username = ?1");
    s.bind(1, username);
    if (!s.step()) return std::nullopt;
    return s.int64(0);
  }

  Pool& pool_;
};

class SqliteSessions : public SessionStore {
 public:
  explicit SqliteSessions(Pool& pool) : pool_(pool) {}

  FailureCounts failures(std::string_view account, std::string_view address,
                         std::int64_t since) override {
    auto c = pool_.acquire();
    FailureCounts out;
    {
      auto s = c->prepare(
          "SELECT count(*), coalesce(min(at), 0) FROM login_failures WHERE account = ?1 AND "
          "address = ?2 AND at >= ?3");
      s.bind_all(account, address, since);
      if (s.step()) {
        out.account_address = static_cast<unsigned>(s.int64(0));
        out.oldest_account_address_at = s.int64(1);
      }
    }
    {
      auto s = c->prepare(
          "SELECT count(*), coalesce(min(at), 0) FROM login_failures WHERE account = ?1 AND at >= "
          "?2");
      s.bind_all(account, since);
      if (s.step()) {
        out.account = static_cast<unsigned>(s.int64(0));
        out.oldest_account_at = s.int64(1);
      }
    }
    auto s = c->prepare(
        "SELECT count(*), coalesce(min(at), 0) FROM login_failures WHERE address = ?1 AND at >= "
        "?2");
    s.bind_all(address, since);
    if (s.step()) {
      out.address = static_cast<unsigned>(s.int64(0));
      out.oldest_address_at = s.int64(1);
    }
    return out;
  }

  LoginResult finish_login(const LoginAttempt& a) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    c->prepare("DELETE FROM login_failures WHERE at < ?1").bind(1, a.forget_before).run();
    c->prepare("DELETE FROM seen_key_pairs WHERE expires_at < ?1").bind(1, a.now).run();
    c->prepare(
         "DELETE FROM token_families WHERE created_at < ?1 AND (revoked_at IS NOT NULL OR "
         "NOT EXISTS (SELECT 1 FROM refresh_tokens t WHERE t.family_id = token_families.id "
         "AND t.expires_at > ?2))")
        .bind_all(a.forget_families_before, a.now)
        .run();
    bool fresh = false;
    if (a.key_pair_id) {
      c->prepare(
           "INSERT INTO seen_key_pairs (id, expires_at) VALUES (?1, ?2) "
           "ON CONFLICT (id) DO NOTHING")
          .bind_all(*a.key_pair_id, a.key_pair_expires_at)
          .run();
      fresh = c->changes() == 1;
    }
    LoginResult result = LoginResult::failed;
    if (a.verified && fresh) {
      c->prepare("INSERT INTO token_families (id, user_id, created_at) VALUES (?1, ?2, ?3)")
          .bind_all(a.family_id, a.user_id, a.now)
          .run();
      c->prepare(
           "INSERT INTO refresh_tokens (hash, family_id, issued_at, expires_at) "
           "VALUES (?1, ?2, ?3, ?4)")
          .bind_all(a.refresh_hash, a.family_id, a.now, a.refresh_expires_at)
          .run();
      if (a.rehashed_password)
        c->prepare("UPDATE users SET password_hash = ?1 WHERE id = ?2")
            .bind_all(*a.rehashed_password, a.user_id)
            .run();
      // Only this address's guesses are forgiven: failures of the account from elsewhere
      // still count toward its backstop.
      c->prepare("DELETE FROM login_failures WHERE account = ?1 AND address = ?2")
          .bind_all(a.account, a.address)
          .run();
      result = LoginResult::issued;
    } else {
      c->prepare("INSERT INTO login_failures (account, address, at) VALUES (?1, ?2, ?3)")
          .bind_all(a.account, a.address, a.now)
          .run();
      result = a.verified ? LoginResult::replayed : LoginResult::failed;
    }
    tx.commit();
    return result;
  }

  RotateResult rotate_refresh(std::string_view old_hash, std::string_view new_hash,
                              std::int64_t now, std::int64_t new_expires_at,
                              std::int64_t repeat_since) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    RotateResult r;
    std::optional<std::int64_t> rotated_at;
    std::int64_t expires_at = 0;
    std::optional<std::int64_t> revoked_at;
    {
      auto s = c->prepare(
          "SELECT t.family_id, t.expires_at, t.rotated_at, f.revoked_at, u.id, u.username "
          "FROM refresh_tokens t JOIN token_families f ON f.id = t.family_id "
          "JOIN users u ON u.id = f.user_id WHERE t.hash = ?1");
      s.bind(1, old_hash);
      if (!s.step()) return r;  // unknown
      r.family_id = s.text(0);
      expires_at = s.int64(1);
      rotated_at = s.optional_int64(2);
      revoked_at = s.optional_int64(3);
      r.user_id = s.int64(4);
      r.username = s.text(5);
    }
    if (revoked_at) {
      r.status = RotateStatus::revoked;
      return r;
    }
    if (rotated_at &&
        !(*rotated_at >= repeat_since && !moved_on(*c, r.family_id, old_hash, *rotated_at))) {
      // A rotated token came back after its successor was used, or long after: someone holds
      // a copy. End the whole family.
      revoke(*c, r.family_id, now);
      tx.commit();
      r.status = RotateStatus::reused;
      return r;
    }
    if (expires_at <= now) {
      r.status = RotateStatus::expired;
      return r;
    }
    // A repeat keeps the first rotation's time, so the grace does not stretch.
    c->prepare("UPDATE refresh_tokens SET rotated_at = ?1 WHERE hash = ?2 AND rotated_at IS NULL")
        .bind_all(now, old_hash)
        .run();
    // Rotated tokens that have expired can no longer be presented usefully: forget them.
    c->prepare(
         "DELETE FROM refresh_tokens WHERE family_id = ?1 AND rotated_at IS NOT NULL AND "
         "expires_at <= ?2")
        .bind_all(r.family_id, now)
        .run();
    c->prepare(
         "INSERT INTO refresh_tokens (hash, family_id, issued_at, expires_at) "
         "VALUES (?1, ?2, ?3, ?4)")
        .bind_all(new_hash, r.family_id, now, new_expires_at)
        .run();
    // Only the newest token of a family can be used again; the rotated rows stay to
    // recognise reuse until the family ends.
    tx.commit();
    r.status = RotateStatus::rotated;
    return r;
  }

  bool revoke_by_refresh(std::string_view hash, std::int64_t now) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    std::string family;
    {
      auto s = c->prepare("SELECT family_id FROM refresh_tokens WHERE hash = ?1");
      s.bind(1, hash);
      if (!s.step()) return false;
      family = s.text(0);
    }
    revoke(*c, family, now);
    tx.commit();
    return true;
  }

  bool revoke_family(std::string_view family_id, std::int64_t now) override {
    auto c = pool_.acquire();
    return revoke(*c, family_id, now);
  }

  std::optional<SessionOwner> live_family(std::string_view family_id) override {
    auto c = pool_.acquire();
    auto s = c->prepare(
        "SELECT u.id, u.username FROM token_families f JOIN users u ON u.id = f.user_id "
        "WHERE f.id = ?1 AND f.revoked_at IS NULL");
    s.bind(1, family_id);
    if (!s.step()) return std::nullopt;
    return SessionOwner{s.int64(0), s.text(1)};
  }

 private:
  // Whether a token of the family issued when `hash` was rotated, or later, has itself been
  // rotated: the family has moved past `hash`'s successor.
  static bool moved_on(Connection& c, std::string_view family_id, std::string_view hash,
                       std::int64_t rotated_at) {
    auto s = c.prepare(
        "SELECT 1 FROM refresh_tokens WHERE family_id = ?1 AND hash <> ?2 AND issued_at >= ?3 "
        "AND rotated_at IS NOT NULL LIMIT 1");
    s.bind_all(family_id, hash, rotated_at);
    return s.step();
  }

  static bool revoke(Connection& c, std::string_view family_id, std::int64_t now) {
    return changed_a_row(
        c,
        c.prepare("UPDATE token_families SET revoked_at = ?1 WHERE id = ?2 AND revoked_at IS NULL")
            .bind_all(now, family_id));
  }

  Pool& pool_;
};

ItemRef read_item(const sqlite::Statement& s, int first) {
  return ItemRef{s.text(first), s.text(first + 1), s.int64(first + 2) != 0};
}

class SqliteUserData : public UserDataStore {
 public:
  explicit SqliteUserData(Pool& pool) : pool_(pool) {}

  std::vector<HistoryEntry> history(std::int64_t user_id) override {
    auto c = pool_.acquire();
    auto s = c->prepare(
        "SELECT id, item_type, item_id, item_id_numeric, created_at, updated_at FROM history "
        "WHERE user_id = ?1 ORDER BY updated_at DESC, id DESC");
    s.bind(1, user_id);
    std::vector<HistoryEntry> out;
    while (s.step())
      out.push_back(HistoryEntry{s.int64(0), read_item(s, 1), s.int64(4), s.int64(5)});
    return out;
  }

  HistoryEntry add_history(std::int64_t user_id, const ItemRef& item, std::int64_t now,
                           std::size_t keep) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    HistoryEntry e;
    {
      auto s = c->prepare(
          "INSERT INTO history (user_id, item_type, item_id, item_id_numeric, created_at, "
          "updated_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?5) "
          "ON CONFLICT (user_id, item_type, item_id) DO UPDATE SET updated_at = "
          "excluded.updated_at, "
          "item_id_numeric = excluded.item_id_numeric "
          "RETURNING id, item_type, item_id, item_id_numeric, created_at, updated_at");
      s.bind(1, user_id)
          .bind(2, item.type)
          .bind(3, item.id)
          .bind(4, item.numeric ? 1 : 0)
          .bind(5, now);
      s.step();
      e = HistoryEntry{s.int64(0), read_item(s, 1), s.int64(4), s.int64(5)};
      s.run();
    }
    c->prepare(
         "DELETE FROM history WHERE user_id = ?1 AND id NOT IN (SELECT id FROM history "
         "WHERE user_id = ?1 ORDER BY updated_at DESC, id DESC LIMIT ?2)")
        .bind_all(user_id, static_cast<std::int64_t>(keep))
        .run();
    tx.commit();
    return e;
  }

  std::size_t delete_history(std::int64_t user_id, const std::vector<std::int64_t>& ids) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    std::size_t deleted = 0;
    for (auto id : ids) {
      c->prepare("DELETE FROM history WHERE user_id = ?1 AND id = ?2").bind_all(user_id, id).run();
      deleted += static_cast<std::size_t>(c->changes());
    }
    tx.commit();
    return deleted;
  }

  std::vector<FavoriteEntry> favorites(std::int64_t user_id) override {
    auto c = pool_.acquire();
    auto s = c->prepare(
        "SELECT id, item_type, item_id, item_id_numeric, name, created_at FROM favorites "
        "WHERE user_id = ?1 ORDER BY created_at, id");
    s.bind(1, user_id);
    std::vector<FavoriteEntry> out;
    while (s.step())
      out.push_back(FavoriteEntry{s.int64(0), read_item(s, 1), s.optional_text(4), s.int64(5)});
    return out;
  }

  std::optional<FavoriteEntry> add_favorite(std::int64_t user_id, const ItemRef& item,
                                            const std::optional<std::string>& name,
                                            std::int64_t now, std::size_t keep) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    bool exists = false;
    {
      auto s = c->prepare(
          "SELECT 1 FROM favorites WHERE user_id = ?1 AND item_type = ?2 AND item_id = ?3");
      s.bind_all(user_id, item.type, item.id);
      exists = s.step();
    }
    if (!exists && count(*c, "SELECT count(*) FROM favorites WHERE user_id = ?1", user_id) >= keep)
      return std::nullopt;
    FavoriteEntry e;
    {
      auto s = c->prepare(
          "INSERT INTO favorites (user_id, item_type, item_id, item_id_numeric, name, created_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
          "ON CONFLICT (user_id, item_type, item_id) DO UPDATE SET name = excluded.name "
          "RETURNING id, item_type, item_id, item_id_numeric, name, created_at");
      s.bind(1, user_id)
          .bind(2, item.type)
          .bind(3, item.id)
          .bind(4, item.numeric ? 1 : 0)
          .bind(5, name)
          .bind(6, now);
      s.step();
      e = FavoriteEntry{s.int64(0), read_item(s, 1), s.optional_text(4), s.int64(5)};
      s.run();
    }
    tx.commit();
    return e;
  }

  bool remove_favorite(std::int64_t user_id, const ItemRef& item) override {
    auto c = pool_.acquire();
    return changed_a_row(
        *c,
        c->prepare("DELETE FROM favorites WHERE user_id = ?1 AND item_type = ?2 AND item_id = ?3")
            .bind_all(user_id, item.type, item.id));
  }

  std::vector<PinEntry> pins(std::int64_t user_id) override {
    auto c = pool_.acquire();
    auto s = c->prepare(
        "SELECT id, chart_id, created_at FROM pins WHERE user_id = ?1 ORDER BY created_at, id");
    s.bind(1, user_id);
    std::vector<PinEntry> out;
    while (s.step()) out.push_back(PinEntry{s.int64(0), s.text(1), s.int64(2)});
    return out;
  }

  std::optional<PinEntry> add_pin(std::int64_t user_id, std::string_view chart_id, std::int64_t now,
                                  std::size_t keep) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    {
      auto s = c->prepare(
          "SELECT id, chart_id, created_at FROM pins WHERE user_id = ?1 AND chart_id = ?2");
      s.bind_all(user_id, chart_id);
      if (s.step()) return PinEntry{s.int64(0), s.text(1), s.int64(2)};
    }
    if (count(*c, "SELECT count(*) FROM pins WHERE user_id = ?1", user_id) >= keep)
      return std::nullopt;
    c->prepare("INSERT INTO pins (user_id, chart_id, created_at) VALUES (?1, ?2, ?3)")
        .bind_all(user_id, chart_id, now)
        .run();
    PinEntry e{c->last_insert_id(), std::string(chart_id), now};
    tx.commit();
    return e;
  }

  bool remove_pin(std::int64_t user_id, std::string_view chart_id) override {
    auto c = pool_.acquire();
    return changed_a_row(*c, c->prepare("DELETE FROM pins WHERE user_id = ?1 AND chart_id = ?2")
                                 .bind_all(user_id, chart_id));
  }

  std::vector<NoteEntry> notes(std::int64_t user_id) override {
    auto c = pool_.acquire();
    auto s = c->prepare(
        "SELECT id, text, created_at, updated_at FROM notes WHERE user_id = ?1 "
        "ORDER BY updated_at DESC, id DESC");
    s.bind(1, user_id);
    std::vector<NoteEntry> out;
    while (s.step()) out.push_back(NoteEntry{s.int64(0), s.text(1), s.int64(2), s.int64(3)});
    return out;
  }

  std::optional<NoteEntry> add_note(std::int64_t user_id, std::string_view text, std::int64_t now,
                                    std::size_t keep) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    if (count(*c, "SELECT count(*) FROM notes WHERE user_id = ?1", user_id) >= keep)
      return std::nullopt;
    c->prepare("INSERT INTO notes (user_id, text, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)")
        .bind_all(user_id, text, now)
        .run();
    NoteEntry e{c->last_insert_id(), std::string(text), now, now};
    tx.commit();
    return e;
  }

  std::optional<NoteEntry> update_note(std::int64_t user_id, std::int64_t note_id,
                                       std::string_view text, std::int64_t now) override {
    auto c = pool_.acquire();
    Transaction tx(*c);
    std::optional<NoteEntry> e;
    {
      auto s = c->prepare(
          "UPDATE notes SET text = ?1, updated_at = ?2 WHERE user_id = ?3 AND id = ?4 "
          "RETURNING id, text, created_at, updated_at");
      s.bind_all(text, now, user_id, note_id);
      if (s.step()) e = NoteEntry{s.int64(0), s.text(1), s.int64(2), s.int64(3)};
      s.run();
    }
    tx.commit();
    return e;
  }

  bool remove_note(std::int64_t user_id, std::int64_t note_id) override {
    auto c = pool_.acquire();
    return changed_a_row(
        *c,
        c->prepare("DELETE FROM notes WHERE user_id = ?1 AND id = ?2").bind_all(user_id, note_id));
  }

 private:
  static std::size_t count(Connection& c, const char* sql, std::int64_t user_id) {
    auto s = c.prepare(sql);
    s.bind(1, user_id);
    return s.step() ? static_cast<std::size_t>(s.int64(0)) : 0;
  }

  Pool& pool_;
};

namespace fs = std::filesystem;

SchemaError newer_schema(int current, int newest) {
  return SchemaError("the database is at schema version " + std::to_string(current) +
                     ", newer than this server (" + std::to_string(newest) +
                     "); use a newer crewdesk-server");
}

// Read-only connections to `file`. In a folder this process cannot write, SQLite could not
// create the -shm file that WAL readers share; when there is none, nobody is writing, and the
// file is read as immutable: as it is now, without locks.
sqlite::OpenOptions read_only_open_options(const fs::path& file) {
  sqlite::OpenOptions o;
  o.read_only = true;
  std::error_code ec;
  const bool folder_writable = ::access(file.parent_path().c_str(), W_OK) == 0;
  o.immutable = !folder_writable && !fs::exists(file.string() + "-shm", ec);
  return o;
}

// A read-only store cannot migrate: the file must already have this build's schema.
void check_schema_without_writing(Connection& c, const fs::path& file) {
  int current = 0;
  {
    auto s = c.prepare(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'");
    if (s.step()) {
      auto v = c.prepare("SELECT coalesce(max(version), 0) FROM schema_migrations");
      current = v.step() ? static_cast<int>(v.int64(0)) : 0;
    }
  }
  const auto& list = migrations();
  const int newest = list.empty() ? 0 : list.back().version;
  if (current > newest) throw newer_schema(current, newest);
  if (current < newest)
    throw SchemaError("the database " + file.string() + " is at schema version " +
                      std::to_string(current) + " and this server needs " + std::to_string(newest) +
                      "; a read-only server cannot migrate it: start it once without "
                      "\"read_only\"");
}

}  // namespace

int schema_version(sqlite::Connection& c) {
  c.exec_script(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      "version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at TEXT NOT NULL)");
  auto s = c.prepare("SELECT coalesce(max(version), 0) FROM schema_migrations");
  return s.step() ? static_cast<int>(s.int64(0)) : 0;
}

void migrate(sqlite::Connection& c, const std::vector<Migration>& list) {
  for (std::size_t i = 1; i < list.size(); ++i)
    if (list[i].version <= list[i - 1].version)
      throw std::logic_error("migration versions must increase");
  int newest = list.empty() ? 0 : list.back().version;
  int current = schema_version(c);
  if (current > newest) throw newer_schema(current, newest);
  for (const auto& m : list) {
    if (m.version <= current) continue;
    Transaction tx(c);
    // Another process may have migrated while this one waited for the write lock.
    if (schema_version(c) >= m.version) continue;
    try {
      c.exec_script(m.sql);
    } catch (const sqlite::Error& e) {
      throw SchemaError("migration " + std::to_string(m.version) + " (" + std::string(m.name) +
                        ") failed: " + e.what());
    }
    c.prepare(
         "INSERT INTO schema_migrations (version, name, applied_at) "
         "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))")
        .bind_all(m.version, m.name)
        .run();
    tx.commit();
  }
}

SqliteStore::SqliteStore(const std::filesystem::path& file, std::size_t connections)
    : SqliteStore(file, StoreOptions{connections, false, kWriteProbeInterval}) {}

SqliteStore::SqliteStore(const std::filesystem::path& file, const StoreOptions& options)
    : read_only_(options.read_only), probe_interval_(options.probe_interval) {
  if (options.read_only) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
      throw DataDirError("there is no database " + file.string() + " to serve read-only");
    pool_ = std::make_unique<Pool>(file, options.connections, read_only_open_options(file));
    auto c = pool_->acquire();
    check_schema_without_writing(*c, file);
  } else {
    // Created here rather than by SQLite, whose default mode would let every local user read
    // the password hashes and notes; the -wal and -shm files take this file's mode.
    create_private_file(file);
    pool_ = std::make_unique<Pool>(file, options.connections);
    auto c = pool_->acquire();
    migrate(*c, migrations());
  }
  accounts_ = std::make_unique<SqliteAccounts>(*pool_);
  sessions_ = std::make_unique<SqliteSessions>(*pool_);
  user_data_ = std::make_unique<SqliteUserData>(*pool_);
  if (read_only_) {
    status_.state = WriteStatus::State::read_only;
    status_.reason = "the server runs read-only (the read_only setting)";
  }
}

SqliteStore::~SqliteStore() = default;

AccountStore& SqliteStore::accounts() {
  return *accounts_;
}
SessionStore& SqliteStore::sessions() {
  return *sessions_;
}
UserDataStore& SqliteStore::user_data() {
  return *user_data_;
}

bool SqliteStore::ping() {
  try {
    auto c = pool_->acquire();
    auto s = c->prepare("SELECT 1");
    return s.step() && s.int64(0) == 1;
  } catch (const sqlite::Error&) {
    return false;
  }
}

std::optional<FailureKind> SqliteStore::probe_write(std::int64_t now_ms, std::string* reason) {
  std::optional<FailureKind> failed;
  std::string why;
  try {
    auto c = pool_->acquire();
    c->set_busy_timeout(kWriteProbeBusyTimeoutMs);
    try {
      c->prepare(
           "INSERT INTO store_write_probe (id, at) VALUES (1, ?1) "
           "ON CONFLICT (id) DO UPDATE SET at = excluded.at")
          .bind(1, now_ms)
          .run();
    } catch (...) {
      c->set_busy_timeout(pool_->options().busy_timeout_ms);
      throw;
    }
    c->set_busy_timeout(pool_->options().busy_timeout_ms);
  } catch (const sqlite::Error& e) {
    failed = failure_kind(e);
    why = std::string(describe(*failed)) + " (" + e.what() + ")";
  }
  if (reason) *reason = why;
  std::lock_guard lock(status_mutex_);
  if (read_only_) return failed;
  if (!failed) {
    status_ = WriteStatus{WriteStatus::State::ok, "", now_ms};
  } else if (*failed == FailureKind::busy) {
    // Another writer had the lock: that says nothing about the storage.
    status_.checked_at_ms = now_ms;
  } else {
    status_ = WriteStatus{WriteStatus::State::failing, why, now_ms};
  }
  return failed;
}

WriteStatus SqliteStore::write_status(std::int64_t now_ms) {
  {
    std::lock_guard lock(status_mutex_);
    if (read_only_ || now_ms - status_.checked_at_ms < probe_interval_.count()) return status_;
  }
  // One probe at a time; whoever finds one running answers what is known.
  std::unique_lock probing(probe_mutex_, std::try_to_lock);
  if (probing.owns_lock()) probe_write(now_ms);
  std::lock_guard lock(status_mutex_);
  return status_;
}

void SqliteStore::note_failure(FailureKind kind, std::string_view reason, std::int64_t now_ms) {
  if (kind != FailureKind::disk_full && kind != FailureKind::read_only) return;
  std::lock_guard lock(status_mutex_);
  if (read_only_) return;
  // The probe tries again one interval after the failure, not sooner.
  status_ = WriteStatus{WriteStatus::State::failing,
                        std::string(describe(kind)) + " (" + std::string(reason) + ")", now_ms};
}

std::filesystem::path database_file(const std::filesystem::path& data_dir) {
  return data_dir / "crewdesk.db";
}

namespace {

// Earlier versions left databases readable by everyone; they hold password hashes. The
// directory keeps the mode its owner gave it.
void narrow_database_files(const std::filesystem::path& file) {
  nlohmann::json narrowed = nlohmann::json::array(), refused = nlohmann::json::object();
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const auto path = file.string() + suffix;
    std::string error;
    switch (narrow_private_file(path, &error)) {
      case Narrowing::narrowed:
        narrowed.push_back(path);
        break;
      case Narrowing::refused:
        refused[path] = error;
        break;
      case Narrowing::kept:
        break;
    }
  }
  if (!narrowed.empty())
    log::warn("database_mode_narrowed",
              {{"files", narrowed}, {"mode", "0600"}, {"reason", "it was readable by others"}});
  if (!refused.empty())
    log::warn("database_mode_not_narrowed",
              {{"files", refused}, {"reason", "it is readable by others"}});
}

}  // namespace

std::unique_ptr<SqliteStore> open_data_store(const std::filesystem::path& data_dir,
                                             const StoreOptions& options) {
  const auto file = database_file(data_dir);
  if (options.read_only) return std::make_unique<SqliteStore>(file, options);
  constexpr std::string_view kHint = "; to serve it without writing, set \"read_only\": true";
  create_private_directory(data_dir);
  try {
    check_directory_writable(data_dir);
    for (const char* suffix : {"", "-wal", "-shm"}) check_file_writable(file.string() + suffix);
  } catch (const DataDirError& e) {
    throw DataDirError(e.what() + std::string(kHint));
  }
  narrow_database_files(file);
  auto store = std::make_unique<SqliteStore>(file, options);
  std::string reason;
  const auto failed = store->probe_write(Clock().now_ms(), &reason);
  if (failed == FailureKind::read_only)
    throw DataDirError("the database " + file.string() + " cannot be written: " + reason +
                       std::string(kHint));
  if (failed && *failed != FailureKind::busy)
    log::warn("store_writes_failing", {{"file", file.string()}, {"reason", reason}});
  return store;
}

}  // namespace crewdesk::store
