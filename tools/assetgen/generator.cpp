/*
 * Runs the whole asset build in one pass, with the options choosing the outputs: an empty content,
 * bin, icons or preview path skips that output. Pet parts and UI skeletons are first built in
 * memory, then turned into skeleton files kept in parallel lists, and finally packed, written or
 * drawn on review sheets. The pet parts go into the served archive, while the UI pictures, UI
 * skeletons and sounds are written under bin.
 */
#include "generator.h"

#include "catalogs.h"
#include "pet_parts.h"
#include "preview.h"
#include "sounds.h"
#include "ui_images.h"
#include "ui_skeletons.h"
#include "zip_writer.h"

#include <QElapsedTimer>

#include <cstdio>
#include <map>

namespace assetgen {

namespace {

// The sizes of the hicolor icon theme that desktops look for first.
constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Passes the length explicitly, so the copy does not stop at a zero byte, and the result does not
// depend on text staying alive.
QByteArray bytesOf(const std::string& text) {
  return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace

void runGenerator(const GeneratorOptions& options) {
  QElapsedTimer timer;
  timer.start();
  // The timer is never restarted, so each line shows the time since the start of the run, not the
  // length of that step.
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
  // files[i] belongs to parts[i]; the archive and the preview rely on this, so neither list may be
  // sorted or filtered alone.
  std::vector<SkeletonFiles> files;
  files.reserve(parts.size());
  for (const PartFile& part : parts) files.push_back(buildSkeletonFiles(part.skeleton));
  lap("pet parts");
  if (!options.out.content.isEmpty()) {
    // The map sorts entries by path, so their order does not depend on the order of the parts. Two
    // parts with the same folder, sub and name would overwrite each other.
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

  // Pictures, frame sequences and UI skeletons bundled with the program.
  const std::vector<std::pair<QString, QImage>> images = buildUiImages();
  // The double-size pictures are needed only for bin, so a run without it skips drawing them.
  const std::vector<std::pair<QString, QImage>> images2x =
      options.out.bin.isEmpty() ? std::vector<std::pair<QString, QImage>>{} : buildUiImages(2);
  std::vector<PartFile> uiSkeletons = buildUiSkeletons();
  std::vector<SkeletonFiles> uiFiles;
  for (const PartFile& f : uiSkeletons) uiFiles.push_back(buildSkeletonFiles(f.skeleton));
  lap("ui pictures");
  if (!options.out.bin.isEmpty()) {
    for (const auto& [path, image] : images) writePng(options.out.bin + "/" + path, image);
    for (const auto& [path, image] : images2x) writePng(options.out.bin + "/" + path, image);
    for (size_t i = 0; i < uiSkeletons.size(); ++i) {
      const QString dir =
          options.out.bin + "/assets/spine/" + QString::fromStdString(uiSkeletons[i].sub) + "/";
      const QString name = QString::fromStdString(uiSkeletons[i].skeleton.name);
      writeText(dir + name + ".json", uiFiles[i].json);
      writeText(dir + name + ".atlas.txt", uiFiles[i].atlas);
      writePng(dir + uiFiles[i].pageName, uiFiles[i].page);
    }
    lap("assets/");
    for (const auto& [path, bytes] : buildSounds()) writeBytes(options.out.bin + "/" + path, bytes);
    lap("sounds/");
  }
  if (!options.iconsDir.isEmpty()) {
    for (int size : kAppIconSizes) {
      // %2 occurs twice and one arg call fills both: size 48 gives hicolor/48x48/apps/.
      writePng(QString("%1/hicolor/%2x%2/apps/%3.png").arg(options.iconsDir).arg(size).arg(options.iconName),
               buildAppIcon(size));
    }
    lap("icons/");
  }
  if (!options.previewDir.isEmpty()) {
    std::vector<std::pair<QString, QImage>> still, frames;
    // Sorts the pictures by path: loading, gacha and emblem images go to the frame sheet, the rest
    // to the stills.
    for (const auto& entry : images)
      (entry.first.contains("loading") || entry.first.contains("gacha/") || entry.first.contains("emblem/")
           ? frames
           : still)
          .push_back(entry);
    writeImageSheet(options.previewDir + "/ui_pictures.png", "Fluzz screen pictures", still);
    writeImageSheet(options.previewDir + "/ui_frames.png", "Fluzz frame sequences", frames);
    writeUiSkeletonSheet(options.previewDir + "/ui_skeletons.png", uiSkeletons, uiFiles);
    lap("ui review sheets");
  }
  std::printf("assetgen: done in %lld ms\n", static_cast<long long>(timer.elapsed()));
}

}  // namespace assetgen
