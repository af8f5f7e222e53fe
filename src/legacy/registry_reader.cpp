#include "legacy/registry_reader.h"

#include <QLibrary>
#include <memory>
#include <stdexcept>
#include <vector>

#include "utils/log.h"

namespace fluzz {

namespace {
// void readRegistryValue(const char16_t* subKey, const char16_t* valueName, uint8_t* buffer,
//                        uint32_t* bufferSize) — the caller owns all four blocks.
using ReadRegistryValueFn = void (*)(const char16_t*, const char16_t*, unsigned char*, quint32*);

QString defaultLibraryName() {
#ifdef Q_OS_WIN
  return QStringLiteral("hive_reader.dll");
#else
  return QStringLiteral("hive_reader");  // the loader adds "lib" and ".so"
#endif
}

// One library for the run: opened at the first read, never unloaded.
QLibrary& library() {
  static QLibrary* lib = new QLibrary();
  return *lib;
}

// A zero-terminated UTF-16 copy in its own block, released with the owner.
std::vector<char16_t> utf16Block(const QString& text) {
  std::vector<char16_t> block(static_cast<size_t>(text.size()) + 1, u'\0');
  std::copy(text.utf16(), text.utf16() + text.size(), block.begin());
  return block;
}
}  // namespace

RegistryReader& RegistryReader::instance() {
  static RegistryReader* reader = new RegistryReader();  // process lifetime
  return *reader;
}

RegistryReader::RegistryReader() : _libraryName(defaultLibraryName()) {}

void RegistryReader::setLibraryName(const QString& name) {
  if (library().isLoaded()) library().unload();
  _libraryName = name;
  _handle = nullptr;
}

void* RegistryReader::resolve() {
  QLibrary& lib = library();
  if (!lib.isLoaded()) {
    lib.setFileName(_libraryName);
    if (!lib.load())
      throw std::runtime_error("cannot load " + _libraryName.toStdString() + ": " +
                               lib.errorString().toStdString());
  }
  // Looked up at every read.
  void* fn = reinterpret_cast<void*>(lib.resolve("readRegistryValue"));
  if (!fn) throw std::runtime_error("readRegistryValue is not exported by " + _libraryName.toStdString());
  return fn;
}

std::optional<nlohmann::ordered_json> RegistryReader::readRegistryValue(const QString& valueName,
                                                                        quint32 bufferSize) {
  auto fn = reinterpret_cast<ReadRegistryValueFn>(resolve());
  // The four blocks live in owners released on every path, exceptions included.
  std::vector<char16_t> keyPath = utf16Block(QString::fromUtf16(kKeyPath));
  std::vector<char16_t> name = utf16Block(valueName);
  std::vector<unsigned char> buffer(bufferSize, 0);
  auto size = std::make_unique<quint32>(bufferSize);
  fn(keyPath.data(), name.data(), buffer.data(), size.get());
  const quint32 written = std::min(*size, bufferSize);  // never read past the buffer
  if (written == 0) {
    logConsole(QStringLiteral("Failed to read registry value"));
    return std::nullopt;
  }
  logConsole(QString::number(written));
  // One character per byte, without the stored terminating byte.
  std::string text(reinterpret_cast<const char*>(buffer.data()), written);
  text.pop_back();
  QString latin = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  nlohmann::ordered_json value = nlohmann::ordered_json::parse(latin.toStdString());
  logConsole(QString::fromStdString(value.dump()));
  return value;
}

}  // namespace fluzz
