/*
 * Seals text as base64 over padded CBC and opens it again, with a cipher and vector fixed at
 * construction. Opening runs the same steps backwards and stops at the first that fails, reporting
 * that step's text instead of throwing.
 */
#include "crewdesk/sealing/sealing.h"

#include "crewdesk/sealing/base64.h"
#include "crewdesk/sealing/utf8.h"

namespace crewdesk::sealing {

Sealer::Sealer(std::string_view key_b64, std::string_view iv_b64) {
  auto key = base64_decode(key_b64);
  // The decoded length is what counts: 31, 32 and 33 bytes all encode to 44 characters.
  if (!key || key->size() != 32)
    throw SealingKeyError("sealing key must be base64 text of 32 bytes (44 characters)");
  auto iv = base64_decode(iv_b64);
  if (!iv || iv->size() != 16)
    throw SealingKeyError("sealing vector must be base64 text of 16 bytes (24 characters)");
  aes_ = std::make_unique<Aes256>(std::span<const std::uint8_t, 32>(key->data(), 32));
  std::copy(iv->begin(), iv->end(), iv_.begin());
  std::fill(key->begin(), key->end(), 0);
}

std::string Sealer::encrypt_data(std::string_view text) const {
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return base64_encode(cbc_encrypt(*aes_, iv_, bytes));
}

Opened Sealer::decrypt_data(std::string_view sealed) const {
  auto cipher = base64_decode(sealed);
  if (!cipher) return {false, {}, std::string(kInvalidBase64)};
  // Empty input is valid base64 for zero bytes, so it fails here and not in the step above.
  auto plain = cbc_decrypt(*aes_, iv_, *cipher);
  if (!plain) return {false, {}, std::string(kDecryptFailed)};
  std::string text(plain->begin(), plain->end());
  if (!is_valid_utf8(text)) return {false, {}, std::string(kInvalidUtf8)};
  return {true, std::move(text), {}};
}

}  // namespace crewdesk::sealing
