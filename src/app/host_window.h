#pragma once

#include <QStackedLayout>
#include <QWidget>

namespace fluzz {

// The one top-level window, titled "fluzz" (the window-control plug-in finds it by that title).
// It has no minimise button; its content is the root view.
class HostWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "fluzz";

  explicit HostWindow(QWidget* parent = nullptr);

  void setContent(QWidget* content);
  QWidget* content() const { return _layout->currentWidget(); }

  // The start window's shape: not minimisable, `size` logical pixels, centred on the display
  // the window is on (its size is read back and the position computed from it).
  void setMinimizable(bool minimizable);
  void centerOnScreen();

 private:
  QStackedLayout* _layout;
};

}  // namespace fluzz
