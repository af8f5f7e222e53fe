#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <vector>

#include "model/fluzz_info.h"

namespace fluzz {

// The parts of a pet; the numeric value is the enumeration's index and is relied on.
enum class FluzzPartType {
  body = 0,
  face = 1,
  clothes = 2,
  charTalk = 3,
  efxTop = 4,
  efxBot = 5,
  efxAppear = 6,
  food = 7,
  hat = 8,
  poo = 9,
  back = 10,
  fluzzAccTop = 11,
  fluzzAccBody = 12,
  fluzzAccBot = 13,
  mood = 14,
  propR = 15,
  mask = 16,
};

inline constexpr int kFluzzPartTypeCount = 17;

// The folder of the unpacked skeleton archive that holds a part type's files.
QString enumToDocumentsName(FluzzPartType type);

// One part of a composed pet: drawn at the world position of `parentBone` of the body skeleton
// (empty for the body itself), adding that bone's world rotation to its own.
struct FluzzPart {
  FluzzPartType type = FluzzPartType::body;
  QString name;  // skeleton name taken from the pet's FluzzInfo
  QString parentBone;

  bool operator==(const FluzzPart&) const = default;

  // The parts of a pet on screen, in drawing order, without parts whose name is blank.
  // Throws FormatError when "back_hierarchy" is neither empty nor an integer text.
  static std::vector<FluzzPart> getDefaultParts(const FluzzInfo& info);
  // The parts shown by the collection preview, same filter and failure.
  static std::vector<FluzzPart> getDefaultCollectionParts(const FluzzInfo& info);
};

// The application support directory (see utils/app_dir.h).
QCoro::Task<QString> getDocumentsDir();

// Full paths of a part's skeleton data and atlas inside the unpacked archive under `documentsDir`:
// documentsDir/spine/<folder>/<sub>/<name>.json (and .atlas.txt), where <sub> is
// "fluzz_efx_appear" for the appearance effect and the part name otherwise.
QString partJsonPath(const QString& documentsDir, const QString& name, FluzzPartType type);
QString partAtlasPath(const QString& documentsDir, const QString& name, FluzzPartType type);

QCoro::Task<QString> getJsonPathWithDocuments(QString name, FluzzPartType type);
QCoro::Task<QString> getAtlasPathWithDocuments(QString name, FluzzPartType type);

}  // namespace fluzz
