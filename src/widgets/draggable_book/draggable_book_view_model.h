#pragma once

// The book on the desktop: where its centre is, whether it is open, and its two faces' models.
// It keeps the whole book on the screen, closes and recentres on a screen change, and drives
// the open/close animation that its view owns.

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <memory>

#include "notifier/count_down_notify.h"
#include "notifier/screen_notify.h"
#include "service/app_settings.h"
#include "utils/fluzz_view_model.h"
#include "widgets/close_book/close_book_view_model.h"
#include "widgets/draggable_book/book_animation.h"
#include "widgets/open_book/open_book_view_model.h"

namespace fluzz {

class DraggableBookViewModel : public FluzzViewModel {
 public:
  DraggableBookViewModel(AppSettings& appSettings, CountDownNotify& countDownNotify,
                         ScreenNotify& screenNotify, AllServices& services = AllServices::instance());
  ~DraggableBookViewModel() override;

  ScreenNotify& screenNotify() const { return _screenNotify; }
  AppSettings& appSettings() const { return _appSettings; }
  OpenBookViewModel& openBookViewModel() const { return *_openBookViewModel; }
  CloseBookViewModel& closeBookViewModel() const { return *_closeBookViewModel; }

  bool isOpen() const { return _isOpen; }
  QPointF offset() const { return _offset; }
  void setOffset(QPointF offset);

  // The closed face's laid-out size is read from this widget (0 × 0 until it exists).
  void setCloseBookWidget(QWidget* closedFace) { _closedFace = closedFace; }
  QSizeF bookSize() const;
  QSizeF halfBookSize() const { return bookSize() / 2; }

  // Opens or closes (with the open-book sound on opening), then keeps the book on the screen.
  void toggleIsOpen();
  // Runs the closing animation when open; `isOpen` follows when it has finished.
  void close();
  void updateOffsetToCenter();
  // Keeps the whole book inside `size`, though the offset is its centre.
  void clampOffsetToSize(QSizeF size);
  // A drag on the book: moves it by `delta` and keeps it inside `windowSize`.
  void dragBy(QPointF delta, QSizeF windowSize);

  // The view's animation; null while no view is attached.
  BookAnimation* animationController() const { return _animation; }
  void setAnimationController(BookAnimation* animation);

 private:
  void onAnimationStatus();

  AppSettings& _appSettings;
  ScreenNotify& _screenNotify;
  QPointF _offset{0, 0};
  bool _isOpen = false;
  std::unique_ptr<OpenBookViewModel> _openBookViewModel;
  std::unique_ptr<CloseBookViewModel> _closeBookViewModel;
  QPointer<QWidget> _closedFace;
  QPointer<BookAnimation> _animation;
  QMetaObject::Connection _statusConnection;
  Subscription _closeOnScreenChange;
  Subscription _centreOnScreenChange;
};

}  // namespace fluzz
