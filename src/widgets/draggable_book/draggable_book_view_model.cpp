/*
 * Holds the book's centre and its open flag, and tells listeners after each change so that the
 * view can lay itself out. toggleIsOpen() flips the flag first and then starts the animation,
 * while close() only starts it and leaves the flag to onAnimationStatus(). Toggling and dragging
 * clamp the centre to the given area; a screen change recentres it.
 */
#include "widgets/draggable_book/draggable_book_view_model.h"

#include <algorithm>

#include "notifier/game_config_notify.h"
#include "utils/log.h"
#include "widgets/draggable_book/book_animation.h"
#include "widgets/share/ui_sound.h"

namespace fluzz {

DraggableBookViewModel::DraggableBookViewModel(AppSettings& appSettings, CountDownNotify& countDownNotify,
                                               ScreenNotify& screenNotify, AllServices& services)
    : FluzzViewModel(services),
      _appSettings(appSettings),
      _screenNotify(screenNotify),
      _openBookViewModel(
          std::make_unique<OpenBookViewModel>(appSettings, countDownNotify, screenNotify, services)),
      _closeBookViewModel(std::make_unique<CloseBookViewModel>(services)) {
  _closeOnScreenChange = _screenNotify.addListener([this] { close(); });
  _centreOnScreenChange = _screenNotify.addListener([this] { updateOffsetToCenter(); });
}

DraggableBookViewModel::~DraggableBookViewModel() {
  _closeOnScreenChange.cancel();
  _centreOnScreenChange.cancel();
  // The connection's context is the animation, not this model, so Qt would not drop it when the
  // model goes and the handler would reach a dead object.
  if (_statusConnection) QObject::disconnect(_statusConnection);
}

void DraggableBookViewModel::setOffset(QPointF offset) {
  _offset = offset;
  notifyListeners();
}

QSizeF DraggableBookViewModel::bookSize() const {
  // Follows the flag rather than the animation, so right after a toggle the clamp already uses the
  // size of the face being moved to.
  if (_isOpen) return GameConfigNotify::instance().openBookSize();
  if (!_closedFace) return {0, 0};
  return _closedFace->size();
}

void DraggableBookViewModel::toggleIsOpen() {
  _isOpen = !_isOpen;
  // Told before the animation starts: on opening, the view leaves the closed face while the status
  // is still dismissed. On closing, it keeps the open face until dismissed arrives.
  notifyListeners();
  if (_isOpen) {
    playEffect(&AudioService::playOpenBookUI, services());
    if (_animation) _animation->forward();
  } else if (_animation) {
    _animation->reverse();
  }
  const QSizeF screen = _screenNotify.rect().size();
  if (screen == QSizeF(0, 0)) logNamed(QStringLiteral("DraggableBook"), QStringLiteral("error toggleIsOpen"));
  clampOffsetToSize(screen);
}

void DraggableBookViewModel::close() {
  // After a closing toggle the flag is already false, so a screen change does not restart the run.
  if (_isOpen && _animation) _animation->reverse();
}

void DraggableBookViewModel::updateOffsetToCenter() {
  setOffset(_screenNotify.rect().center());
}

void DraggableBookViewModel::clampOffsetToSize(QSizeF size) {
  const QSizeF half = halfBookSize();
  // min/max keep the bounds ordered when the book is larger than the screen.
  const double xLow = std::min(half.width(), size.width() - half.width());
  const double xHigh = std::max(half.width(), size.width() - half.width());
  const double yLow = std::min(half.height(), size.height() - half.height());
  const double yHigh = std::max(half.height(), size.height() - half.height());
  // For a book 400 wide on a screen of 1000 the centre stays within 200 to 800, so 50 becomes 200.
  // A book 1200 wide gets the bounds 400 and 600; std::clamp needs them in that order.
  setOffset({std::clamp(_offset.x(), xLow, xHigh), std::clamp(_offset.y(), yLow, yHigh)});
}

void DraggableBookViewModel::dragBy(QPointF delta, QSizeF windowSize) {
  setOffset(_offset + delta);
  // Movement past an edge is dropped, not stored: held at 800, the book moves to 790 as soon as
  // the pointer goes back by 10.
  clampOffsetToSize(windowSize);
}

void DraggableBookViewModel::setAnimationController(BookAnimation* animation) {
  // Disconnecting first keeps a replaced animation from still calling in; passing null just
  // detaches.
  if (_statusConnection) QObject::disconnect(_statusConnection);
  _animation = animation;
  if (animation)
    _statusConnection = QObject::connect(animation, &BookAnimation::statusChanged, animation,
                                         [this](BookAnimation::Status) { onAnimationStatus(); });
}

void DraggableBookViewModel::onAnimationStatus() {
  if (!_animation) return;
  // Only the two resting states matter here. The pets' state is refreshed once the book is fully
  // open, and dismissed is where a close() finally clears the flag.
  if (_animation->status() == BookAnimation::Status::completed) {
    _isOpen = true;
    _openBookViewModel->fluzzPageViewModel().updateAllFluzzState();
    notifyListeners();
  } else if (_animation->status() == BookAnimation::Status::dismissed) {
    _isOpen = false;
    notifyListeners();
  }
}

}  // namespace fluzz
