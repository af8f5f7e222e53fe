#include "utils/log.h"

#include <QLoggingCategory>
#include <QMutex>
#include <map>
#include <memory>
#include <string>

namespace fluzz {
namespace {
// QLoggingCategory keeps a pointer to its name, so names and categories live for the process.
const QLoggingCategory& category(const QString& name) {
  static QMutex mutex;
  static std::map<QString, std::pair<std::unique_ptr<std::string>, std::unique_ptr<QLoggingCategory>>> table;
  QMutexLocker lock(&mutex);
  auto it = table.find(name);
  if (it == table.end()) {
    auto text = std::make_unique<std::string>(name.toStdString());
    auto cat = std::make_unique<QLoggingCategory>(text->c_str());
    it = table.emplace(name, std::make_pair(std::move(text), std::move(cat))).first;
  }
  return *it->second.second;
}
}  // namespace

void logNamed(const QString& name, const QString& text) {
  qCInfo(category(name)).noquote() << text;
}

void logConsole(const QString& text) {
  qInfo().noquote() << text;
}

}  // namespace fluzz
