#pragma once

// Loads skeletons from the unpacked skeleton archive in the application support directory
// (<support dir>/spine/<folder>/<name>/<name>.json and .atlas.txt). One shared instance.

#include <qcoro/qcorotask.h>
#include <QString>
#include <memory>

#include "model/fluzz_part.h"
#include "skeleton/skeleton_drawable.h"

namespace fluzz {

class DocumentSpineLoader {
 public:
  static DocumentSpineLoader& instance();

  QCoro::Task<QString> getAtlasPath(QString name, FluzzPartType type);
  QCoro::Task<QString> getJsonPath(QString name, FluzzPartType type);
  // A drawable over the shared, once-parsed files (scale 1; callers scale the skeleton).
  // Throws skeleton::SkeletonError naming the file when one is missing or broken.
  std::unique_ptr<skeleton::SkeletonDrawable> loadSkeletonDrawable(const QString& atlasPath,
                                                                   const QString& jsonPath);
};

}  // namespace fluzz
