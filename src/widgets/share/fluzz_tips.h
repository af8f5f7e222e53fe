#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class QLabel;

namespace fluzz {

// The tutorial's speech card: the avatar picture over a white 450 × 170 card (5 px dark grey
// border, corners of 20) holding the text at 25 px bold. It places itself in its parent by the
// position map ("top", "left", "right", "bottom"; absent keys are not set), following the
// parent's size.
class FluzzTips : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCardWidth = 450;
  static constexpr int kCardHeight = 170;

  FluzzTips(QMap<QString, double> position, QString avatar, QString text, QWidget* parent = nullptr);

  QString text() const;
  // Where the card goes in a parent of `parentSize` (its own size kept).
  QRect placement(QSize parentSize) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QMap<QString, double> _position;
  QString _avatar;
  QLabel* _text;
  int _avatarHeight = 0;
};

}  // namespace fluzz
