#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "widgets/share/image_painting.h"

namespace fluzz {

// A picture that acts on a tap (press and release inside it) with a hand pointer: the arrows,
// check boxes and round buttons of the settings page and the instructions. Drawn stretched over
// its box, optionally mirrored or through a colour filter. Without an action it is inert and
// shows the ordinary pointer.
class PictureButton : public QWidget {
  Q_OBJECT
 public:
  PictureButton(QString picture, QSize size, std::function<void()> onTap = {}, QWidget* parent = nullptr);

  const QString& picture() const { return _picture; }
  void setPicture(const QString& picture);
  void setMirrored(bool mirrored);
  bool isMirrored() const { return _mirrored; }
  void setFilter(std::optional<ColorFilter> filter);
  const std::optional<ColorFilter>& filter() const { return _filter; }
  void setOnTap(std::function<void()> onTap);
  bool isActive() const { return static_cast<bool>(_onTap); }
  // Runs a tap as the pointer would.
  void tap();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _picture;
  std::function<void()> _onTap;
  std::optional<ColorFilter> _filter;
  bool _mirrored = false;
  bool _pressed = false;
};

}  // namespace fluzz
