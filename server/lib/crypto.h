#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Hashing, key derivation and token helpers on OpenSSL libcrypto. All functions are thread-safe.
namespace fluzz::server::crypto {

// `n` bytes from the operating system's random source; throws std::runtime_error when it fails.
std::string randomBytes(size_t n);

std::string toHex(std::string_view bytes);
std::string sha256(std::string_view data);                            // raw 32 bytes
std::string sha256Hex(std::string_view data);                         // 64 lower-case hex digits
std::string hmacSha256(std::string_view key, std::string_view data);  // raw 32 bytes

// PBKDF2-HMAC-SHA-256 with a 32-byte output, as hex.
std::string pbkdf2Hex(std::string_view secret, std::string_view salt, int iterations);

// Equal-length comparison whose time does not depend on where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

std::string base64UrlEncode(std::string_view bytes);  // no padding
std::optional<std::string> base64UrlDecode(std::string_view text);

// A stored app-key hash: "sha256$<salt hex>$<hash hex>", the SHA-256 of salt followed by key.
// App keys are 256-bit random secrets made by the server, so one round is as hard to reverse as
// many; a slow derivation would only hand whoever sends sign-in attempts a lever on the CPU.
std::string hashAppKey(std::string_view appKey);
// Checks a key against a stored hash of the current format or the older
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"; false for anything malformed.
bool verifyAppKey(std::string_view appKey, std::string_view stored);
// True for a stored hash in an older format: once its key has been verified, it is replaced by
// hashAppKey of the same key.
bool appKeyHashIsOutdated(std::string_view stored);

// A fresh secret of 32 random bytes written in base64url (43 characters): app keys and tokens.
std::string newSecret();

}  // namespace fluzz::server::crypto
