/*
 * Paints the closed book, stacks a marker above it while a draw is available, and turns a left
 * click on the picture into the toggle callback. The model and the settings both trigger
 * refresh(), which works out the marker, the size and the hint again from their current state. The
 * pointing hand is a child of the window, not of this widget, so its position, visibility and
 * deletion have to be handled here explicitly.
 */
#include "widgets/close_book/close_book_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "utils/log.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/image_sequence_animation.h"
#include "widgets/share/skeleton_view.h"

namespace fluzz {

namespace {
const QString kBook = QStringLiteral("assets/images/btn_menu.png");
constexpr QPoint kHintOffset{60, 40};
}  // namespace

CloseBookView::CloseBookView(CloseBookViewModel& model, AppSettings& appSettings,
                             std::function<void()> toggle, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _appSettings(appSettings),
      _toggle(std::move(toggle)),
      _marker(new BigGachaAnimation(this)),
      _hint(nullptr) {
  setAttribute(Qt::WA_TranslucentBackground);
  _marker->setAttribute(Qt::WA_TransparentForMouseEvents);
  _modelSubscription = _model.addListener([this] { refresh(); });
  _settingsSubscription = _appSettings.addListener([this] { refresh(); });
  refresh();
}

bool CloseBookView::showsMarker() const {
  return _model.showGachaAnimation();
}

bool CloseBookView::showsHint() const {
  const int step = _appSettings.tutorialStep();
  return !_appSettings.completedTutorial() && (step == 2 || step == 8);
}

// Painting and hit testing share this rectangle. With the marker shown the picture starts at y =
// 83, so a click on the marker is not a tap on the book.
QRect CloseBookView::bookRect() const {
  const QSize book = CloseBookViewModel::bookSize().toSize();
  return QRect(QPoint(0, showsMarker() ? kMarkerHeight : 0), book);
}

void CloseBookView::refresh() {
  const QSize book = CloseBookViewModel::bookSize().toSize();
  const bool marker = showsMarker();
  _marker->setVisible(marker);
  _marker->setGeometry(0, 0, book.width(), kMarkerHeight);
  // The height changes with the marker, and the resulting resize event is what makes DraggableBook
  // centre the book again.
  setFixedSize(book.width(), book.height() + (marker ? kMarkerHeight : 0));
  if (showsHint() && !_hint) {
    // The hand sits beyond the book's lower right corner, outside this widget, so the window
    // holds it.
    _hint = new Mouse(window());
    _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
  } else if (!showsHint() && _hint) {
    delete _hint;
    _hint = nullptr;
  }
  updateHintPosition();
  update();
}

void CloseBookView::updateHintPosition() {
  if (!_hint) return;
  // mapTo() needs an ancestor, and this widget may have come under another window since the hand
  // was made. Changing the parent also hides the hand, so visibility is set again afterwards.
  if (_hint->parentWidget() != window()) _hint->setParent(window());
  // bottomRight() is the last pixel inside the rectangle, hence the extra 1: a book 100 wide at x
  // = 0 gives 99 + 1 + 60 = 160.
  _hint->move(mapTo(window(), bookRect().bottomRight() + QPoint(1, 1) + kHintOffset));
  _hint->setVisible(isVisible());
  _hint->raise();
}

void CloseBookView::showEvent(QShowEvent*) {
  updateHintPosition();
}

void CloseBookView::hideEvent(QHideEvent*) {
  if (_hint) _hint->hide();
}

CloseBookView::~CloseBookView() {
  // The window may have deleted the hand already; the QPointer is then null and this does nothing.
  delete _hint;
}

void CloseBookView::onTap() {
  const int step = _appSettings.tutorialStep();
  // Step 2 becomes 3 and 8 becomes 9, and neither new value satisfies showsHint().
  if (!_appSettings.completedTutorial() && (step == 2 || step == 8)) _appSettings.setTutorialStep(step + 1);
  if (_toggle) _toggle();
}

void CloseBookView::paintEvent(QPaintEvent*) {
  if (!_firstFrameLogged) {
    // The home screen's first frame, for start-up timings.
    _firstFrameLogged = true;
    logConsole(QStringLiteral("CloseBookView first frame"));
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(bookRect(), cachedPixmap(kBook));
}

void CloseBookView::mousePressEvent(QMouseEvent* event) {
  _pressed = event->button() == Qt::LeftButton && bookRect().contains(event->position().toPoint());
  event->accept();
}

void CloseBookView::mouseReleaseEvent(QMouseEvent* event) {
  // Press and release must both land on the picture. DraggableBook relies on this: when a drag
  // starts it sends a release at a far negative position, which fails the test, so dragging does
  // not toggle the book.
  const bool tap =
      _pressed && event->button() == Qt::LeftButton && bookRect().contains(event->position().toPoint());
  _pressed = false;
  event->accept();
  if (tap) onTap();
}

}  // namespace fluzz
