#pragma once

#include <QWidget>

class QLabel;

namespace fluzz {

class ConfirmIcon;

// The first start's language choice: on white, a 350 × 410 dialog frame with the title
// "Language", a row of two radio buttons around the name of the selected language and a
// confirm button. Confirming stores the code ("en" or "zhTw") under "lang", tells the app
// settings and goes on to the sign-in.
class SelectLang : public QWidget {
  Q_OBJECT
 public:
  explicit SelectLang(QWidget* parent = nullptr);

  // 1 → "en", 2 → "zhTw"; any other value stores "en".
  static QString codeFor(int value);
  static QString nameFor(int value);

  int selected() const { return _selected; }
  void select(int value);
  void confirm();
  QString shownName() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  class Radio;
  QWidget* _frame;
  Radio* _first;
  Radio* _second;
  QLabel* _name;
  ConfirmIcon* _confirm;
  int _selected = 1;
  bool _confirmed = false;
};

}  // namespace fluzz
