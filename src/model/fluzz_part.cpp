/*
 * Expands a pet design into the ordered list of skeleton parts to draw, and maps a part to the
 * files with its skeleton data and atlas. Both list builders read the back layer first, push the
 * parts from bottom to top and then drop those with blank names. For the paths, the part type
 * selects the folder and the name selects the file; the coroutine forms fetch the base directory
 * and then call the plain path functions.
 */
#include "model/fluzz_part.h"

#include "model/json_rules.h"
#include "utils/app_dir.h"

#include <optional>

namespace fluzz {

// Six types share the "Effect" folder. The texts become path pieces, so their case, including the
// lower-case "hat", matters on a case-sensitive file system.
QString enumToDocumentsName(FluzzPartType type) {
  switch (type) {
    case FluzzPartType::body:
      return QStringLiteral("Character");
    case FluzzPartType::face:
      return QStringLiteral("Face");
    case FluzzPartType::clothes:
      return QStringLiteral("Clothes");
    case FluzzPartType::charTalk:
      return QStringLiteral("Dialog");
    case FluzzPartType::efxTop:
    case FluzzPartType::efxBot:
    case FluzzPartType::efxAppear:
    case FluzzPartType::food:
    case FluzzPartType::poo:
    case FluzzPartType::mood:
      return QStringLiteral("Effect");
    case FluzzPartType::hat:
      return QStringLiteral("hat");
    case FluzzPartType::back:
      return QStringLiteral("Back");
    case FluzzPartType::fluzzAccTop:
      return QStringLiteral("AccTop");
    case FluzzPartType::fluzzAccBody:
      return QStringLiteral("AccBody");
    case FluzzPartType::fluzzAccBot:
      return QStringLiteral("AccBot");
    case FluzzPartType::propR:
      return QStringLiteral("Props");
    case FluzzPartType::mask:
      return QStringLiteral("Mask");
  }
  // Reached only by a value outside the enumeration, as the switch covers all 17 types. Having no
  // default branch lets a compiler warn when a new type has no folder.
  return {};
}

namespace {

// The layer of the back part: none, behind the body (0) or after the face (1). Any other
// integer gives no back part; a text that is not an integer is a format error.
std::optional<qint64> backLayer(const FluzzInfo& info) {
  if (info.backHierarchy.isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 v = info.backHierarchy.toLongLong(&ok);
  if (!ok) throw FormatError("\"back_hierarchy\" is not an integer: " + info.backHierarchy.toStdString());
  return v;
}

// An empty name skips the loop and counts as blank. Only the plain space is ignored, so a name
// made of a tab is kept.
bool blank(const QString& name) {
  for (QChar c : name) {
    if (c != QLatin1Char(' ')) return false;
  }
  return true;
}

std::vector<FluzzPart> withoutBlank(std::vector<FluzzPart> parts) {
  std::erase_if(parts, [](const FluzzPart& p) { return blank(p.name); });
  return parts;
}

}  // namespace

std::vector<FluzzPart> FluzzPart::getDefaultParts(const FluzzInfo& info) {
  using T = FluzzPartType;
  // Read before any part is pushed, so a malformed "back_hierarchy" throws even when info.back is
  // blank and no back would be drawn.
  const auto layer = backLayer(info);
  std::vector<FluzzPart> parts;
  parts.push_back({T::efxBot, info.efxBot, "root"});
  // These two designs get no fluzzAccBot part on screen; the collection list below has no such
  // exception and includes it.
  if (info.fluzzAccBot != QLatin1String("fluzz_acc_bot_041") &&
      info.fluzzAccBot != QLatin1String("fluzz_acc_bot_049"))
    parts.push_back({T::fluzzAccBot, info.fluzzAccBot, "root"});
  // An empty optional equals neither 0 nor 1, so without a hierarchy text the back is left out
  // even if info.back is set. With "0" it is pushed before the body and lies under it; with "1" it
  // follows the face but still lies under the clothes and hat.
  if (layer == 0) parts.push_back({T::back, info.back, "back"});
  parts.push_back({T::body, info.body, ""});
  parts.push_back({T::face, info.face, "body_face_root"});
  if (layer == 1) parts.push_back({T::back, info.back, "back"});
  parts.push_back({T::clothes, info.clothes, "clothes"});
  parts.push_back({T::hat, info.hat, "hat"});
  // The mask part takes its name from faceDecoration, and propR below takes its name from
  // rightHandItem.
  parts.push_back({T::mask, info.faceDecoration, "mask"});
  parts.push_back({T::propR, info.rightHandItem, "prop_r"});
  parts.push_back({T::mood, info.mood, "body_mood"});
  parts.push_back({T::fluzzAccBody, info.fluzzAccBody, "body_mood"});
  parts.push_back({T::fluzzAccTop, info.fluzzAccTop, "root"});
  parts.push_back({T::efxTop, info.efxTop, "root"});
  parts.push_back({T::efxAppear, info.efxAppears, "root"});
  parts.push_back({T::charTalk, info.talk, "talk"});
  parts.push_back({T::poo, info.poo, "root"});
  parts.push_back({T::food, info.food, "root"});
  return withoutBlank(std::move(parts));
}

// Same order as the on-screen list, but without mood, the three effects, poo and food. A change to
// the shared order has to be made in both methods.
std::vector<FluzzPart> FluzzPart::getDefaultCollectionParts(const FluzzInfo& info) {
  using T = FluzzPartType;
  const auto layer = backLayer(info);
  std::vector<FluzzPart> parts;
  parts.push_back({T::fluzzAccBot, info.fluzzAccBot, "root"});
  if (layer == 0) parts.push_back({T::back, info.back, "back"});
  parts.push_back({T::body, info.body, ""});
  parts.push_back({T::face, info.face, "body_face_root"});
  if (layer == 1) parts.push_back({T::back, info.back, "back"});
  parts.push_back({T::clothes, info.clothes, "clothes"});
  parts.push_back({T::hat, info.hat, "hat"});
  parts.push_back({T::mask, info.faceDecoration, "mask"});
  parts.push_back({T::propR, info.rightHandItem, "prop_r"});
  parts.push_back({T::fluzzAccBody, info.fluzzAccBody, "body_mood"});
  parts.push_back({T::fluzzAccTop, info.fluzzAccTop, "root"});
  parts.push_back({T::charTalk, info.talk, "talk"});
  return withoutBlank(std::move(parts));
}

QCoro::Task<QString> getDocumentsDir() {
  co_return applicationSupportDirectory();
}

namespace {
// Gives the path without its extension. With the base "/d", a body named "a" gives
// "/d/spine/Character/a/a", while an efxAppear part named "a" gives
// "/d/spine/Effect/fluzz_efx_appear/a".
QString partBase(const QString& documentsDir, const QString& name, FluzzPartType type) {
  const QString sub = type == FluzzPartType::efxAppear ? QStringLiteral("fluzz_efx_appear") : name;
  return documentsDir + QStringLiteral("/spine/") + enumToDocumentsName(type) + QLatin1Char('/') + sub +
         QLatin1Char('/') + name;
}
}  // namespace

QString partJsonPath(const QString& documentsDir, const QString& name, FluzzPartType type) {
  return partBase(documentsDir, name, type) + QStringLiteral(".json");
}

QString partAtlasPath(const QString& documentsDir, const QString& name, FluzzPartType type) {
  return partBase(documentsDir, name, type) + QStringLiteral(".atlas.txt");
}

// The name is taken by value so that the coroutine frame owns it; a reference could dangle if the
// caller's string went away while the task was suspended.
QCoro::Task<QString> getJsonPathWithDocuments(QString name, FluzzPartType type) {
  co_return partJsonPath(co_await getDocumentsDir(), name, type);
}

QCoro::Task<QString> getAtlasPathWithDocuments(QString name, FluzzPartType type) {
  co_return partAtlasPath(co_await getDocumentsDir(), name, type);
}

}  // namespace fluzz
