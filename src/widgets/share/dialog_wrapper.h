#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace fluzz {

class CloseButton;

// What a dialog box is made of; defaults give the common 600 × 410 frame.
struct DialogWrapperDef {
  // Builds the content, laid over the background and centred in the box.
  std::function<QWidget*()> content;
  bool showCloseButton = false;
  int closeButtonTop = 0;
  std::function<void()> onClose;
  int width = 600;
  int height = 410;
  QString background = QStringLiteral("assets/images/ui_pop_tooltip_03.png");
  enum class Fit { fill, contain } fit = Fit::fill;
  // 0 shows the box at once; any value above 0 shows it 2 s after it was first built.
  int showDelayMs = 0;
};

// The framed dialog box that every dialog of the program uses. While a delayed box waits it
// draws nothing and takes no pointer; closing it before then simply means it never appears.
class DialogWrapper : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDelayedShowMs = 2000;

  explicit DialogWrapper(DialogWrapperDef def, QWidget* parent = nullptr);

  bool isShown() const { return _shown; }
  QWidget* content() const { return _content; }
  CloseButton* closeButton() const { return _close; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void setShown();
  void layoutChildren();

  DialogWrapperDef _def;
  bool _shown = false;
  QWidget* _content = nullptr;
  CloseButton* _close = nullptr;
  QTimer _delay;
};

}  // namespace fluzz
