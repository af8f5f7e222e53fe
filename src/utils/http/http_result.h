#pragma once

#include <QString>
#include <optional>

#include "utils/http/http_error.h"

namespace fluzz {

// The outcome of one back-end request; requests never throw. `msgCode` is the server's
// "msgCode" on success (empty when absent) or the error code as text on failure.
template <typename T>
struct HttpResult {
  std::optional<T> data;
  std::optional<HttpError> error;
  QString msgCode;

  bool isFail() const { return error.has_value(); }

  static HttpResult failure(HttpError e) {
    HttpResult r;
    r.msgCode = e.codeText();
    r.error = std::move(e);
    return r;
  }
};

}  // namespace fluzz
