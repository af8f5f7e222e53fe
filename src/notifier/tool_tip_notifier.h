/*
 * Holds the tooltip's text, visibility and position, and notifies once per show or hide, after all
 * three are set, so listeners don't read a half-updated state.
 */
#pragma once

#include <QPointF>
#include <QString>

#include "utils/change_notifier.h"

namespace fluzz {

// The pet-name tooltip of the open book.
class ToolTipNotifier : public ChangeNotifier {
 public:
  const QString& text() const { return _text; }
  bool visible() const { return _visible; }
  const QPointF& position() const { return _position; }

  void showToolTip(const QString& text, const QPointF& position) {
    _text = text;
    _visible = true;
    _position = position;
    notifyListeners();
  }
  // Notifies even if the tooltip was already hidden.
  void hideToolTip() {
    _text.clear();
    _visible = false;
    _position = QPointF(0, 0);
    notifyListeners();
  }

 private:
  QString _text;
  bool _visible = false;
  QPointF _position{0, 0};
};

}  // namespace fluzz
