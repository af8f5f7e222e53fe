#include "generator.h"

#include "catalogs.h"
#include "pet_parts.h"
#include "preview.h"
#include "zip_writer.h"

#include <QElapsedTimer>

#include <cstdio>
#include <map>

namespace assetgen {

namespace {

QByteArray bytesOf(const std::string& text) {
  return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace

void runGenerator(const GeneratorOptions& options) {
  QElapsedTimer timer;
  timer.start();
  auto lap = [&](const char* what) {
    std::printf("assetgen: %-28s %6lld ms\n", what, static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
  };
  if (!options.out.content.isEmpty()) {
    writeCatalogs(options.out);
    lap("catalogs");
  }

  // Pet parts: skeleton JSON, atlas and page image per part, packed into the archive.
  std::vector<PartFile> parts = buildAllPetParts();
  std::vector<SkeletonFiles> files;
  files.reserve(parts.size());
  for (const PartFile& part : parts) files.push_back(buildSkeletonFiles(part.skeleton));
  lap("pet parts");
  if (!options.out.content.isEmpty()) {
    std::map<std::string, QByteArray> entries;
    for (size_t i = 0; i < parts.size(); ++i) {
      const std::string dir = "spine/" + parts[i].folder + "/" + parts[i].sub + "/";
      const std::string& name = parts[i].skeleton.name;
      entries[dir + name + ".json"] = bytesOf(files[i].json);
      entries[dir + name + ".atlas.txt"] = bytesOf(files[i].atlas);
      entries[dir + files[i].pageName.toStdString()] = pngBytes(files[i].page);
    }
    const QByteArray zip = buildZip(entries);
    writeBytes(options.out.content + "/" + kArchiveFolder + kArchiveVersion + "/spine.zip", zip);
    lap("spine.zip");
  }
  if (!options.previewDir.isEmpty()) {
    writePetPreview(options.previewDir, parts, files);
    lap("pet review sheets");
  }
  std::printf("assetgen: done in %lld ms\n", static_cast<long long>(timer.elapsed()));
}

}  // namespace assetgen
