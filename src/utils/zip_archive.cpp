/*
 * Lists or unpacks a zip file through libzip, turning failures into exceptions that name the
 * archive. unpackZip() checks the entry count first, then takes the entries one by one: the name
 * is vetted, the folder made, and the data copied in blocks against a byte total shared by all
 * entries. A failure stops the loop at once, and files written before it stay in the destination.
 */
#include "utils/zip_archive.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <stdexcept>

namespace fluzz {

namespace {
std::runtime_error failure(const QString& zipPath, const QString& what) {
  return std::runtime_error(
      (QStringLiteral("unpacking ") + zipPath + QStringLiteral(": ") + what).toStdString());
}

// Splits at both kinds of slash, so "a\..\b" is refused just like "a/../b". Only a whole ".." part
// counts, so "a..b" passes. A colon is refused anywhere in the name, which covers drive letters.
bool isSafeEntryName(const QString& name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
      name.contains(QLatin1Char(':')))
    return false;
  const auto parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
  for (const auto& part : parts)
    if (part == QLatin1String("..")) return false;
  return true;
}
}  // namespace

QStringList zipEntryNames(const QString& zipPath) {
  int error = 0;
  // The archive is only read, so zip_discard closes it on every way out without trying to write
  // changes.
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
      zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error), &zip_discard);
  if (!archive) throw failure(zipPath, QStringLiteral("cannot open (libzip error %1)").arg(error));
  QStringList names;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    names << QString::fromUtf8(zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0));
  }
  return names;
}

QStringList unpackZip(const QString& zipPath, const QString& destination, UnsafeZipEntries unsafe,
                      ZipLimits limits) {
  int error = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
      zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error), &zip_discard);
  if (!archive) throw failure(zipPath, QStringLiteral("cannot open (libzip error %1)").arg(error));
  const QDir root(destination);
  if (!root.mkpath(QStringLiteral(".")))
    throw failure(zipPath, QStringLiteral("cannot create ") + destination);

  QStringList skipped;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  // Checked before any entry is touched; a count equal to the limit still passes.
  if (count > limits.maxEntries)
    throw failure(zipPath, QStringLiteral("%1 entries, more than %2").arg(count).arg(limits.maxEntries));
  qint64 written = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    // libzip gives null for a name it cannot read; that becomes an empty string, which the check
    // below refuses.
    const QString name = QString::fromUtf8(zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0));
    if (!isSafeEntryName(name)) {
      if (unsafe == UnsafeZipEntries::fail)
        throw failure(zipPath, QStringLiteral("refused entry name ") + name);
      skipped << name;
      continue;
    }
    const QString target = root.filePath(name);
    // A trailing slash marks a folder entry, which has no data to copy.
    if (name.endsWith(QLatin1Char('/'))) {
      if (!root.mkpath(name)) throw failure(zipPath, QStringLiteral("cannot create ") + target);
      continue;
    }
    // An archive need not list a folder before the files in it, so the parent folder is made here.
    if (!QFileInfo(target).dir().mkpath(QStringLiteral(".")))
      throw failure(zipPath, QStringLiteral("cannot create folder for ") + name);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
    if (!in) throw failure(zipPath, QStringLiteral("cannot read ") + name);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw failure(zipPath, QStringLiteral("cannot write ") + target);
    char buffer[64 * 1024];
    zip_int64_t n;
    while ((n = zip_fread(in.get(), buffer, sizeof buffer)) > 0) {
      // Counted before the write, so the block that crosses the limit never reaches the disk.
      written += n;
      if (written > limits.maxTotalBytes)
        throw failure(zipPath, QStringLiteral("unpacks to more than %1 bytes").arg(limits.maxTotalBytes));
      if (out.write(buffer, n) != n) throw failure(zipPath, QStringLiteral("cannot write ") + target);
    }
    // zip_fread gives 0 at the end of an entry and a negative number on a read error, so the loop
    // alone cannot tell the two apart.
    if (n < 0) throw failure(zipPath, QStringLiteral("corrupt entry ") + name);
  }
  return skipped;
}

}  // namespace fluzz
