// The preferences file as found on the disk (written by an older or broken version, edited by
// hand, damaged): it opens or is refused with std::runtime_error. What opens survives a rewrite
// and reads back as the same document, foreign members included.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "service/preferences/preferences_store.h"

using fluzz::PreferencesStore;

namespace {

const QString& filePath() {
  // In memory where there is such a folder: every save syncs the file to its disk.
  static QTemporaryDir dir(QFile::exists("/dev/shm") ? QStringLiteral("/dev/shm/fluzz-fuzz-XXXXXX")
                                                     : QTemporaryDir().path());
  static const QString path = dir.filePath("shared_preferences.json");
  return path;
}

QByteArray readBack() {
  QFile file(filePath());
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  return file.readAll();
}

bool writeInput(const uint8_t* data, size_t size) {
  QFile file(filePath());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
         static_cast<qint64>(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!writeInput(data, size)) std::abort();
  std::unique_ptr<PreferencesStore> store;
  try {
    store = PreferencesStore::open(filePath());
  } catch (const std::runtime_error&) {
    return 0;
  }
  store->put(QStringLiteral("fuzz.marker"), "kept");
  if (!store->save()) std::abort();
  const QByteArray written = readBack();
  // Reopening what was written gives the same document (foreign members included): saving it
  // again writes the same bytes, and the marker reads back.
  const auto again = PreferencesStore::open(filePath());
  const nlohmann::json* marker = again->get(QStringLiteral("fuzz.marker"));
  if (!marker || *marker != "kept") std::abort();
  if (!again->save() || readBack() != written) std::abort();
  return 0;
}
