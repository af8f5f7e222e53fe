#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "widgets/share/image_painting.h"

namespace fluzz {

// A text button on a picture: the background stretched over the box (through the colour filter
// when there is one), rounded by 35, the label in white bold. Without a tap action it is inert.
class FormButton : public QWidget {
  Q_OBJECT
 public:
  FormButton(QString label, std::function<void()> onTap, std::optional<ColorFilter> filter, int width,
             int height, QString background, int fontSize, QWidget* parent = nullptr);

  void setOnTap(std::function<void()> onTap);
  void setColorFilter(std::optional<ColorFilter> filter);
  void setLabel(const QString& label);
  const QString& label() const { return _label; }
  bool isEnabledForTaps() const { return static_cast<bool>(_onTap); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _label;
  std::function<void()> _onTap;
  std::optional<ColorFilter> _filter;
  QString _background;
  int _fontSize;
};

}  // namespace fluzz
