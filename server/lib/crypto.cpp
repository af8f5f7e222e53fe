/*
 * Makes and checks the secrets the server signs people in with, and converts raw bytes to and from
 * their hex and base64url text forms. Raw bytes travel in std::string, so they may hold zero bytes
 * and size() alone tells their length. hashAppKey joins scheme, salt and hash into one text
 * separated by '$'; verifyAppKey splits that text, recomputes the hash under the scheme it names
 * and compares. A failing random source, HMAC or PBKDF2 throws, while malformed text gives nullopt
 * or false.
 */
#include "lib/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace fluzz::server::crypto {

std::string randomBytes(size_t n) {
  std::string out(n, '\0');
  // RAND_bytes reports success only as 1. Any other result has to throw, or the zero-filled buffer
  // would go out as a secret.
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
    throw std::runtime_error("random source failed");
  }
  return out;
}

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The loop variable must be unsigned: as a negative signed char, 0xe3 shifted right by 4 would
  // index before the table. Here it gives 'e', then '3'.
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 0x0f]);
  }
  return out;
}

// Takes both letter cases, although toHex writes lower case. Empty input decodes to an empty
// string, not nullopt, so a caller that needs at least one byte tests for that itself.
static std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = value(hex[i]);
    int lo = value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "a7" gives hi = 10 and lo = 7, so 10 * 16 + 7 = 167, the byte 0xa7.
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

std::string sha256(std::string_view data) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string sha256Hex(std::string_view data) {
  return toHex(sha256(data));
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  // The buffer has room for the longest digest OpenSSL supports; len receives the real length, and
  // only that many bytes are returned.
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(), &len)) {
    throw std::runtime_error("HMAC failed");
  }
  return std::string(reinterpret_cast<const char*>(out.data()), len);
}

std::string pbkdf2Hex(std::string_view secret, std::string_view salt, int iterations) {
  std::array<unsigned char, 32> out{};
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1) {
    throw std::runtime_error("key derivation failed");
  }
  return toHex(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads a.size() bytes from both buffers, so unequal lengths must end here. The
  // time can therefore reveal a length difference, but not where the contents differ.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string base64UrlEncode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  size_t rest = bytes.size() - i;
  // One left-over byte takes two characters, the last padded with 4 zero bits; two take three
  // characters, padded with 2. So 32 bytes are ten full groups and a rest of two: 40 + 3 = 43
  // characters.
  if (rest == 1) {
    uint32_t v = byte(i) << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
  } else if (rest == 2) {
    uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
  }
  return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
  };
  // A remainder of 1 would be a lone character of 6 bits, too few for a byte, so the encoder
  // cannot produce it.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) return std::nullopt;
    // Bits already written out stay in acc until the unsigned shift drops them off the top. That
    // does no harm, because at most the low 12 bits are still read.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  // Left-over bits must be zero, so each byte string has exactly one encoding.
  if ((acc & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

namespace {

constexpr std::string_view kSha256Scheme = "sha256";
constexpr std::string_view kPbkdf2Scheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;

// Keeps empty fields, so "a$$b" gives "a", "" and "b", and even empty text gives one part, which
// lets appKeyHashIsOutdated call front(). The parts are views and must not outlive the text.
std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t pos = text.find('$', start);
    parts.push_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
    if (pos == std::string_view::npos) return parts;
    start = pos + 1;
  }
}

// Takes the salt as raw bytes, not as its hex text; verifyAppKey therefore decodes the stored salt
// before calling this.
std::string saltedSha256Hex(std::string_view salt, std::string_view appKey) {
  std::string input;
  input.reserve(salt.size() + appKey.size());
  input.append(salt).append(appKey);
  return sha256Hex(input);
}

}  // namespace

std::string hashAppKey(std::string_view appKey) {
  std::string salt = randomBytes(kSaltBytes);
  return std::string(kSha256Scheme) + "$" + toHex(salt) + "$" + saltedSha256Hex(salt, appKey);
}

bool verifyAppKey(std::string_view appKey, std::string_view stored) {
  std::vector<std::string_view> parts = splitFields(stored);
  if (parts.size() == 3 && parts[0] == kSha256Scheme) {
    auto salt = fromHex(parts[1]);
    if (!salt || salt->empty()) return false;
    return constantTimeEquals(saltedSha256Hex(*salt, appKey), parts[2]);
  }
  if (parts.size() != 4 || parts[0] != kPbkdf2Scheme) return false;
  int iterations = 0;
  try {
    // std::stoi throws when the field has no leading number or the number does not fit an int;
    // both count as a malformed hash.
    iterations = std::stoi(std::string(parts[1]));
  } catch (const std::exception&) {
    return false;
  }
  auto salt = fromHex(parts[2]);
  if (iterations <= 0 || !salt) return false;
  return constantTimeEquals(pbkdf2Hex(appKey, *salt, iterations), parts[3]);
}

// Looks at the scheme alone, so malformed or empty text also counts as outdated. The answer means
// something only after verifyAppKey has accepted the key.
bool appKeyHashIsOutdated(std::string_view stored) {
  return splitFields(stored).front() != kSha256Scheme;
}

std::string newSecret() {
  return base64UrlEncode(randomBytes(32));
}

}  // namespace fluzz::server::crypto
