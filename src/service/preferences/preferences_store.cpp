/*
 * Holds the preferences as one JSON document that is read whole and written whole. Reads and `put`
 * work on memory alone, while `set`, `clear` and `save` end in an atomic rewrite of the file.
 */
#include "service/preferences/preferences_store.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace fluzz {
namespace {

// The key "lang" becomes the member "fluzzpf.lang".
std::string memberName(const QString& key) {
  return std::string(PreferencesStore::kPrefix) + key.toStdString();
}

// A file that exists but can't be opened throws instead of counting as empty; otherwise the next
// save could replace preferences that were never read.
nlohmann::json readDocument(const QString& path) {
  QFile file(path);
  if (!file.exists()) return nlohmann::json::object();
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  }
  const QByteArray bytes = file.readAll();
  if (bytes.trimmed().isEmpty()) return nlohmann::json::object();
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("the preferences file is not JSON: " + std::string(e.what()));
  }
  return doc.is_object() ? doc : nlohmann::json::object();
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes a unique temporary file beside `path`, flushes and syncs it on commit and
  // only then renames it over `path`; on any failure the temporary file is removed.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::unique_ptr<PreferencesStore> PreferencesStore::open(const QString& path) {
  std::unique_ptr<PreferencesStore> store(new PreferencesStore(path));
  store->_document = readDocument(path);
  return store;
}

// Values not yet saved are lost. If reading throws, the assignment never happens and the old
// document stays.
void PreferencesStore::reload() {
  _document = readDocument(_path);
}

// The pointer leads into the live document: `clear` and `reload` invalidate it, and a `put` on the
// same key changes what it shows.
const nlohmann::json* PreferencesStore::get(const QString& key) const {
  auto it = _document.find(memberName(key));
  return it == _document.end() ? nullptr : &*it;
}

void PreferencesStore::put(const QString& key, nlohmann::json value) {
  _document[memberName(key)] = std::move(value);
}

bool PreferencesStore::set(const QString& key, nlohmann::json value) {
  put(key, std::move(value));
  return writeFile();
}

bool PreferencesStore::clear() {
  for (auto it = _document.begin(); it != _document.end();) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "fluzzpf.lang" is erased, "my.fluzzpf.x" stays.
    if (it.key().rfind(kPrefix, 0) == 0) {
      it = _document.erase(it);
    } else {
      ++it;
    }
  }
  return writeFile();
}

bool PreferencesStore::writeFile() const {
  const std::string text = _document.dump();
  return writeFileAtomically(_path, QByteArray::fromStdString(text));
}

}  // namespace fluzz
