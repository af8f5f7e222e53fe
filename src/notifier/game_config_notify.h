#pragma once

#include <QSizeF>

namespace fluzz {

// Fixed geometry shared by the pets and the book; never changes.
class GameConfigNotify {
 public:
  static const GameConfigNotify& instance() {
    static const GameConfigNotify config;
    return config;
  }

  // World units per skeleton unit.
  double spineScale() const { return 0.03; }
  // Logical pixels.
  QSizeF openBookSize() const { return {954, 694}; }
  QSizeF closeBookSize() const { return {148 * 0.75, 192 * 0.75}; }
};

}  // namespace fluzz
