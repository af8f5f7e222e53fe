/*
 * Builds small archives with libzip in temporary folders, unpacks them with unpackZip and checks
 * what lands on disk. The cases cover plain extraction, limits on entry count and unpacked bytes,
 * and names that lead outside the destination, which either end the call with std::runtime_error
 * or are left out and returned. All archives but the zero-filled one come from writeZip.
 */
#include "utils/zip_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace fluzz {
namespace {

// Writes a zip whose entries have exactly the given names (each holding its own name).
void writeZip(const QString& path, const QStringList& names) {
  int error = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // A failed ASSERT returns from this helper only; the calling test carries on with the failure
  // recorded.
  ASSERT_NE(z, nullptr);
  for (const QString& name : names) {
    const QByteArray utf8 = name.toUtf8();
    if (name.endsWith(QLatin1Char('/'))) {
      zip_dir_add(z, utf8.constData(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The buffer must live until zip_close: keep a copy owned by libzip.
    char* data = static_cast<char*>(malloc(static_cast<size_t>(utf8.size())));
    memcpy(data, utf8.constData(), static_cast<size_t>(utf8.size()));
    // The final 1 makes libzip release the buffer with free, so it has to come from malloc and
    // must not be freed here.
    zip_source_t* src = zip_source_buffer(z, data, static_cast<zip_uint64_t>(utf8.size()), 1);
    ASSERT_GE(zip_file_add(z, utf8.constData(), src, ZIP_FL_ENC_UTF_8), 0);
  }
  // libzip reads the sources and writes the archive only at this point.
  ASSERT_EQ(zip_close(z), 0);
}

TEST(ZipArchiveTest, UnpacksFoldersAndFiles) {
  QTemporaryDir dir;
  const QString zipPath = dir.filePath(QStringLiteral("a.zip"));
  // No entry exists for spine/Face/x itself, so unpacking has to create the parent folders of a
  // file.
  writeZip(zipPath,
           {QStringLiteral("spine/"), QStringLiteral("spine/Face/x/x.json"), QStringLiteral("top.txt")});
  const QString out = dir.filePath(QStringLiteral("out"));
  unpackZip(zipPath, out);
  QFile f(out + QStringLiteral("/spine/Face/x/x.json"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("spine/Face/x/x.json"));
  EXPECT_TRUE(QFile::exists(out + QStringLiteral("/top.txt")));
}

TEST(ZipArchiveTest, AnArchiveOverItsLimitsFailsBeforeFillingTheDisk) {
  QTemporaryDir dir;
  // Two megabytes of zeros pack into a few kilobytes: the written bytes count, not the claims.
  const QString bomb = dir.filePath(QStringLiteral("bomb.zip"));
  {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(bomb).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    const size_t size = 2 * 1024 * 1024;
    void* zeros = calloc(size, 1);
    ASSERT_GE(zip_file_add(z, "spine/zeros.bin", zip_source_buffer(z, zeros, size, 1), 0), 0);
    ASSERT_EQ(zip_close(z), 0);
  }
  EXPECT_LT(QFileInfo(bomb).size(), 64 * 1024);
  const QString many = dir.filePath(QStringLiteral("many.zip"));
  writeZip(many, {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});

  struct Case {
    QString zip;
    ZipLimits limits;
    const char* error;
  };
  // Limits are entry count, then unpacked bytes. Each case breaks just one: bomb has 1 entry but 2
  // MiB against 1 MiB, while many has 3 entries against 2 and only 15 bytes.
  const Case cases[] = {
      {bomb, {20000, 1024 * 1024}, "unpacks to more than"},
      {many, {2, 1024 * 1024}, "3 entries, more than 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const QString out = dir.filePath(QStringLiteral("out-") + QFileInfo(c.zip).baseName());
    try {
      unpackZip(c.zip, out, UnsafeZipEntries::fail, c.limits);
      ADD_FAILURE() << "unpacked";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    // Leaves room for 64 KiB past the limit: at most 1114112 bytes of the 2097152 may be written.
    // For many the file does not exist, and QFileInfo gives size 0.
    EXPECT_LE(QFileInfo(out + QStringLiteral("/spine/zeros.bin")).size(), 1024 * 1024 + 64 * 1024);
  }
  // Within the limits the same archives unpack.
  unpackZip(bomb, dir.filePath(QStringLiteral("ok")));
  EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("ok/spine/zeros.bin"))).size(), 2 * 1024 * 1024);
}

TEST(ZipArchiveTest, RefusesEntriesOutsideTheDestination) {
  // The second name starts inside the destination but goes one level down and two up, ending
  // beside out.
  for (const QString& bad : {QStringLiteral("../evil.txt"), QStringLiteral("spine/../../evil.txt"),
                             QStringLiteral("/tmp/evil.txt"), QStringLiteral("c:/evil.txt")}) {
    SCOPED_TRACE(bad.toStdString());
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("bad.zip"));
    writeZip(zipPath, {bad});
    // Two levels deep, so a name climbing one or two levels would still land inside the temporary
    // folder, where the checks below look.
    const QString out = dir.filePath(QStringLiteral("deep/out"));
    try {
      unpackZip(zipPath, out);
      FAIL() << "unpacked " << bad.toStdString();
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("refused entry name"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("deep/evil.txt"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil.txt"))));
  }
  EXPECT_THROW(unpackZip(QStringLiteral("/nonexistent/x.zip"), QDir::tempPath()), std::runtime_error);
}

// Leaving the bad entries out: the safe ones around them are written, the bad ones reported.
TEST(ZipArchiveTest, SkipsEntriesOutsideTheDestinationWhenAsked) {
  QTemporaryDir dir;
  const QString zipPath = dir.filePath(QStringLiteral("mixed.zip"));
  writeZip(zipPath, {QStringLiteral("spine/a.txt"), QStringLiteral("../evil.txt"),
                     QStringLiteral("/tmp/evil2.txt"), QStringLiteral("spine/b.txt")});
  const QString out = dir.filePath(QStringLiteral("deep/out"));
  const QStringList skipped = unpackZip(zipPath, out, UnsafeZipEntries::skip);
  // The comparison is order-sensitive: skipped names come back unchanged and in archive order.
  EXPECT_EQ(skipped, QStringList({QStringLiteral("../evil.txt"), QStringLiteral("/tmp/evil2.txt")}));
  EXPECT_TRUE(QFile::exists(out + QStringLiteral("/spine/a.txt")));
  EXPECT_TRUE(QFile::exists(out + QStringLiteral("/spine/b.txt")));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("deep/evil.txt"))));
  EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil2.txt")));
}

}  // namespace
}  // namespace fluzz
