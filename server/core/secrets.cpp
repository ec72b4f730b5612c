#include "core/secrets.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "core/data_dir.hpp"

namespace crewdesk {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string random_b64(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  randombytes_buf(bytes.data(), n);
  std::string out(sodium_base64_encoded_len(n, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), n, sodium_base64_VARIANT_ORIGINAL);
  sodium_memzero(bytes.data(), n);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::string random_access_key() {
  auto pick = [](std::string_view set, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += set[randombytes_uniform(static_cast<uint32_t>(set.size()))];
    return s;
  };
  return pick("0123456789", 4) + "-" + pick("0123456789", 4) + "-" +
         pick("abcdefghijklmnopqrstuvwxyz", 6);
}

std::optional<std::vector<unsigned char>> decode_b64(const std::string& text, std::size_t want) {
  std::vector<unsigned char> out(want + 3);
  std::size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      len != want)
    return std::nullopt;
  out.resize(len);
  return out;
}

struct Member {
  const char* name;
  std::regex format;
  std::size_t decoded;  // 0 = not base64
  std::string (*make)();
};

const std::vector<Member>& members() {
  static const std::vector<Member> m = {
      {"clientAccessKey", std::regex("^[0-9]{4}-[0-9]{4}-[a-z]{6}$"), 0, random_access_key},
      {"sealingKey", std::regex("^[A-Za-z0-9+/]{43}=$"), 32, [] { return random_b64(32); }},
      {"sealingIv", std::regex("^[A-Za-z0-9+/]{22}==$"), 16, [] { return random_b64(16); }},
      {"tokenSigningKey", std::regex("^[A-Za-z0-9+/=]{44}$"), 32, [] { return random_b64(32); }},
      {"chartSigningKey", std::regex("^[A-Za-z0-9+/=]{44}$"), 32, [] { return random_b64(32); }},
  };
  return m;
}

bool valid(const Member& m, const json& v) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  if (!std::regex_match(s, m.format)) return false;
  return m.decoded == 0 || decode_b64(s, m.decoded).has_value();
}

void write_atomically(const fs::path& file, const std::string& text) {
  // Usually the data directory: created as every command creates it, readable by its owner
  // only.
  if (!file.parent_path().empty()) {
    try {
      create_private_directory(file.parent_path());
    } catch (const DataDirError& e) {
      throw SecretsError(e.what());
    }
  }
  auto tmp = file;
  tmp += ".tmp";
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw SecretsError("cannot write " + tmp.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    auto n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      throw SecretsError("cannot write " + tmp.string());
    }
    done += static_cast<std::size_t>(n);
  }
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw SecretsError("cannot replace " + file.string());
  }
}

}  // namespace

SecretsLoad load_or_create_secrets(const fs::path& file) {
  if (sodium_init() < 0) throw SecretsError("libsodium failed to initialise");
  SecretsLoad result;
  json doc = json::object();
  std::error_code ec;
  if (fs::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SecretsError("cannot read the secrets file " + file.string());
    std::stringstream buf;
    buf << in.rdbuf();
    doc = json::parse(buf.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
      throw SecretsError("the secrets file " + file.string() +
                         " is not a JSON object; fix or remove it");
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
      if (::chmod(file.c_str(), 0600) != 0)
        throw SecretsError("the secrets file " + file.string() +
                           " is readable by others and its mode cannot be narrowed");
      result.tightened = true;
    }
  } else {
    result.created = true;
  }

  for (const auto& m : members()) {
    auto it = doc.find(m.name);
    if (it == doc.end() || !valid(m, *it)) {
      doc[m.name] = m.make();
      result.completed = !result.created;
    }
  }
  if (result.created || result.completed) write_atomically(file, doc.dump(2) + "\n");

  auto& s = result.secrets;
  s.client_access_key = doc["clientAccessKey"].get<std::string>();
  s.sealing_key_b64 = doc["sealingKey"].get<std::string>();
  s.sealing_iv_b64 = doc["sealingIv"].get<std::string>();
  s.token_signing_key = *decode_b64(doc["tokenSigningKey"].get<std::string>(), 32);
  s.chart_signing_key = *decode_b64(doc["chartSigningKey"].get<std::string>(), 32);
  return result;
}

}  // namespace crewdesk
