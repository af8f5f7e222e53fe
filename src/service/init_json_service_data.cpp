/*
 * Fetches a catalog and hands the array to the derived class's `initData`; an exception thrown
 * there reaches the caller as NetworkError.
 */
#include "service/init_json_service_data.h"

#include "service/json_download_service.h"
#include "utils/error_record.h"
#include "utils/json_utils.h"

namespace fluzz {

QCoro::Task<> InitJsonServiceData::initializeWithUrl(QString url) {
  const std::optional<nlohmann::json> document = co_await JsonUtils::downloadJson(url);
  if (!document || !document->is_array()) throw NetworkError();
  try {
    initData(*document);
  } catch (const std::exception& e) {
    // The caller learns only "network error", so the cause is recorded here.
    recordError(QStringLiteral("%1: %2").arg(url, QString::fromUtf8(e.what())));
    throw NetworkError();
  }
}

}  // namespace fluzz
