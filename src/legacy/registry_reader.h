#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace fluzz {

// Reads the earlier edition's values under "Software\tanse\FluzzMates" of the current user
// through the registry reader library ("hive_reader"), loaded by file name through the
// platform's dynamic loader at the first read and kept for the run. Never writes anything.
class RegistryReader {
 public:
  static constexpr const char16_t* kKeyPath = u"Software\\tanse\\FluzzMates";

  static RegistryReader& instance();

  // The value `valueName` decoded as JSON, or none when the library reports nothing read (size
  // 0: absent, larger than the buffer, unreadable). Throws std::runtime_error when the library
  // or its export cannot be found, and nlohmann::ordered_json::parse_error when the bytes are not JSON.
  std::optional<nlohmann::ordered_json> readRegistryValue(const QString& valueName, quint32 bufferSize);

  // The file name handed to the dynamic loader ("hive_reader" with the platform's prefix and
  // suffix). Tests point it at their own library; changing it drops a loaded handle.
  void setLibraryName(const QString& name);
  const QString& libraryName() const { return _libraryName; }

 private:
  RegistryReader();
  void* resolve();

  QString _libraryName;
  void* _handle = nullptr;
};

}  // namespace fluzz
