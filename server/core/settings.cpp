#include "core/settings.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#ifndef CREWDESK_SOURCE_DIR
#define CREWDESK_SOURCE_DIR ""
#endif
#ifndef CREWDESK_DEFAULT_WEB_DIR
#define CREWDESK_DEFAULT_WEB_DIR ""
#endif

namespace crewdesk {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

/// The most threads of either kind a settings file may ask for.
constexpr std::uint64_t kMaxThreads = 1024;
/// The most fetch task threads a settings file may ask for.
constexpr std::uint64_t kMaxFetchWorkers = 64;
/// A signed chart address lives at least a minute (a slow viewer must still load it) and at
/// most a day (an address that leaked stops working).
constexpr std::uint64_t kMinChartUrlTtlS = 60;
constexpr std::uint64_t kMaxChartUrlTtlS = 86'400;
/// The chart cache holds at least one large chart file.
constexpr std::uint64_t kMinChartCacheBytes = std::uint64_t{16} << 20;

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

/// Reads members of one JSON object, refusing unknown keys so that typos surface.
class ObjectReader {
 public:
  ObjectReader(const json& obj, std::string prefix) : obj_(obj), prefix_(std::move(prefix)) {
    if (!obj_.is_object()) throw SettingsError(where("") + " must be an object");
  }

  template <typename Fn>
  void on(const char* key, Fn&& fn) {
    known_.emplace_back(key);
    auto it = obj_.find(key);
    if (it != obj_.end()) fn(*it, where(key));
  }

  void finish() const {
    for (auto it = obj_.begin(); it != obj_.end(); ++it) {
      bool found = false;
      for (const auto& k : known_) found = found || k == it.key();
      if (!found) throw SettingsError("unknown setting \"" + where(it.key()) + "\"");
    }
  }

 private:
  std::string where(const std::string& key) const {
    if (prefix_.empty()) return key.empty() ? "settings" : key;
    return key.empty() ? prefix_ : prefix_ + "." + key;
  }

  const json& obj_;
  std::string prefix_;
  std::vector<std::string> known_;
};

bool read_bool(const json& v, const std::string& name) {
  if (!v.is_boolean()) throw SettingsError("setting \"" + name + "\" must be true or false");
  return v.get<bool>();
}

std::uint64_t read_uint(const json& v, const std::string& name, std::uint64_t min,
                        std::uint64_t max) {
  if (!v.is_number_integer() || (!v.is_number_unsigned() && v.get<std::int64_t>() < 0))
    throw SettingsError("setting \"" + name + "\" must be a whole number");
  auto n = v.get<std::uint64_t>();
  if (n < min || n > max)
    throw SettingsError("setting \"" + name + "\" must be between " + std::to_string(min) +
                        " and " + std::to_string(max));
  return n;
}

std::string read_string(const json& v, const std::string& name) {
  if (!v.is_string()) throw SettingsError("setting \"" + name + "\" must be a text");
  return v.get<std::string>();
}

/// A DNS name as a Host header carries it: letters, digits, '-' and '.', in lower case.
std::string read_host_name(const json& v, const std::string& name) {
  auto host = read_string(v, name);
  bool ok = !host.empty() && host.size() <= 253 && host.front() != '.' && host.front() != '-';
  for (auto& c : host) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.');
  }
  if (!ok)
    throw SettingsError("setting \"" + name + "\" must be host names without a port, such as " +
                        "\"efb.example.org\"");
  return host;
}

fs::path read_path(const json& v, const std::string& name, const fs::path& base) {
  fs::path p = read_string(v, name);
  if (p.empty() || p.is_absolute() || base.empty()) return p;
  return base / p;
}

std::chrono::milliseconds read_ms(const json& v, const std::string& name) {
  return std::chrono::milliseconds(read_uint(v, name, 1, 24ull * 3600 * 1000));
}

std::chrono::seconds read_s(const json& v, const std::string& name) {
  return std::chrono::seconds(read_uint(v, name, 1, 10ull * 365 * 24 * 3600));
}

void apply(Settings& s, const json& doc, const fs::path& base) {
  ObjectReader r(doc, "");
  r.on("listen", [&](const json& v, const std::string& n) {
    auto addr = ListenAddress::parse(read_string(v, n));
    if (!addr) throw SettingsError("setting \"" + n + "\" must be HOST:PORT");
    s.listen = *addr;
  });
  r.on("allow_insecure_public_listen", [&](const json& v, const std::string& n) {
    s.allow_insecure_public_listen = read_bool(v, n);
  });
  r.on("tls", [&](const json& v, const std::string& n) {
    ObjectReader t(v, n);
    t.on("certificate",
         [&](const json& x, const std::string& m) { s.tls_certificate = read_path(x, m, base); });
    t.on("private_key",
         [&](const json& x, const std::string& m) { s.tls_private_key = read_path(x, m, base); });
    t.finish();
  });
  r.on("data_dir",
       [&](const json& v, const std::string& n) { s.data_dir = read_path(v, n, base); });
  r.on("read_only", [&](const json& v, const std::string& n) { s.read_only = read_bool(v, n); });
  r.on("secrets_file",
       [&](const json& v, const std::string& n) { s.secrets_file = read_path(v, n, base); });
  r.on("web_dir", [&](const json& v, const std::string& n) { s.web_dir = read_path(v, n, base); });
  r.on("update_dir",
       [&](const json& v, const std::string& n) { s.update_dir = read_path(v, n, base); });
  r.on("cors_origins", [&](const json& v, const std::string& n) {
    if (!v.is_array()) throw SettingsError("setting \"" + n + "\" must be a list of origins");
    s.cors_origins.clear();
    for (const auto& o : v) s.cors_origins.push_back(read_string(o, n + "[]"));
  });
  r.on("public_hosts", [&](const json& v, const std::string& n) {
    if (!v.is_array()) throw SettingsError("setting \"" + n + "\" must be a list of host names");
    s.public_hosts.clear();
    for (const auto& h : v) s.public_hosts.push_back(read_host_name(h, n + "[]"));
  });
  r.on("threads", [&](const json& v, const std::string& n) {
    s.threads = static_cast<unsigned>(read_uint(v, n, 0, kMaxThreads));
  });
  r.on("io_threads", [&](const json& v, const std::string& n) {
    s.io_threads = static_cast<unsigned>(read_uint(v, n, 0, kMaxThreads));
  });
  r.on("limits", [&](const json& v, const std::string& n) {
    ObjectReader l(v, n);
    auto& limits = s.limits;
    l.on("header_bytes", [&](const json& x, const std::string& m) {
      limits.header_bytes = read_uint(x, m, 1024, 1 << 20);
    });
    l.on("body_bytes", [&](const json& x, const std::string& m) {
      limits.body_bytes = read_uint(x, m, 1024, 1ull << 30);
    });
    l.on("read_timeout_ms",
         [&](const json& x, const std::string& m) { limits.read_timeout = read_ms(x, m); });
    l.on("idle_timeout_ms",
         [&](const json& x, const std::string& m) { limits.idle_timeout = read_ms(x, m); });
    l.on("write_timeout_ms",
         [&](const json& x, const std::string& m) { limits.write_timeout = read_ms(x, m); });
    l.on("tls_handshake_timeout_ms", [&](const json& x, const std::string& m) {
      limits.tls_handshake_timeout = read_ms(x, m);
    });
    l.on("max_connections", [&](const json& x, const std::string& m) {
      limits.max_connections = read_uint(x, m, 1, 1'000'000);
    });
    l.on("max_connections_per_address", [&](const json& x, const std::string& m) {
      limits.max_connections_per_address = read_uint(x, m, 1, 1'000'000);
    });
    l.on("max_requests_per_connection", [&](const json& x, const std::string& m) {
      limits.max_requests_per_connection = read_uint(x, m, 1, 100'000'000);
    });
    l.on("answer_bytes_in_flight", [&](const json& x, const std::string& m) {
      limits.answer_bytes_in_flight = read_uint(x, m, std::uint64_t{64} * 1024, 1ull << 40);
    });
    l.finish();
  });
  r.on("auth", [&](const json& v, const std::string& n) {
    ObjectReader a(v, n);
    auto& au = s.auth;
    a.on("access_token_ttl_s",
         [&](const json& x, const std::string& m) { au.access_token_ttl = read_s(x, m); });
    a.on("refresh_token_ttl_s",
         [&](const json& x, const std::string& m) { au.refresh_token_ttl = read_s(x, m); });
    a.on("refresh_repeat_grace_s", [&](const json& x, const std::string& m) {
      au.refresh_repeat_grace = std::chrono::seconds(read_uint(x, m, 0, 3600));
    });
    a.on("clock_skew_s",
         [&](const json& x, const std::string& m) { au.clock_skew = read_s(x, m); });
    a.on("failure_window_s",
         [&](const json& x, const std::string& m) { au.failure_window = read_s(x, m); });
    a.on("max_failures_per_account_address", [&](const json& x, const std::string& m) {
      au.max_failures_per_account_address = static_cast<unsigned>(read_uint(x, m, 1, 1'000'000));
    });
    a.on("max_failures_per_account", [&](const json& x, const std::string& m) {
      au.max_failures_per_account = static_cast<unsigned>(read_uint(x, m, 1, 1'000'000));
    });
    a.on("max_failures_per_address", [&](const json& x, const std::string& m) {
      au.max_failures_per_address = static_cast<unsigned>(read_uint(x, m, 1, 1'000'000));
    });
    a.on("password", [&](const json& x, const std::string& m) {
      ObjectReader p(x, m);
      p.on("opslimit", [&](const json& y, const std::string& k) {
        au.password.opslimit = read_uint(y, k, 1, 64);
      });
      p.on("memlimit_kib", [&](const json& y, const std::string& k) {
        au.password.memlimit_kib = read_uint(y, k, 8, 4ull << 20);
      });
      p.on("max_concurrent", [&](const json& y, const std::string& k) {
        au.password.max_concurrent = read_uint(y, k, 1, PasswordCost::kMaxConcurrentLimit);
      });
      p.on("max_queued", [&](const json& y, const std::string& k) {
        au.password.max_queued = read_uint(y, k, 0, PasswordCost::kMaxQueuedLimit);
      });
      p.finish();
    });
    a.finish();
  });
  r.on("register_page", [&](const json& v, const std::string& n) {
    auto mode = read_string(v, n);
    if (mode == "loopback")
      s.register_mode = RegisterMode::loopback_only;
    else if (mode == "enabled")
      s.register_mode = RegisterMode::enabled;
    else if (mode == "disabled")
      s.register_mode = RegisterMode::disabled;
    else
      throw SettingsError("setting \"" + n +
                          "\" must be \"loopback\", \"enabled\" or \"disabled\"");
  });
  r.on("bench_ceiling",
       [&](const json& v, const std::string& n) { s.bench_ceiling = read_bool(v, n); });
  r.on("log_requests",
       [&](const json& v, const std::string& n) { s.log_requests = read_bool(v, n); });
  r.on("weather", [&](const json& v, const std::string&) {
    try {
      weather::apply_weather_settings(s.weather, v);
    } catch (const std::invalid_argument& e) {
      throw SettingsError(e.what());
    }
  });
  r.on("map", [&](const json& v, const std::string&) {
    try {
      map::apply_map_settings(s.map, v);
    } catch (const std::invalid_argument& e) {
      throw SettingsError(e.what());
    }
  });
  r.on("charts", [&](const json& v, const std::string& n) {
    ObjectReader c(v, n);
    c.on("url_ttl_s", [&](const json& x, const std::string& m) {
      s.charts.url_ttl = std::chrono::seconds(read_uint(x, m, kMinChartUrlTtlS, kMaxChartUrlTtlS));
    });
    c.on("cache_bytes", [&](const json& x, const std::string& m) {
      s.charts.cache_bytes = read_uint(x, m, kMinChartCacheBytes, std::uint64_t{1} << 44);
    });
    // Fetch tasks and the provider.
    c.on("fetch_workers", [&](const json& x, const std::string& m) {
      s.charts.fetch_workers = static_cast<unsigned>(read_uint(x, m, 1, kMaxFetchWorkers));
    });
    c.on("provider", [&](const json& x, const std::string& m) {
      ObjectReader p(x, m);
      p.on("base_url", [&](const json& y, const std::string& k) {
        auto url = read_string(y, k);
        if (!url.empty() && !url.starts_with("https://") && !url.starts_with("http://"))
          throw SettingsError("setting \"" + k + "\" must be empty or an http(s):// address");
        s.charts.provider_base_url = std::move(url);
      });
      p.finish();
    });
    c.finish();
  });
  r.on("procedures", [&](const json& v, const std::string& n) {
    ObjectReader p(v, n);
    p.on("generate_samples", [&](const json& x, const std::string& m) {
      s.procedures.generate_samples = read_bool(x, m);
    });
    p.finish();
  });
  r.finish();
}

fs::path self_exe() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

bool is_within(const fs::path& inner, const fs::path& outer) {
  if (inner.empty() || outer.empty()) return false;
  auto rel = inner.lexically_normal().lexically_relative(outer.lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

/// True when this process runs from the source tree it was built from.
bool running_from_repo() {
  fs::path repo = CREWDESK_SOURCE_DIR;
  if (repo.empty()) return false;
  std::error_code ec;
  return is_within(self_exe(), repo) || is_within(fs::current_path(ec), repo);
}

}  // namespace

std::optional<ListenAddress> ListenAddress::parse(std::string_view text) {
  std::string_view host, port;
  if (!text.empty() && text.front() == '[') {
    auto close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) return std::nullopt;
  }
  if (host.empty() || !all_digits(port) || port.size() > 5) return std::nullopt;
  auto n = std::stoul(std::string(port));
  if (n > 65535) return std::nullopt;
  return ListenAddress{std::string(host), static_cast<std::uint16_t>(n)};
}

bool ListenAddress::is_loopback() const {
  if (host == "localhost" || host == "::1") return true;
  return host.rfind("127.", 0) == 0;
}

std::string ListenAddress::to_string() const {
  auto h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return h + ":" + std::to_string(port);
}

void apply_settings_json(Settings& settings, const nlohmann::json& doc) {
  apply(settings, doc, fs::path());
}

Settings load_settings_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SettingsError("cannot read the settings file " + file.string());
  auto doc = json::parse(in, nullptr, false);
  if (doc.is_discarded())
    throw SettingsError("the settings file " + file.string() + " is not valid JSON");
  Settings s;
  apply(s, doc, fs::absolute(file).parent_path());
  return s;
}

fs::path default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "crewdesk";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "crewdesk";
  throw SettingsError("no data directory: set --data, \"data_dir\", XDG_DATA_HOME or HOME");
}

fs::path default_secrets_file(const fs::path& data_dir) {
  fs::path repo = CREWDESK_SOURCE_DIR;
  std::error_code ec;
  if (running_from_repo() && fs::is_directory(repo / "config", ec))
    return repo / "config" / "local.json";
  return data_dir / "secrets.json";
}

fs::path default_web_dir() {
  fs::path web = CREWDESK_DEFAULT_WEB_DIR;
  std::error_code ec;
  if (!web.empty() && running_from_repo() && fs::is_directory(web, ec)) return web;
  return {};
}

void finalize_settings(Settings& s) {
  if (s.data_dir.empty()) s.data_dir = default_data_dir();
  if (s.secrets_file.empty()) s.secrets_file = default_secrets_file(s.data_dir);
  if (s.web_dir.empty()) s.web_dir = default_web_dir();
  if (s.tls_certificate.empty() != s.tls_private_key.empty())
    throw SettingsError("TLS needs both \"tls.certificate\" and \"tls.private_key\"");
  if (!s.listen.is_loopback() && !s.tls_enabled() && !s.allow_insecure_public_listen)
    throw SettingsError("refusing to listen on " + s.listen.to_string() +
                        " without TLS: configure \"tls.certificate\" and \"tls.private_key\", "
                        "or set \"allow_insecure_public_listen\": true");
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (s.threads == 0) s.threads = cores;
  if (s.io_threads == 0) s.io_threads = cores;
}

}  // namespace crewdesk
