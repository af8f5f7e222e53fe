#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <string>

namespace fluzz::jwt {

// Compact HS256 JSON Web Tokens: base64url (no padding) of the header {"alg":"HS256","typ":"JWT"},
// ".", base64url of the payload written without spaces, ".", base64url of
// HMAC-SHA-256(key, first two parts joined by ".").
std::string sign(const nlohmann::json& payload, const QByteArray& key);

// The payload of a compact token, without checking the signature. Throws std::runtime_error
// when the text is not three base64url parts with a JSON header and a JSON payload.
nlohmann::json decodePayload(const std::string& token);

// HMAC-SHA-256 of `data` keyed with `key` (32 bytes).
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);

QByteArray base64Url(const QByteArray& bytes);

}  // namespace fluzz::jwt
