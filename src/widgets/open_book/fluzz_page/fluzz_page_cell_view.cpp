/*
 * Shows one pet cell of a collection page and passes taps, recycling and hovering on to its view
 * model. The box picture and the pet preview can live in layers of the page instead of in the
 * cell, so placeLayers() has to position them and the destructor has to delete them. Changes in
 * the model arrive through a listener that runs refresh(), which creates the preview when needed,
 * sets what is visible and repaints. Hovering asks for the pet's name asynchronously, and a
 * generation counter discards answers that come too late.
 */
#include "widgets/open_book/fluzz_page/fluzz_page_cell_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "notifier/tool_tip_notifier.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "widgets/fluzz_widget_view/fluzz_widget_view.h"
#include "widgets/share/image_button.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/ui_sound.h"

namespace fluzz {

namespace {
const QString kBox = QStringLiteral("assets/images/box_collection_bot_01.png");
const QString kPlayedBox = QStringLiteral("assets/images/box_collection_bot_02.png");
const QString kQuestion = QStringLiteral("assets/images/icon_question_cof.png");
const QString kLock = QStringLiteral("assets/images/icon_lock_gy.png");
const QString kOnScreen = QStringLiteral("assets/images/icon_screen_gn.png");
const QString kRecycle = QStringLiteral("assets/images/btn_recycle_ye.png");

void drawAt(QPainter& p, QPointF at, const QString& asset) {
  const QPixmap pixmap = cachedPixmap(asset);
  if (!pixmap.isNull()) p.drawPixmap(at, pixmap);
}
}  // namespace

// The cell's box picture, at its own size, centred on the cell.
class FluzzPageCellView::Background : public QWidget {
 public:
  // The parent may be a layer of the page, so the owner is passed separately; the owner deletes
  // this widget before it goes itself.
  Background(FluzzPageCellView& owner, QWidget* parent) : QWidget(parent), _owner(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QPixmap pixmap = cachedPixmap(_owner.backgroundImage());
    if (pixmap.isNull()) return;
    QPainter p(this);
    p.drawPixmap(QPointF((width() - pixmap.width()) / 2.0, (height() - pixmap.height()) / 2.0), pixmap);
  }

 private:
  FluzzPageCellView& _owner;
};

// The transparent square in the middle of the cell: a press released inside it is a tap.
class FluzzPageCellView::TapArea : public QWidget {
 public:
  explicit TapArea(FluzzPageCellView& owner) : QWidget(&owner), _owner(owner) {
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  // Accepting the press keeps it from travelling on to the cell and its parents.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _owner.tap();
  }

 private:
  FluzzPageCellView& _owner;
};

FluzzPageCellView::FluzzPageCellView(FluzzPageCellViewModel& cell, QWidget* parent,
                                     FluzzPageCellLayers layers)
    : QWidget(parent),
      _cell(cell),
      _layers(layers),
      _background(new Background(*this, layers.background ? layers.background : this)),
      _recycle(new ImageButton(
          kRecycle, kRecycle, [this] { recycleTapped(); }, {}, false, this)),
      _tapArea(new TapArea(*this)) {
  setAttribute(Qt::WA_NoSystemBackground);
  // Drawn by this widget when it is its own layer: the box must be under everything.
  if (!layers.background) _background->lower();
  // A child added to a parent that is already visible stays hidden until it is shown.
  _background->show();
  _recycle->resize(_recycle->sizeHint());
  _subscription = _cell.addListener([this] { refresh(); });
  placeLayers();
  refresh();
}

FluzzPageCellView::~FluzzPageCellView() {
  // The layer widgets live in the page's layers: they go with this cell.
  if (_layers.background) delete _background.data();
  if (_layers.preview) delete _preview.data();
  // A cell destroyed under the pointer has to take its tooltip down itself. The _hovered test
  // keeps it from hiding the tooltip of another cell.
  if (_hovered && _toolTip) _toolTip->hideToolTip();
}

// The tooltip's corner is given in the coordinates of `origin`, which must be an ancestor of the
// cell because mapTo() requires it. With null, the window is used.
void FluzzPageCellView::setNameToolTip(ToolTipNotifier* notifier, QWidget* origin) {
  _toolTip = notifier;
  _toolTipOrigin = origin;
}

QString FluzzPageCellView::backgroundImage() const {
  return _cell.state() == CollectState::played ? kPlayedBox : kBox;
}

// States without a mark give an empty name, and paintEvent() then draws none.
QString FluzzPageCellView::markImage() const {
  switch (_cell.state()) {
    case CollectState::lock:
      return kLock;
    case CollectState::played:
      return kOnScreen;
    default:
      return {};
  }
}

void FluzzPageCellView::refresh() {
  const CollectState state = _cell.state();
  // A locked pet is still previewed, under its lock mark; only unknown and none hide the preview.
  const bool previewShown = state != CollectState::unknown && state != CollectState::none;
  // Made when first shown: a question mark never loads the pet's skeletons.
  if (previewShown && !_preview && _cell.fluzzWidget()) {
    _preview = new FluzzWidgetView(*_cell.fluzzWidget(), _layers.preview ? _layers.preview : this);
    // A new child goes on top by default, which would cover the recycle button.
    if (!_layers.preview) _preview->stackUnder(_recycle);
    placeLayers();
  }
  if (_preview) _preview->setVisible(previewShown);
  _recycle->setVisible(state == CollectState::played);
  // The box chooses its picture while painting, so a repaint is enough after a state change. It
  // may sit in another layer, where the cell's own update() does not reach it.
  _background->update();
  update();
}

void FluzzPageCellView::placeLayers() {
  // A layer is positioned in its own coordinates; it shares the window with this cell.
  auto place = [this](QWidget* w, QWidget* layer, QRect local) {
    if (!w) return;
    // The cell's origin goes to window coordinates and from there into the layer. With the cell at
    // (300, 120) in the window and the layer at (100, 20), the rectangle moves by (200, 100).
    if (layer) local.translate(layer->mapFrom(window(), mapTo(window(), QPoint(0, 0))));
    w->setGeometry(local);
  };
  place(_background, _layers.background, QRect(QPoint(0, 0), size()));
  if (_preview) {
    // The preview's box hangs from the cell's bottom centre.
    const int side = FluzzWidgetView::kBoxSide;
    // A box larger than the cell gets negative offsets, so it overhangs left and right equally and
    // rises above the top edge.
    place(_preview, _layers.preview, QRect((width() - side) / 2, height() - side, side, side));
  }
  _recycle->move(width() - _recycle->width(), height() - _recycle->height());
  _tapArea->setGeometry((width() - kTapSide) / 2, (height() - kTapSide) / 2, kTapSide, kTapSide);
  // On top of the cell's own children, the tap area takes the press wherever it overlaps the
  // recycle button.
  _tapArea->raise();
}

// Widgets in a page layer do not follow the cell as its children would.
void FluzzPageCellView::moveEvent(QMoveEvent*) {
  placeLayers();
}

void FluzzPageCellView::resizeEvent(QResizeEvent*) {
  placeLayers();
}

void FluzzPageCellView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (showsQuestionMark()) drawAt(p, kQuestionAt, kQuestion);
  const QString mark = markImage();
  if (!mark.isEmpty()) drawAt(p, kMarkAt, mark);
}

// The interval counts from the last accepted tap, and a refused tap does not extend it, so steady
// tapping still gets through once per interval. The first tap has no predecessor and passes.
void FluzzPageCellView::tap() {
  const qint64 now = Clock::instance().nowMs();
  if (_lastTapMs && now - *_lastTapMs < kTapIntervalMs) return;
  _lastTapMs = now;
  _cell.addFluzz();
}

// The sound and the recycling both wait for the delay, and neither happens if the cell is
// destroyed in the meantime.
void FluzzPageCellView::recycleTapped() {
  QPointer<FluzzPageCellView> self(this);
  QTimer::singleShot(kRecycleWaitMs, this, [self] {
    if (!self) return;
    playEffect(&AudioService::playRecycleUI, self->_cell.services());
    self->_cell.recycleAllFluzz();
  });
}

// The name comes from the language service; the cell may be gone, or the pointer may have
// left, by the time it arrives.
QCoro::Task<> FluzzPageCellView::showName(QPointer<FluzzPageCellView> self, int generation, QPointF corner) {
  // `self` needs no check yet: enterEvent() passes a live cell, and the task runs at once up to
  // its first wait.
  auto naming = self->_cell.langName();
  const std::optional<QString> name = co_await std::move(naming);
  // _hovered alone is not enough. If entering makes the generation 1, leaving 2 and entering again
  // 3, the first answer still carries 1 and is dropped although the pointer is back.
  if (!self || !self->_hovered || self->_hoverGeneration != generation || !name || !self->_toolTip) co_return;
  self->_toolTip->showToolTip(*name, corner);
}

void FluzzPageCellView::enterEvent(QEnterEvent*) {
  _hovered = true;
  const int generation = ++_hoverGeneration;
  // The hover is recorded before this return, so that leaving and destruction see the right state
  // even when no name is asked for.
  if (!_toolTip || _cell.state() == CollectState::none) return;
  QWidget* origin = _toolTipOrigin ? _toolTipOrigin.data() : window();
  const QPointF corner = mapTo(origin, QPoint(0, 0));
  fireAndForget(showName(this, generation, corner));
}

void FluzzPageCellView::leaveEvent(QEvent*) {
  _hovered = false;
  // Makes a name request that is still waiting out of date.
  ++_hoverGeneration;
  if (_toolTip) _toolTip->hideToolTip();
}

}  // namespace fluzz
