#pragma once

#include <QString>
#include <QStringList>

namespace fluzz {

// What unpacking does with an entry whose name would land outside the destination (an absolute
// path, a drive letter, a ".." part).
enum class UnsafeZipEntries {
  fail,  // the unpack fails at that entry, before anything of it is written
  skip,  // the entry is left out and unpacking goes on
};

// Unpacks every entry of a zip file under `destination` (created when missing), in archive
// order. Throws std::runtime_error naming the archive and the entry on any failure. Answers the
// names of the entries left out.
// The entry names of a zip file, in archive order. Throws std::runtime_error when it cannot be read.
QStringList zipEntryNames(const QString& zipPath);

// How much an archive may unpack to: more entries, or more bytes in all (counted as they are
// written, whatever the archive's directory claims), fail the unpack.
struct ZipLimits {
  qint64 maxEntries = 20000;
  qint64 maxTotalBytes = 1024LL * 1024 * 1024;
};

QStringList unpackZip(const QString& zipPath, const QString& destination,
                      UnsafeZipEntries unsafe = UnsafeZipEntries::fail, ZipLimits limits = {});

}  // namespace fluzz
