// Storage that refuses writes: a full disk answers 507 and a read-only database 503, each in
// the client's language, /health tells the truth about writes, a data directory that cannot be
// written stops the server at start, and the read_only setting serves it on purpose.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "api/messages.hpp"
#include "core/data_dir.hpp"
#include "store/sqlite_store.hpp"
#include "support/commands.hpp"
#include "support/failing_vfs.hpp"
#include "support/test_server.hpp"

namespace crewdesk::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Also placed between single quotes in the shell command of UnwritableData, so it must not contain
// a single quote itself.
constexpr const char* kPassword = "pilot password 1";
constexpr const char* kHistory = "/crewdesk-api/user/history";
constexpr const char* kHistoryAdd = "/crewdesk-api/user/history/add";
constexpr const char* kLogin = "/crewdesk-api/auth/login/pre-auth";
// Hang guard for a server process to start; it normally takes well under a second.
constexpr auto kStartDeadline = std::chrono::seconds(30);

const json kHistoryItem = {{"item_type", "airport"}, {"item_id", "ZSPD"}};

// Pairs the Accept-Language value a request sends with the language whose message the reply must
// contain.
struct Language {
  const char* accept;
  Lang lang;
};
constexpr Language kLanguages[] = {
    {"zh-CN", Lang::zh_cn}, {"en-US", Lang::en_us}, {"ja-JP", Lang::ja_jp}};

json health(TestServer& server) {
  return server.client()->get("/crewdesk-api/health").json()["data"];
}

HttpResult add_history(TestServer& server, const std::string& token, const char* accept) {
  auto headers = server.bearer(token);
  headers.emplace_back("Accept-Language", accept);
  return server.client()->post(kHistoryAdd, kHistoryItem, headers);
}

// The record is stamped with the server's own clock, which these tests move forward, so its time
// agrees with what the server sees. Signing in is also a write: the tests expect it to be refused
// in the same way as a history entry.
HttpResult sign_in(TestServer& server, const char* accept) {
  auto body = seal_record(server.sealer(),
                          create_record_parts("alice", kPassword, server.app().clock().now_ms()));
  return server.client()->post(kLogin, body, server.client_headers({{"Accept-Language", accept}}));
}

TEST(StoreFaults, WritesThatTheStorageRefusesSayWhyInTheClientsLanguage) {
  // Installed before any server exists, because an SQLite connection keeps the VFS it was opened
  // with.
  install_failing_vfs();
  // The second case is a lack of space that surfaces as an I/O error; it must be recognised by its
  // cause and answer 507 like a plain full disk, not as some other failure.
  const struct Case {
    const char* name;
    WriteFault fault;
    int status;
    api::Message message;
    const char* reason_part;
  } cases[] = {
      {"full disk", WriteFault::disk_full, 507, api::Message::disk_full, "disk"},
      {"no space behind an I/O error", WriteFault::io_enospc, 507, api::Message::disk_full, "disk"},
      {"file system turned read-only", WriteFault::io_read_only, 503, api::Message::read_only,
       "cannot be written"},
  };
  for (const Case& c : cases) {
    TestServer server;
    server.create_user("alice", kPassword);
    // The account and the session are made while writes still work, since both would be refused
    // once the fault is on.
    const std::string token = server.session("alice", kPassword)["access_token"];
    EXPECT_EQ(health(server)["writes"], "ok") << c.name;
    {
      // The fault lasts as long as this object, so writes work again after the closing brace.
      // Within it, each of the three languages makes two refused writes, a history entry and a
      // sign-in.
      FailingWrites failing(c.fault);
      for (const Language& l : kLanguages) {
        const auto added = add_history(server, token, l.accept);
        EXPECT_EQ(added.status, c.status) << c.name << " " << added.body;
        EXPECT_EQ(added.json()["message"], api::message(l.lang, c.message)) << c.name;
        const auto signed_in = sign_in(server, l.accept);
        EXPECT_EQ(signed_in.status, c.status) << c.name << " " << signed_in.body;
        EXPECT_EQ(signed_in.json()["message"], api::message(l.lang, c.message)) << c.name;
      }
      const json h = health(server);
      EXPECT_EQ(h["status"], "degraded") << c.name;
      EXPECT_EQ(h["database"], "ok") << c.name << ": reads still work";
      EXPECT_EQ(h["writes"], "failing") << c.name;
      // value() gives an empty string when the member is absent, so a missing reason fails the
      // check with the whole reply printed.
      EXPECT_NE(h.value("writes_reason", "").find(c.reason_part), std::string::npos)
          << c.name << ": " << h.dump();
    }
    // Until the probe tries again, health says what the last write found; then it looks.
    EXPECT_EQ(health(server)["writes"], "failing") << c.name;
    // Only the server's clock moves, so no real time passes. With the interval over, the next
    // health request tries a write itself and finds the storage working.
    server.app().clock().advance(std::chrono::milliseconds(store::kWriteProbeInterval).count());
    const json h = health(server);
    EXPECT_EQ(h["writes"], "ok") << c.name << ": " << h.dump();
    EXPECT_EQ(h["status"], "ok") << c.name;
    EXPECT_EQ(add_history(server, token, "en-US").status, 200) << c.name;
  }
}

// The probe finds failing writes by itself when no request has written.
TEST(StoreFaults, HealthProbesWritesAtMostOncePerInterval) {
  install_failing_vfs();
  TestServer server;
  // This first request sets the time of the last probe. The fault switched on next goes unnoticed
  // until a full interval has passed, because no request writes in between.
  EXPECT_EQ(health(server)["writes"], "ok");
  FailingWrites failing(WriteFault::disk_full);
  EXPECT_EQ(health(server)["writes"], "ok") << "the last probe is recent";
  server.app().clock().advance(std::chrono::milliseconds(store::kWriteProbeInterval).count());
  const json h = health(server);
  EXPECT_EQ(h["writes"], "failing") << h.dump();
  EXPECT_EQ(h["status"], "degraded");
}

TEST(StoreFaults, AReadOnlyServerServesReadsAndRefusesWrites) {
  // Declared before both servers, so it is destroyed after them and the files outlast their use.
  TempDir shared;
  // Sharing the secrets file as well as the data lets the second server accept a token that the
  // first one issued. The read-only server could not issue one, as it refuses sign-ins.
  auto same_files = [&](Settings& s) {
    s.data_dir = shared.path() / "data";
    s.secrets_file = shared.path() / "secrets.json";
  };
  std::string token;
  {
    // The scope ends this server before the read-only one opens the same database.
    TestServer writer(same_files);
    writer.create_user("alice", kPassword);
    token = writer.session("alice", kPassword)["access_token"];
    ASSERT_EQ(add_history(writer, token, "en-US").status, 200);
  }
  TestServer server([&](Settings& s) {
    same_files(s);
    s.read_only = true;
  });
  const json h = health(server);
  EXPECT_EQ(h["writes"], "read-only") << h.dump();
  EXPECT_EQ(h["status"], "ok") << "read-only on purpose is how it should be";

  const auto history = server.client()->get(kHistory, server.bearer(token));
  EXPECT_EQ(history.status, 200) << history.body;
  EXPECT_EQ(history.json()["data"]["history"].size(), 1u);
  for (const Language& l : kLanguages) {
    const auto added = add_history(server, token, l.accept);
    EXPECT_EQ(added.status, 503) << added.body;
    EXPECT_EQ(added.json()["message"], api::message(l.lang, api::Message::read_only));
    EXPECT_EQ(sign_in(server, l.accept).status, 503);
  }
}

// With writing ruled out, a missing database cannot be created, so the start has to fail and name
// the full path of the file it looked for.
TEST(StoreFaults, AReadOnlyServerNeedsAnExistingDatabase) {
  TempDir dir;
  try {
    TestServer server([&](Settings& s) {
      s.data_dir = dir.path() / "none";
      s.read_only = true;
    });
    ADD_FAILURE() << "started without a database";
  } catch (const DataDirError& e) {
    EXPECT_NE(std::string(e.what()).find((dir.path() / "none" / "crewdesk.db").string()),
              std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(fs::exists(dir.path() / "none")) << "a read-only server creates nothing";
}

// --- the real file system ---------------------------------------------------------------------

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file that does not exist gives an empty string, not an error, so a log can be polled before
// its process has created it.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

/// A data directory with an account that the server processes of a test cannot write: on a
/// tmpfs remounted read-only in a mount namespace of their own when the test may mount (root),
/// else with its write permissions taken away. Commands run through run() see it so.
class UnwritableData {
 public:
  // Writes two settings files that differ only in read_only, both outside the mount point, so they
  // stay readable when the tmpfs covers it. Port 0 lets the system choose a free port, and the low
  // password cost keeps account creation quick.
  UnwritableData() {
    std::ofstream(dir_.path() / "settings.json") << json{
        {"auth", {{"password", {{"opslimit", 1}, {"memlimit_kib", 8}}}}},
        {"secrets_file", (dir_.path() / "secrets.json").string()},
        {"listen", "127.0.0.1:0"},
        {"log_requests", false}}.dump();
    json ro = json::parse(slurp(dir_.path() / "settings.json"));
    ro["read_only"] = true;
    std::ofstream(dir_.path() / "read-only.json") << ro.dump();
    fs::create_directories(mount_point());
    std::string out;
    if (::geteuid() == 0) {
      // A trial run that mounts nothing and only shows whether this root user may create a mount
      // namespace. If not, both flags stay false and the tests skip, since root is not held back
      // by permissions.
      namespaced_ = run_command("unshare --mount --propagation private true", out) == 0;
    } else {
      // Permissions stop anyone but root.
      chmodded_ = true;
    }
  }
  // Runs before dir_ is destroyed, so the write permission is back when the temporary folder is
  // removed. The error code keeps a data directory that was never made from throwing out of the
  // destructor.
  ~UnwritableData() {
    if (chmodded_) {
      std::error_code ec;
      fs::permissions(data(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }

  /// False when neither way is open to this test.
  bool available() const { return namespaced_ || chmodded_; }
  /// The reason the server will give for not writing.
  const char* reason() const { return namespaced_ ? "Read-only file system" : "Permission denied"; }
  fs::path data() const { return mount_point() / "data"; }
  fs::path settings(bool read_only) const {
    return dir_.path() / (read_only ? "read-only.json" : "settings.json");
  }

  /// A shell command that creates the account, makes the data unwritable and runs the server
  /// with `args`.
  std::string command(const std::string& args) const {
    const std::string bin = quote(CREWDESK_SERVER_BIN);
    // The account is always added with the writable settings, even when args then start the server
    // with the read-only ones.
    const std::string data =
        " --data " + quote(this->data().string()) + " --config " + quote(settings(false).string());
    const std::string add = "echo '" + std::string(kPassword) + "' | " + bin +
                            " user add alice --password-stdin" + data;
    if (namespaced_) {
      // Everything happens in one shell because the tmpfs exists only in its mount namespace:
      // mount, add the account, remount read-only, run the server. The mount disappears with the
      // last process in that namespace, so there is nothing to unmount. exec replaces the shell,
      // so the exit code and signals are the server's own.
      const std::string script = "mount -t tmpfs -o size=8m tmpfs " +
                                 quote(mount_point().string()) + " && " + add +
                                 " > /dev/null && mount -o remount,ro " +
                                 quote(mount_point().string()) + " && exec " + bin + " " + args;
      return "unshare --mount --propagation private sh -c " + quote(script);
    }
    // Both the directory and the database file lose write permission: the file so that it cannot
    // be changed, the directory so that no journal can be created beside it.
    return add + " > /dev/null && chmod a-w " + quote(this->data().string()) + " " +
           quote((this->data() / "crewdesk.db").string()) + " && exec " + bin + " " + args;
  }

  const fs::path& dir() const { return dir_.path(); }

 private:
  fs::path mount_point() const { return dir_.path() / "mnt"; }

  // Destroyed after the destructor body has restored the permissions, and therefore able to delete
  // what is in it.
  TempDir dir_;
  bool namespaced_ = false;
  bool chmodded_ = false;
};

TEST(StoreFaults, ADataDirectoryThatCannotBeWrittenStopsTheStartNamingPathAndReason) {
  UnwritableData u;
  if (!u.available()) GTEST_SKIP() << "no way to make a directory unwritable for this user";
  std::string out;
  const int rc = run_command(u.command("serve --data " + quote(u.data().string()) + " --config " +
                                       quote(u.settings(false).string())),
                             out);
  // A failed setup step could also end with a nonzero code, so the checks on the output below are
  // what tie the failure to the data directory.
  EXPECT_EQ(rc, 1) << out;
  EXPECT_NE(
      out.find("the data directory " + u.data().string() + " cannot be written: " + u.reason()),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("\"read_only\": true"), std::string::npos) << "says how to serve it anyway";
}

/// A process started with fork/exec in a process group of its own, ended with SIGTERM.
class Process {
 public:
  // The child leads a new process group whose id equals its pid, so the destructor can signal the
  // shell and whatever it started through -pid_. If fork fails, pid_ is -1 and the other methods
  // treat the object as having no process.
  explicit Process(const std::string& command, const fs::path& log) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      // When the command is a chain joined with &&, the redirection belongs to its last part,
      // which is the one that runs the server.
      const std::string redirected = command + " > " + quote(log.string()) + " 2>&1";
      ::execl("/bin/sh", "sh", "-c", redirected.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // Waits without a time limit after the signal, so the process is gone and reaped before the
  // files it uses are removed.
  ~Process() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // A copy would signal and reap the same process a second time.
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // With WNOHANG, waitpid returns 0 while the child is alive. Once it has ended, the call reaps it
  // and returns its pid, and later calls return -1, so the answer stays false.
  bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

TEST(StoreFaults, ReadOnlyOnPurposeStartsOnADataDirectoryThatCannotBeWritten) {
  // Declared before the server process, so the process is stopped first and only then are the
  // permissions restored and the folder removed.
  UnwritableData u;
  if (!u.available()) GTEST_SKIP() << "no way to make a directory unwritable for this user";
  // The log lies beside the mount point, not in it, so it can be written although the data cannot.
  const fs::path log = u.dir() / "serve.log";
  Process server(u.command("serve --data " + quote(u.data().string()) + " --config " +
                           quote(u.settings(true).string())),
                 log);
  // The port it listens on is in its "listening" line.
  const std::regex listening(R"re("url":"http://127\.0\.0\.1:([0-9]+)/)re");
  std::smatch m;
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  while (!std::regex_search(text = slurp(log), m, listening)) {
    // A server that has exited fails the test at once with its log, without waiting for the
    // deadline.
    ASSERT_TRUE(server.running()) << text;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  HttpClient client(static_cast<std::uint16_t>(std::stoi(m[1].str())));
  const json h = client.get("/crewdesk-api/health").json()["data"];
  EXPECT_EQ(h["database"], "ok") << h.dump();
  EXPECT_EQ(h["writes"], "read-only") << h.dump();
}

TEST(StoreFaults, AFullTmpfsMakesACommandSayTheDiskIsFull) {
  std::string out;
  if (::geteuid() != 0 || run_command("unshare --mount --propagation private true", out) != 0)
    GTEST_SKIP() << "this test cannot mount a tmpfs";
  TempDir dir;
  const fs::path mnt = dir.path() / "mnt";
  fs::create_directories(mnt);
  std::ofstream(dir.path() / "settings.json")
      << R"({"auth": {"password": {"opslimit": 1, "memlimit_kib": 8}}})";
  const std::string bin = quote(CREWDESK_SERVER_BIN);
  const std::string data = " --data " + quote((mnt / "data").string()) + " --config " +
                           quote((dir.path() / "settings.json").string());
  // The first account creates the database while there is room. head then tries to write 8 MiB to
  // a 4 MiB tmpfs and fails when it is full; "; true" hides that failure so the chain goes on. The
  // second account is the write that meets the full disk, and as the last command it decides the
  // exit code.
  const std::string script =
      "mount -t tmpfs -o size=4m tmpfs " + quote(mnt.string()) + " && echo 'pilot password 1' | " +
      bin + " user add alice --password-stdin" + data + " > /dev/null && (head -c 8m /dev/zero > " +
      quote((mnt / "filler").string()) + " 2> /dev/null; true) && echo 'pilot password 2' | " +
      bin + " user add bob --password-stdin" + data;
  // Dropped so that the text searched below comes from the script and not from the trial run
  // above.
  out.clear();
  const int rc = run_command("unshare --mount --propagation private sh -c " + quote(script), out);
  EXPECT_EQ(rc, 1) << out;
  EXPECT_NE(out.find("the disk that holds the database is full"), std::string::npos) << out;
}

}  // namespace
}  // namespace crewdesk::testing
