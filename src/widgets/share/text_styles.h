#pragma once

#include <QColor>
#include <QFont>

namespace fluzz {

// Text colour of dialog messages (dark, slightly transparent, as body text on a light card).
inline const QColor kDialogTextColor = QColor(0, 0, 0, 0xDD);

// A font of the application family at a pixel size and weight.
inline QFont pixelFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
  QFont font;
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

}  // namespace fluzz
