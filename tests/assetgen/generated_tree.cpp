/*
 * Derives every path in the generated build tree from the FLUZZ_BUILD_DIR compile definition,
 * parses JSON files, and unpacks the skeleton archive into a temporary folder. The path helpers
 * build on one another, so a renamed folder is changed in one place. A JSON file or archive that
 * cannot be opened raises std::runtime_error, which fails the calling test.
 */
#include "generated_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace assetgen_test {

QString buildDir() {
  return QStringLiteral(FLUZZ_BUILD_DIR);
}
QString binDir() {
  return buildDir() + "/bin";
}
QString contentDir() {
  return buildDir() + "/content";
}
QString tablesDir() {
  return contentDir() + "/tables/1.0.0";
}

nlohmann::json readJson(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  const QByteArray bytes = f.readAll();
  return nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

QString unpackedDir() {
  // Runs on the first call only, and the folder is removed at program exit, so the returned path
  // holds for the whole run. If the lambda throws, the static stays uninitialised and the next
  // call tries again.
  static std::unique_ptr<QTemporaryDir> dir = [] {
    auto d = std::make_unique<QTemporaryDir>();
    const QString zipPath = contentDir() + "/addressable/1.0.0/spine.zip";
    int error = 0;
    zip_t* archive = zip_open(zipPath.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive) throw std::runtime_error("cannot open " + zipPath.toStdString());
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
      const QString out = d->path() + "/" + name;
      if (name.endsWith('/')) {
        QDir().mkpath(out);
        continue;
      }
      zip_stat_t st;
      zip_stat_index(archive, zip_uint64_t(i), 0, &st);
      QByteArray bytes(qsizetype(st.size), '\0');
      zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
      zip_fread(file, bytes.data(), st.size);
      zip_fclose(file);
      // QFile does not create folders, and an archive need not list a folder before the files in
      // it.
      QDir().mkpath(QFileInfo(out).absolutePath());
      QFile f(out);
      f.open(QIODevice::WriteOnly);
      f.write(bytes);
    }
    zip_close(archive);
    return d;
  }();
  return dir->path();
}

}  // namespace assetgen_test
