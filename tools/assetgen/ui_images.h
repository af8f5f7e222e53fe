#pragma once

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace assetgen {

// Every picture under "assets/images/", as (path relative to the bundle folder, image).
std::vector<std::pair<QString, QImage>> buildUiImages();

}  // namespace assetgen
