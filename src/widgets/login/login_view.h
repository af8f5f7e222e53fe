#pragma once

#include <QWidget>

namespace fluzz {

// The sign-in screen's place in the journey. For now it only says what it is: the form, the
// token check and the forgotten-key dialog come with the sign-in screen itself.
class LoginView : public QWidget {
  Q_OBJECT
 public:
  explicit LoginView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace fluzz
