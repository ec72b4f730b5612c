// The WebAssembly exports of the sealing module. Each export is a noexcept firewall that
// turns every failure into {ok: false, error}; sealing_api.js turns that into a thrown Error.
#include <emscripten/bind.h>

#include <memory>
#include <string>

#include "crewdesk/sealing/base64.h"
#include "crewdesk/sealing/sealing.h"
#include "crewdesk/sealing/sha256.h"

namespace {

using crewdesk::sealing::Sealer;

/// What every export answers.
struct Result {
  bool ok = false;
  std::string value;
  std::string error;
};

std::unique_ptr<Sealer> g_sealer;

bool decodes_to(const std::string& b64, std::size_t n) {
  auto bytes = crewdesk::sealing::base64_decode(b64);
  return bytes && bytes->size() == n;
}

Result init(std::string key_b64, std::string iv_b64) noexcept {
  // Checked before construction: this build does not catch exceptions.
  g_sealer.reset();
  if (!decodes_to(key_b64, 32))
    return {false, {}, "sealing key must be base64 text of 32 bytes (44 characters)"};
  if (!decodes_to(iv_b64, 16))
    return {false, {}, "sealing vector must be base64 text of 16 bytes (24 characters)"};
  g_sealer = std::make_unique<Sealer>(key_b64, iv_b64);
  return {true, {}, {}};
}

Result encrypt_data(std::string text) noexcept {
  if (!g_sealer) return {false, {}, "sealing module not initialised"};
  return {true, g_sealer->encrypt_data(text), {}};
}

Result decrypt_data(std::string text) noexcept {
  if (!g_sealer) return {false, {}, "sealing module not initialised"};
  auto opened = g_sealer->decrypt_data(text);
  return {opened.ok, std::move(opened.text), std::move(opened.error)};
}

Result sha256_hex(std::string text) noexcept {
  return {true, crewdesk::sealing::sha256_hex(text), {}};
}

}  // namespace

EMSCRIPTEN_BINDINGS(crewdesk_sealing) {
  emscripten::value_object<Result>("SealingResult")
      .field("ok", &Result::ok)
      .field("value", &Result::value)
      .field("error", &Result::error);
  emscripten::function("_sealingInit", &init);
  emscripten::function("_sealingEncrypt", &encrypt_data);
  emscripten::function("_sealingDecrypt", &decrypt_data);
  emscripten::function("_sealingSha256Hex", &sha256_hex);
}
