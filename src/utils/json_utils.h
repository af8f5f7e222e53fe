#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace fluzz {

struct JsonUtils {
  // The document at `url` through the shared JSON download service, or none on any failure
  // (error status, time-out, transport failure, a body that is not JSON). Never throws.
  static QCoro::Task<std::optional<nlohmann::json>> downloadJson(QString url);
};

}  // namespace fluzz
