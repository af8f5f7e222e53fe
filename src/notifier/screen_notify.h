#pragma once

#include <QRectF>
#include <QSizeF>

#include "utils/change_notifier.h"

namespace fluzz {

// The rectangle of the desktop layer in logical pixels; one per home view model.
class ScreenNotify : public ChangeNotifier {
 public:
  const QRectF& rect() const { return _rect; }
  void updateRect(const QSizeF& size) {
    _rect = QRectF(0, 0, size.width(), size.height());
    notifyListeners();
  }

 private:
  QRectF _rect;
};

}  // namespace fluzz
