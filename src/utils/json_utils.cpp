/*
 * Turns any exception from the shared download service into an empty optional, and ignores
 * progress reports.
 */
#include "utils/json_utils.h"

#include "service/json_download_service.h"

namespace fluzz {

QCoro::Task<std::optional<nlohmann::json>> JsonUtils::downloadJson(QString url) {
  try {
    co_return co_await JsonDownloadService::instance().downloadJson(url, [](double) {});
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace fluzz
