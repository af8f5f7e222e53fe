#pragma once

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace assetgen {

// Every picture under "assets/images/", as (path relative to the bundle folder, image). With a
// pixel scale of 2 the same pictures at twice the resolution, named "NAME@2x.png" (the name Qt
// looks for on high-density screens); the logical sizes, and so the layouts, stay the same.
std::vector<std::pair<QString, QImage>> buildUiImages(int pixelScale = 1);
// "dir/name.png" at a pixel scale: "dir/name@2x.png" for 2, the path itself for 1.
QString atScale(const QString& path, int pixelScale);

// The application's icon (the desktop entry's), size x size pixels.
QImage buildAppIcon(int size);

}  // namespace assetgen
