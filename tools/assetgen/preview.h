#pragma once

#include "pet_parts.h"

#include <QString>

#include <vector>

namespace assetgen {

// Review sheets: every design in a row of actions, and an overview of all designs.
void writePetPreview(const QString& dir, const std::vector<PartFile>& parts,
                     const std::vector<SkeletonFiles>& files);

// The screen skeletons, each animation sampled at a few times.
void writeUiSkeletonSheet(const QString& path, const std::vector<PartFile>& skeletons,
                          const std::vector<SkeletonFiles>& files);

// Contact sheet of pictures (UI images, frame sequences) with their names.
void writeImageSheet(const QString& path, const QString& title,
                     const std::vector<std::pair<QString, QImage>>& images);

}  // namespace assetgen
