/*
 * Gives one shared access point for skeleton files: callers await the atlas and JSON paths for a
 * name and part type, then pass both to the drawable loader.
 */
#include "api/document_spine_loader.h"

namespace fluzz {

DocumentSpineLoader& DocumentSpineLoader::instance() {
  static DocumentSpineLoader loader;
  return loader;
}

QCoro::Task<QString> DocumentSpineLoader::getAtlasPath(QString name, FluzzPartType type) {
  // The name is taken by value, so it lives in the coroutine's frame.
  co_return co_await getAtlasPathWithDocuments(std::move(name), type);
}

QCoro::Task<QString> DocumentSpineLoader::getJsonPath(QString name, FluzzPartType type) {
  co_return co_await getJsonPathWithDocuments(std::move(name), type);
}

std::unique_ptr<skeleton::SkeletonDrawable> DocumentSpineLoader::loadSkeletonDrawable(
    const QString& atlasPath, const QString& jsonPath) {
  return skeleton::SkeletonDrawable::load(atlasPath.toStdString(), jsonPath.toStdString());
}

}  // namespace fluzz
