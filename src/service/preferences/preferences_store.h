#pragma once

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

namespace fluzz {

// The key-value store behind the preferences service: an in-memory copy of one JSON object
// file, rewritten whole by save(). The copy is the truth for readers; the file lags behind it
// until the next save(). Each preference is the member "<prefix><key>"; members
// without the prefix belong to someone else and are written back unchanged.
//
// Every rewrite is atomic: the new text goes to a temporary file in the same directory, is
// flushed to the disk, and then renamed over the old file. A crash or power loss during a
// write leaves either the old file or the new one, never a torn mixture (a torn file would
// read as "not JSON" and the next start would delete every preference).
class PreferencesStore {
 public:
  // Eight characters ending in a dot.
  static constexpr const char* kPrefix = "fluzzpf.";

  // Reads `path` once. A missing or empty file, or one whose root is not an object, holds no
  // preferences; a text that is not JSON throws std::runtime_error.
  static std::unique_ptr<PreferencesStore> open(const QString& path);

  // The value of preference `key`, or nullptr.
  const nlohmann::json* get(const QString& key) const;
  // Sets the value in memory only; readers see it at once, the file with the next save().
  void put(const QString& key, nlohmann::json value);
  // Rewrites the file with the whole in-memory document; false when it could not be written
  // (the in-memory values stay, and the next successful save stores them too).
  bool save() const { return writeFile(); }
  // put() then save().
  bool set(const QString& key, nlohmann::json value);
  // Removes every preference (foreign members stay) and rewrites the file, creating it.
  bool clear();
  // Reads the file again (same rules as open).
  void reload();

  const QString& path() const { return _path; }

 private:
  explicit PreferencesStore(QString path) : _path(std::move(path)) {}
  bool writeFile() const;

  QString _path;
  nlohmann::json _document = nlohmann::json::object();
};

// Writes `bytes` to `path` through a flushed temporary file and a rename. False on any failure;
// the old file is then untouched.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace fluzz
