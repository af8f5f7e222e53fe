/*
 * Stacks the current spread in three layers and keeps it in step with the page and book models. A
 * change in either model reaches refresh(), which remakes only a half whose cell models differ and
 * then updates the arrows, page number, recycle button and tutorial hand. A rebuilt roster goes
 * through rebuildCells() first, since the old cell views refer to models that are gone. The hand
 * can be a child of the book instead of this view, so showing, hiding and destruction each deal
 * with it explicitly.
 */
#include "widgets/open_book/fluzz_page/fluzz_page_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "notifier/root_objects.h"
#include "notifier/tool_tip_notifier.h"
#include "service/fluzz_name_service.h"
#include "service/language_service.h"
#include "utils/async.h"
#include "widgets/open_book/gacha_count_down_view/gacha_count_down_view.h"
#include "widgets/open_book/open_book_view_model.h"
#include "widgets/share/image_button.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/skeleton_view.h"

namespace fluzz {

namespace {
const QString kPagePicture = QStringLiteral("assets/images/ui_pop_collection_02.png");
const QString kEmptyBox = QStringLiteral("assets/images/box_collection_bot_01.png");
const QString kArrow = QStringLiteral("assets/images/btn_arrow_ye.png");
const QString kArrowDisabled = QStringLiteral("assets/images/btn_arrow_gy.png");
const QString kRubbishIdle = QStringLiteral("assets/images/btn_rubbish_n.png");
const QString kRubbish = QStringLiteral("assets/images/btn_rubbish_d.png");
// The tooltip after recycling everything names this pet, whichever pets were on the desktop.
const QString kTutorialNamePet = QStringLiteral("fluzz_002");

constexpr int kPageNumberLeft = 270;
constexpr int kPageNumberBottom = 48;
constexpr int kPageNumberBox = 36;
// Distances from the page's right and bottom edges to the same edges of the picture, not to its
// top left corner.
constexpr int kRecycleRight = 316;
constexpr int kRecycleBottom = 16;
constexpr int kHintOffset = 60;  // the hand's box ends this far right of and below the button
constexpr int kRecycleHintStep = 9;

// A widget that only takes space in the stack of layers.
QWidget* makeLayer(QWidget* parent, bool takesPointer) {
  auto* layer = new QWidget(parent);
  layer->setAttribute(Qt::WA_NoSystemBackground);
  layer->setAttribute(Qt::WA_TranslucentBackground);
  // The attribute also covers a widget's children, so the cell layer must go without it or its
  // cells would get no clicks.
  if (!takesPointer) layer->setAttribute(Qt::WA_TransparentForMouseEvents);
  layer->setGeometry(QRect(QPoint(0, 0), FluzzPageView::kSize));
  return layer;
}

// A picture at its own size that does nothing.
class Picture : public QWidget {
 public:
  Picture(QString asset, QWidget* parent) : QWidget(parent), _asset(std::move(asset)) {
    const QPixmap pixmap = cachedPixmap(_asset);
    // The fallback size keeps a missing picture from giving an empty rectangle, which the recycle
    // button would then inherit.
    resize(pixmap.isNull() ? QSize(64, 64) : pixmap.size());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, cachedPixmap(_asset));
  }

 private:
  QString _asset;
};
}  // namespace

// Siblings made later are stacked higher, so the order of these members is the drawing order:
// boxes, previews, cell controls, then the page's own controls.
FluzzPageView::FluzzPageView(FluzzPageViewModel& page, OpenBookViewModel& book, QWidget* parent)
    : QWidget(parent),
      _page(page),
      _book(book),
      _backgroundLayer(makeLayer(this, false)),
      _previewLayer(makeLayer(this, false)),
      _cellLayer(makeLayer(this, true)),
      _countDownHost(new QWidget(this)),
      _countDown(new GachaCountDownView(book.gachaCountDownViewModel(), _countDownHost)),
      _previous(new ImageButton(
          kArrow, kArrow, [this] { _page.previousPage(); }, kArrowDisabled, false, this)),
      _next(new ImageButton(
          kArrow, kArrow, [this] { _page.nextPage(); }, kArrowDisabled, false, this)),
      _pageNumber(new QLabel(this)),
      _recycleIdle(new Picture(kRubbishIdle, this)),
      _recycleAll(new ImageButton(
          kRubbish, kRubbishIdle, [this] { recycleAll(); }, {}, false, this)) {
  setFixedSize(kSize);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);

  // The host carries the book's condition for showing the countdown, while the badge inside sets
  // its own visibility; with one widget for both, each would overwrite the other's choice.
  _countDownHost->setAttribute(Qt::WA_TransparentForMouseEvents);
  _countDownHost->setGeometry(QRect(kCountDownAt, GachaCountDownView::kSize));

  // Measured up from the bottom edge: 520 - 90 - 72 puts the arrows' top at 358.
  const int buttonTop = kSize.height() - kPageButtonBottom - kPageButtonSide;
  _previous->setGeometry(0, buttonTop, kPageButtonSide, kPageButtonSide);
  _previous->setMirrored(true);
  _previous->setPressedScale(kPressedArrowScale);
  _next->setGeometry(kSize.width() - kPageButtonSide, buttonTop, kPageButtonSide, kPageButtonSide);
  _next->setPressedScale(kPressedArrowScale);

  // " / " between two 36-wide boxes: the current page right-aligned, the total left-aligned.
  _pageNumber->setTextFormat(Qt::RichText);
  _pageNumber->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font = _pageNumber->font();
  font.setPixelSize(24);
  font.setBold(true);
  _pageNumber->setFont(font);
  _pageNumber->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

  const QSize rubbish = _recycleIdle->size();
  const QPoint rubbishAt(kSize.width() - kRecycleRight - rubbish.width(),
                         kSize.height() - kRecycleBottom - rubbish.height());
  _recycleIdle->move(rubbishAt);
  // Exactly over the idle picture, so switching between the two does not move the bin.
  _recycleAll->setGeometry(QRect(rubbishAt, rubbish));

  // Taken before the first cells are made below, since each cell is given the tooltip as it is
  // created.
  if (RootObjects* root = RootObjects::current()) _toolTip = root->toolTip.get();

  _subscriptions.add(_page.cellsRebuilt().addListener([this] { rebuildCells(); }));
  _subscriptions.add(_page.addListener([this] { refresh(); }));
  _subscriptions.add(_book.addListener([this] { refresh(); }));
  rebuildCells();
}

// The hand may belong to the book, in which case it would outlive this view if it were not deleted
// here.
FluzzPageView::~FluzzPageView() {
  delete _recycleHint.data();
  // The cells first: each takes its box and preview out of the layers.
  for (auto& half : _halves) {
    for (FluzzPageCellView* cell : half.cells) delete cell;
    half.cells.clear();
  }
}

void FluzzPageView::setNameToolTip(ToolTipNotifier* notifier, QWidget* origin) {
  _toolTip = notifier;
  _toolTipOrigin = origin;
  for (auto& half : _halves)
    for (FluzzPageCellView* cell : half.cells) cell->setNameToolTip(toolTip(), toolTipOrigin());
}

ToolTipNotifier* FluzzPageView::toolTip() const {
  return _toolTip;
}

// Falls back from the given widget to the parent, then to this view, so cells get an origin even
// when the page stands alone.
QWidget* FluzzPageView::toolTipOrigin() const {
  if (_toolTipOrigin) return _toolTipOrigin;
  return parentWidget() ? parentWidget() : const_cast<FluzzPageView*>(this);
}

QWidget* FluzzPageView::recycleAllButton() const {
  return _page.allFluzzCountIsZero() ? _recycleIdle : static_cast<QWidget*>(_recycleAll);
}

QWidget* FluzzPageView::recycleAllHint() const {
  return _recycleHint.data();
}

// The side stays fractional, (320 - 24) / 3 = 98.67, and rounding comes last, so errors do not add
// up across the grid. Slot 4 on the right is column 1, row 1: the grid starts at x = 820 - 50 -
// 320 = 450, giving 560.67 and 172.67, rounded to 561 and 173.
QRect FluzzPageView::slotRect(int half, int slot) {
  const double side = (kGridSide - kGridGap * (kColumns - 1)) / double(kColumns);
  const QPoint grid =
      half == 0 ? kLeftGrid : QPoint(kSize.width() - kRightGridRight - kGridSide, kLeftGrid.y());
  const int column = slot % kColumns;
  const int row = slot / kColumns;
  const QPointF topLeft(grid.x() + column * (side + kGridGap), grid.y() + row * (side + kGridGap));
  return QRectF(topLeft, QSizeF(side, side)).toRect();
}

void FluzzPageView::rebuildCells() {
  for (auto& half : _halves) {
    for (FluzzPageCellView* cell : half.cells) delete cell;
    half.cells.clear();
    // Forgetting the old pointers forces refresh() to remake both halves. A new model may be
    // allocated at a freed one's address, and comparing addresses alone would then take it for the
    // old one.
    half.shown.clear();
  }
  refresh();
}

void FluzzPageView::refresh() {
  // The cells of the current spread, keyed by slot: a half whose cells changed is made again.
  const std::array<std::span<const std::unique_ptr<FluzzPageCellViewModel>>, 2> lists{_page.leftCellList(),
                                                                                      _page.rightCellList()};
  for (int h = 0; h < 2; ++h) {
    std::vector<const FluzzPageCellViewModel*> shown;
    for (const auto& cell : lists[h]) shown.push_back(cell.get());
    Half& half = _halves[h];
    // The same models in the same slots keep their widgets, so a change of count or tutorial step
    // does not rebuild the grid or interrupt hovering.
    if (shown == half.shown) continue;
    for (FluzzPageCellView* cell : half.cells) delete cell;
    half.cells.clear();
    half.shown = shown;
    for (size_t slot = 0; slot < lists[h].size(); ++slot) {
      auto* view = new FluzzPageCellView(*lists[h][slot], _cellLayer, {_backgroundLayer, _previewLayer});
      view->setGeometry(slotRect(h, static_cast<int>(slot)));
      view->setNameToolTip(toolTip(), toolTipOrigin());
      // A child added to a parent that is already visible stays hidden until it is shown
      // explicitly.
      view->show();
      half.cells.push_back(view);
    }
  }

  _countDownHost->setVisible(_book.showCountDownView());
  _previous->setDisabled(_page.currentPage() < 2);
  _next->setDisabled(!_page.canGoNext());

  const bool completed = _page.appSettings().completedTutorial();
  _pageNumber->setVisible(completed);
  // Fixed 36-pixel columns on both sides keep the slash in place when a number gains a digit.
  if (completed) {
    _pageNumber->setText(QStringLiteral("<table cellspacing=0 cellpadding=0><tr>"
                                        "<td width=%1 align=right>%2</td><td>&nbsp;/&nbsp;</td>"
                                        "<td width=%1 align=left>%3</td></tr></table>")
                             .arg(kPageNumberBox)
                             .arg(_page.currentPage())
                             .arg(_page.totalPage()));
    // The label's height is needed to place its bottom edge 48 pixels above the page's, so it must
    // be sized before it is moved.
    _pageNumber->adjustSize();
    _pageNumber->move(kPageNumberLeft, kSize.height() - kPageNumberBottom - _pageNumber->height());
  }

  const bool idle = _page.allFluzzCountIsZero();
  _recycleIdle->setVisible(idle);
  _recycleAll->setVisible(!idle);
  placeHint();
  update();
}

// A refresh while the page is hidden removes the hand, so it has to be considered again once the
// page is visible.
void FluzzPageView::showEvent(QShowEvent*) {
  placeHint();
}

// A hand parented to the book would stay on screen after this page is hidden.
void FluzzPageView::hideEvent(QHideEvent*) {
  delete _recycleHint.data();
}

// Safe to call repeatedly: it creates the hand when first wanted, moves the existing one
// afterwards, and deletes it as soon as a condition fails.
void FluzzPageView::placeHint() {
  const bool wanted = isVisible() && !_page.allFluzzCountIsZero() &&
                      !_page.appSettings().completedTutorial() &&
                      _page.appSettings().tutorialStep() == kRecycleHintStep;
  if (!wanted) {
    delete _recycleHint.data();
    return;
  }
  // The hand overhangs the page: it lives in the book when there is one.
  QWidget* host = parentWidget() ? parentWidget() : this;
  if (!_recycleHint) _recycleHint = new Mouse(host);
  // QRect's bottomRight() lies one pixel inside the true corner. A 64 × 64 button at (440, 440)
  // reports (503, 503), so the corner becomes (504, 504) and the hand's box ends at (564, 564).
  const QPoint corner = _recycleAll->geometry().bottomRight() + QPoint(1, 1);
  const QPoint handEnd = corner + QPoint(kHintOffset, kHintOffset);
  const QPoint inHost = host == this ? handEnd : mapTo(host, handEnd);
  _recycleHint->move(inHost - QPoint(_recycleHint->width(), _recycleHint->height()));
  // The hand is raised over its siblings, so clicks must pass through it to the button it points
  // at.
  _recycleHint->setAttribute(Qt::WA_TransparentForMouseEvents);
  _recycleHint->show();
  _recycleHint->raise();
}

void FluzzPageView::recycleAll() {
  _page.removeAllFluzz();
  AppSettings& settings = _page.appSettings();
  if (settings.completedTutorial()) return;
  // Leaving step 9 also ends the condition for the hand, which the next placeHint() then removes.
  settings.setTutorialStep(10);
  tutorialNameTooltip();
}

void FluzzPageView::tutorialNameTooltip() {
  // The lambda captures nothing, because it is destroyed when this method returns while the
  // coroutine may still be waiting. What the coroutine needs is passed as parameters, which are
  // kept in its frame.
  auto show = [](QPointer<FluzzPageView> self, AllServices* services) -> QCoro::Task<> {
    auto language = services->language.get().getCurrentLanguage();
    const QString lang = co_await std::move(language);
    // The view may be destroyed during either wait, so the guarded pointer is tested after each
    // one before any member is used.
    if (!self) co_return;
    const auto name = services->fluzzName.get().getNameByCollectId(kTutorialNamePet);
    if (name && self->toolTip()) {
      self->toolTip()->showToolTip(lang == QStringLiteral("en") ? name->en : name->zhTw, kTutorialNameAt);
    }
    co_await delayMs(kTutorialNameMs);
    // The step advances to 11 only if the page is still showing after the three seconds. A missing
    // name or tooltip does not hold it back.
    if (!self || !self->isVisible()) co_return;
    self->_page.appSettings().setTutorialStep(11);
    if (self->toolTip()) self->toolTip()->hideToolTip();
  };
  fireAndForget(show(this, &_page.services()));
}

// Painted beneath all child widgets, so the layers and controls cover this picture.
void FluzzPageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPixmap picture = cachedPixmap(kPagePicture);
  if (!picture.isNull()) p.drawPixmap(0, 0, picture);
  // Slots past the end of a half show an empty box.
  const QPixmap empty = cachedPixmap(kEmptyBox);
  if (empty.isNull()) return;
  for (int h = 0; h < 2; ++h) {
    // With ten tutorial cells the left half is full and the right half has one, so slots 1 to 8 on
    // the right are painted here. Filler cells have views of their own and are not counted as
    // missing.
    for (int slot = static_cast<int>(_halves[h].cells.size()); slot < 9; ++slot) {
      p.drawPixmap(QPointF(slotRect(h, slot).topLeft()) + kEmptyShift, empty);
    }
  }
}

}  // namespace fluzz
