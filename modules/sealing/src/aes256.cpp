/*
 * Encrypts and decrypts byte sequences with AES-256 in CBC mode, with or without PKCS#7 padding.
 * The lookup tables are computed at compile time; the constructor uses the forward one to expand
 * the key, and the block methods then only read the round keys. The raw CBC functions run those
 * block methods over a copy of the input, carrying the previous ciphertext block along. The padded
 * pair wraps them: one pads before the raw pass, the other checks and strips the padding after it.
 */
#include "crewdesk/sealing/aes256.h"

#include <cstring>
#include <stdexcept>

namespace crewdesk::sealing {
namespace {

// Doubles a in GF(2^8): when the top bit is shifted out, 0x1b folds it back in, so 0x80 becomes
// 0x1b.
constexpr std::uint8_t xtime(std::uint8_t a) {
  return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

// Shift-and-add multiplication: for b = 14 (binary 1110) it XORs together 2a, 4a and 8a.
constexpr std::uint8_t gmul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t p = 0;
  for (int i = 0; i < 8; ++i) {
    if (b & 1) p ^= a;
    a = xtime(a);
    b >>= 1;
  }
  return p;
}

struct Tables {
  std::array<std::uint8_t, 256> sbox{};
  std::array<std::uint8_t, 256> inverse{};
};

// The S-box from its definition (multiplicative inverse in GF(2^8), then the affine map),
// computed through exponent and logarithm tables of the generator 3 so that no 256-entry
// table has to be typed by hand.
constexpr Tables make_tables() {
  std::array<std::uint8_t, 256> exp{}, log{};
  std::uint8_t x = 1;
  for (int i = 0; i < 255; ++i) {
    exp[i] = x;
    log[x] = static_cast<std::uint8_t>(i);
    x = static_cast<std::uint8_t>(x ^ xtime(x));  // x * 3
  }
  Tables t;
  for (int v = 0; v < 256; ++v) {
    // Logarithms turn the inverse into a subtraction. The remainder maps 255 back to 0 for v = 1,
    // whose logarithm is 0; zero has no inverse and stays 0.
    std::uint8_t inv = v == 0 ? 0 : exp[(255 - log[v]) % 255];
    std::uint8_t s = inv;
    // XORs in the inverse rotated left by 1 to 4 bits. For v = 1 this gives 0x1f, and the 0x63
    // below makes it 0x7c.
    for (int r = 1; r <= 4; ++r) s ^= static_cast<std::uint8_t>((inv << r) | (inv >> (8 - r)));
    s ^= 0x63;
    t.sbox[v] = s;
    t.inverse[s] = static_cast<std::uint8_t>(v);
  }
  return t;
}

constexpr Tables kTables = make_tables();
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xed);

void add_round_key(std::uint8_t* s, const std::uint8_t* rk) {
  for (int i = 0; i < 16; ++i) s[i] ^= rk[i];
}

void sub_bytes(std::uint8_t* s, const std::array<std::uint8_t, 256>& box) {
  for (int i = 0; i < 16; ++i) s[i] = box[s[i]];
}

// The state is column-major: byte (row r, column c) is s[c * 4 + r].
void shift_rows(std::uint8_t* s, bool inverse) {
  std::uint8_t t[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      // Row r rotates by r columns, left to encrypt and right to undo it. In column 0, row 1 reads
      // from column 1, or from column 3 for the inverse; the + 4 keeps the remainder from going
      // negative.
      int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
      t[c * 4 + r] = s[from * 4 + r];
    }
  std::memcpy(s, t, 16);
}

void mix_columns(std::uint8_t* s) {
  for (std::size_t c = 0; c < 4; ++c) {
    std::uint8_t* a = s + c * 4;
    std::uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    std::uint8_t all = a0 ^ a1 ^ a2 ^ a3;
    // Expands to 2*a0 ^ 3*a1 ^ a2 ^ a3, because a0 cancels out of the plain sum. The copies are
    // needed as each row is overwritten in turn.
    a[0] ^= all ^ xtime(a0 ^ a1);
    a[1] ^= all ^ xtime(a1 ^ a2);
    a[2] ^= all ^ xtime(a2 ^ a3);
    a[3] ^= all ^ xtime(a3 ^ a0);
  }
}

void inverse_mix_columns(std::uint8_t* s) {
  for (std::size_t c = 0; c < 4; ++c) {
    std::uint8_t* a = s + c * 4;
    std::uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    a[0] = gmul(a0, 14) ^ gmul(a1, 11) ^ gmul(a2, 13) ^ gmul(a3, 9);
    a[1] = gmul(a0, 9) ^ gmul(a1, 14) ^ gmul(a2, 11) ^ gmul(a3, 13);
    a[2] = gmul(a0, 13) ^ gmul(a1, 9) ^ gmul(a2, 14) ^ gmul(a3, 11);
    a[3] = gmul(a0, 11) ^ gmul(a1, 13) ^ gmul(a2, 9) ^ gmul(a3, 14);
  }
}

constexpr std::size_t kRounds = 14;

}  // namespace

Aes256::Aes256(std::span<const std::uint8_t, 32> key) {
  std::memcpy(round_keys_.data(), key.data(), 32);
  std::uint8_t rcon = 1;
  // Works in 4-byte words: the key supplies words 0 to 7, and the loop fills words 8 to 59, four
  // for each of the 15 round keys.
  for (std::size_t i = 8; i < 4 * (kRounds + 1); ++i) {
    std::uint8_t t[4];
    std::memcpy(t, &round_keys_[(i - 1) * 4], 4);
    if (i % 8 == 0) {
      // Saved because t[0] is overwritten before the rotation needs it for t[3].
      std::uint8_t first = t[0];
      t[0] = kTables.sbox[t[1]] ^ rcon;
      t[1] = kTables.sbox[t[2]];
      t[2] = kTables.sbox[t[3]];
      t[3] = kTables.sbox[first];
      rcon = xtime(rcon);
    } else if (i % 8 == 4) {
      for (auto& b : t) b = kTables.sbox[b];
    }
    for (std::size_t k = 0; k < 4; ++k)
      round_keys_[i * 4 + k] = round_keys_[(i - 8) * 4 + k] ^ t[k];
  }
}

Aes256::~Aes256() {
  // Writing through volatile keeps the compiler from dropping stores to an object that is about to
  // die. Each copy of the cipher clears its own keys this way.
  volatile std::uint8_t* p = round_keys_.data();
  for (std::size_t i = 0; i < round_keys_.size(); ++i) p[i] = 0;
}

void Aes256::encrypt_block(std::uint8_t* s) const {
  add_round_key(s, &round_keys_[0]);
  for (std::size_t round = 1; round < kRounds; ++round) {
    sub_bytes(s, kTables.sbox);
    shift_rows(s, false);
    mix_columns(s);
    add_round_key(s, &round_keys_[round * 16]);
  }
  // The last round has no mix_columns, which is why it stands outside the loop.
  sub_bytes(s, kTables.sbox);
  shift_rows(s, false);
  add_round_key(s, &round_keys_[kRounds * 16]);
}

void Aes256::decrypt_block(std::uint8_t* s) const {
  add_round_key(s, &round_keys_[kRounds * 16]);
  for (std::size_t round = kRounds - 1; round > 0; --round) {
    shift_rows(s, true);
    sub_bytes(s, kTables.inverse);
    // The key must come off before the columns are unmixed, since encryption mixed first and added
    // the key afterwards.
    add_round_key(s, &round_keys_[round * 16]);
    inverse_mix_columns(s);
  }
  shift_rows(s, true);
  sub_bytes(s, kTables.inverse);
  add_round_key(s, &round_keys_[0]);
}

std::vector<std::uint8_t> cbc_encrypt_raw(const Aes256& aes, const Block& iv,
                                          std::span<const std::uint8_t> data) {
  if (data.size() % 16 != 0) throw std::invalid_argument("CBC input must be whole blocks");
  std::vector<std::uint8_t> out(data.begin(), data.end());
  Block chain = iv;
  for (std::size_t off = 0; off < out.size(); off += 16) {
    // The first block is mixed with the vector, each later one with the ciphertext before it, so
    // blocks must be handled in order.
    for (int i = 0; i < 16; ++i) out[off + i] ^= chain[i];
    aes.encrypt_block(&out[off]);
    std::memcpy(chain.data(), &out[off], 16);
  }
  return out;
}

std::vector<std::uint8_t> cbc_decrypt_raw(const Aes256& aes, const Block& iv,
                                          std::span<const std::uint8_t> data) {
  if (data.size() % 16 != 0) throw std::invalid_argument("CBC input must be whole blocks");
  std::vector<std::uint8_t> out(data.begin(), data.end());
  Block chain = iv;
  for (std::size_t off = 0; off < out.size(); off += 16) {
    Block cipher;
    // Decryption overwrites the block in place, yet the next block needs this ciphertext as its
    // chain value.
    std::memcpy(cipher.data(), &out[off], 16);
    aes.decrypt_block(&out[off]);
    for (int i = 0; i < 16; ++i) out[off + i] ^= chain[i];
    chain = cipher;
  }
  return out;
}

std::vector<std::uint8_t> cbc_encrypt(const Aes256& aes, const Block& iv,
                                      std::span<const std::uint8_t> plain) {
  // Ranges from 1 to 16: 15 bytes get one byte of padding, while 16 bytes get a whole extra block,
  // so the last byte is a pad length in either case.
  std::size_t pad = 16 - plain.size() % 16;
  std::vector<std::uint8_t> padded(plain.begin(), plain.end());
  padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));
  return cbc_encrypt_raw(aes, iv, padded);
}

std::optional<std::vector<std::uint8_t>> cbc_decrypt(const Aes256& aes, const Block& iv,
                                                     std::span<const std::uint8_t> cipher) {
  if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
  auto plain = cbc_decrypt_raw(aes, iv, cipher);
  std::uint8_t pad = plain.back();
  // This range check must precede the loop: with at least 16 bytes of plaintext, it keeps the
  // start index from wrapping below zero.
  if (pad == 0 || pad > 16) return std::nullopt;
  for (std::size_t i = plain.size() - pad; i < plain.size(); ++i)
    if (plain[i] != pad) return std::nullopt;
  plain.resize(plain.size() - pad);
  return plain;
}

}  // namespace crewdesk::sealing
