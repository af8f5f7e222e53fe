#pragma once

// The generated string catalog in its service, as the loading screen would have left it, so the
// screens show their real texts.

#include <QFile>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "service/all_services.h"
#include "service/conststring_service.h"

namespace fluzz::test {

inline void installScreenTexts(const QString& contentDir) {
  QFile file(contentDir + QStringLiteral("/tables/1.0.0/conststring.json"));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing conststring.json");
  AllServices::instance().conststring.get().initData(nlohmann::json::parse(file.readAll().toStdString()));
}

}  // namespace fluzz::test
