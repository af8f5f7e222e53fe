#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace assetgen {

// Every file under "sounds/", synthesised: (path relative to the bundle folder, bytes).
std::vector<std::pair<QString, QByteArray>> buildSounds();

// 16-bit mono PCM in a RIFF/WAVE container.
QByteArray wavBytes(const std::vector<float>& samples, int rate);

}  // namespace assetgen
