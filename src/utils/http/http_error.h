#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace fluzz {

// A failed back-end request. -1: unknown failure; -3: no response at all (refused, time-out);
// anything else: the server's "error_code", or the HTTP status when the body is not an object.
struct HttpError {
  std::optional<int> errorCode;
  std::optional<QString> message;

  static constexpr int kUnknown = -1;
  static constexpr int kTransport = -3;

  static HttpError unknown() { return {kUnknown, QStringLiteral("未知錯誤")}; }
  // From an answer outside 200–299: `body` is the decoded body (object, text or other JSON).
  static HttpError fromResponse(int status, const nlohmann::json& body);
  static HttpError fromTransportError(const QString& failure);

  // The code as the text callers compare with ("-1" when absent).
  QString codeText() const { return errorCode ? QString::number(*errorCode) : QStringLiteral("-1"); }
};

}  // namespace fluzz
