#pragma once

// The routes of the host window: one screen at a time, replaced with a fade, and modal dialog
// routes shown over it as child overlays.
//
//   navigator->replace(new LoadingView);                       // fades from the old screen
//   auto result = co_await navigator->showDialog(box, {.dismissible = false});

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "utils/completer.h"

class QVariantAnimation;

namespace fluzz {

class FrameCollectorWrapper;

// How a dialog route is shown.
struct DialogOptions {
  // Painted over the screen behind the dialog; transparent paints nothing.
  QColor barrierColor = QColor(0, 0, 0, 0x8A);
  // A press on the barrier closes the dialog with an empty result.
  bool dismissible = true;
};

// The outcome of one dialog route, shared by the route and whoever waits for it.
class DialogOutcome {
 public:
  bool isClosed() const { return _closed.isCompleted(); }
  const QVariant& result() const { return _result; }
  void close(QVariant result) {
    if (isClosed()) return;
    _result = std::move(result);
    _closed.complete();
  }
  Completer& closed() { return _closed; }

 private:
  QVariant _result;
  Completer _closed;
};

// One modal dialog over the screen: the barrier fills the navigator, the dialog box (the
// content widget at its own size) sits in the middle. While shown, the box's rectangle is
// registered with the frame collector, so it takes the pointer on the see-through home screen.
class DialogRoute : public QWidget {
  Q_OBJECT
 public:
  DialogRoute(QWidget* content, DialogOptions options, QWidget* parent);
  ~DialogRoute() override;

  // Closes the route (once): it disappears, and whoever waits gets `result`.
  void close(QVariant result = {});
  QWidget* content() const { return _content; }
  const std::shared_ptr<DialogOutcome>& outcome() const { return _outcome; }
  // The dialog route a widget is part of, or nullptr.
  static DialogRoute* of(QWidget* widget);
  // Return, Enter and Escape run `action` while the route is shown: the route takes the keyboard
  // when it appears and hands it back to where it was when it closes. For dialogs whose one way
  // out is their confirm button.
  void setKeyAction(std::function<void()> action);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  void takeKeyboard();

  QWidget* _content;
  std::function<void()> _keyAction;
  QPointer<QWidget> _focusBefore;
  DialogOptions _options;
  std::shared_ptr<DialogOutcome> _outcome = std::make_shared<DialogOutcome>();
  std::unique_ptr<FrameCollectorWrapper> _frame;
};

class Navigator : public QWidget {
  Q_OBJECT
 public:
  // Length of the cross-fade when a screen replaces another.
  static constexpr int kFadeMs = 300;

  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;

  // The navigator a widget is shown in, or nullptr.
  static Navigator* of(QWidget* widget);

  // Makes `route` the screen (the navigator owns it). The old screen goes at once; a picture
  // of it is laid over the new one and fades out over `fadeMs` (0: no fade).
  void replace(QWidget* route, int fadeMs = kFadeMs);
  QWidget* current() const { return _current; }

  // Shows a dialog route (the navigator owns `content`) and answers it at once.
  DialogRoute* pushDialog(QWidget* content, DialogOptions options = {});
  // The same, completing with the dialog's result when it closes.
  QCoro::Task<QVariant> showDialog(QWidget* content, DialogOptions options = {});
  // Dialog routes shown now, bottom first.
  std::vector<DialogRoute*> dialogs() const;
  // Closes the topmost dialog route, if there is one.
  void pop(QVariant result = {});
  bool isFading() const { return _fade != nullptr; }

 signals:
  void routeReplaced(QWidget* route);

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  class FadeCover;
  void stackOverlays();

  QPointer<QWidget> _current;
  FadeCover* _fade = nullptr;
};

}  // namespace fluzz
