#pragma once

#include <QWidget>

namespace fluzz {

// The home screen's place in the journey after sign-in. For now it only says what it is: the
// desktop layer with the pets, the book and the draw comes with the home screen itself.
class HomeView : public QWidget {
  Q_OBJECT
 public:
  explicit HomeView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace fluzz
