/*
 * Lays the book out as stacked child widgets and keeps them in step with three sources: its view
 * model, the app settings and the tooltip notifier. A tap goes from a tab button to the model,
 * whose notification brings refresh(), and that rebuilds the page only if the tab differs from
 * _shownTab. The tutorial step in the app settings decides which taps are let through and which
 * hint is drawn. New children land above older ones, so each rebuild has to restore the stacking
 * order.
 */
#include "widgets/open_book/open_book_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

#include "utils/async.h"
#include "widgets/open_book/fluzz_name_tooltip.h"
#include "widgets/open_book/fluzz_page/fluzz_page_view.h"
#include "widgets/setting/setting_page_view.h"
#include "widgets/share/image_button.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/image_sequence_animation.h"
#include "widgets/share/skeleton_view.h"

namespace fluzz {

namespace {
const QString kBackground = QStringLiteral("assets/images/ui_pop_collection_01.png");
const QString kDecoration = QStringLiteral("assets/images/ui_pop_collection_03.png");
constexpr QPoint kDecorationPosition{180, 32};
constexpr QPoint kMarkerPosition{24, 0};
constexpr int kFluzzTabTop = 176;
constexpr int kSettingTabTop = 250;
constexpr int kTabButtonLeft = 16;
constexpr int kCloseTop = 20;
constexpr int kHintSize = 90;
constexpr int kTutorialStepDelayMs = 3000;

// A picture that lets the pointer through (the active tab, the decoration).
class Picture : public QWidget {
 public:
  Picture(QString image, QSize size, QWidget* parent) : QWidget(parent), _image(std::move(image)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), cachedPixmap(_image));
  }

 private:
  QString _image;
};
}  // namespace

BookTabButton::BookTabButton(QString image, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      _image(std::move(image)),
      _onTap(std::move(onTap)),
      _inkAnimation(new QVariantAnimation(this)) {
  resize(QSizeF(kSize).toSize());
  _inkAnimation->setDuration(kInkMs);
  _inkAnimation->setStartValue(0.0);
  _inkAnimation->setEndValue(1.0);
  connect(_inkAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _ink = v.toDouble();
    update();
  });
  connect(_inkAnimation, &QVariantAnimation::finished, this, [this] {
    _ink = 0;
    update();
  });
}

void BookTabButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawPixmap(rect(), cachedPixmap(_image));
  if (_ink > 0) {
    // A light ripple spreading from the touch point and fading as it grows.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, static_cast<int>(90 * (1 - _ink))));
    // The full diagonal is the final radius, so the ripple reaches the farthest corner wherever
    // the touch was. On a 92 × 59 button it is about 109; halfway, at _ink 0.5, the radius is
    // about 55 and the alpha 45.
    const double radius = std::hypot(width(), height()) * _ink;
    painter.setClipRect(rect());
    painter.drawEllipse(_inkCentre, radius, radius);
  }
}

void BookTabButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Pressing another button while the left one is held clears the flag, so the left release that
  // follows is no tap.
  _pressed = event->button() == Qt::LeftButton;
  if (_pressed) {
    _inkCentre = event->position();
    // Stopping first lets a running ripple begin again at the new touch point; start() does
    // nothing to an animation that is already running.
    _inkAnimation->stop();
    _inkAnimation->start();
  }
}

void BookTabButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool tap =
      _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  if (tap && _onTap) _onTap();
}

OpenBookView::OpenBookView(OpenBookViewModel& model, ToolTipNotifier& toolTip, std::function<void()> toggle,
                           QWidget* parent)
    : QWidget(parent),
      _model(model),
      _toolTip(toolTip),
      _toggle(std::move(toggle)),
      _shownTab(model.currentTab()) {
  setFixedSize(kSize);
  _closeButton = new ImageButton(QStringLiteral("assets/images/btn_close_ye.png"),
                                 QStringLiteral("assets/images/btn_close_rd.png"), [this] {
                                   if (_model.appSettings().completedTutorial() && _toggle) _toggle();
                                 });
  _closeButton->setParent(this);
  _closeButton->resize(_closeButton->sizeHint());
  _closeButton->move(width() - _closeButton->width(), kCloseTop);
  _fluzzTab = new BookTabButton(
      QStringLiteral("assets/images/tab_menu_01_n.png"), [this] { onTapFluzzTab(); }, this);
  _fluzzTab->move(kTabButtonLeft, kFluzzTabTop);
  _settingTab = new BookTabButton(
      QStringLiteral("assets/images/tab_menu_04_n.png"), [this] { onTapSettingTab(); }, this);
  _settingTab->move(kTabButtonLeft, kSettingTabTop);
  _tooltip = new FluzzNameTooltip(this);
  _tooltip->hide();
  _marker = new BigGachaAnimation(this);
  _marker->setAttribute(Qt::WA_TransparentForMouseEvents);
  _marker->resize(120, 90);
  _marker->move(kMarkerPosition);
  // The decoration takes its size from its picture in device-independent pixels, so the pixmap's
  // pixel ratio does not change the layout.
  _decoration = new Picture(kDecoration, cachedPixmap(kDecoration).deviceIndependentSize().toSize(), this);
  _decoration->move(kDecorationPosition);
  // Needed because _shownTab already equals the current tab, so refresh() below would not build
  // the first page. The tooltip, marker and decoration must exist by now, as rebuildTab() raises
  // them.
  rebuildTab();
  _modelSubscription = _model.addListener([this] { refresh(); });
  _settingsSubscription = _model.appSettings().addListener([this] { refreshHint(); });
  _toolTipSubscription = _toolTip.addListener([this] { refreshTooltip(); });
  refresh();
  refreshTooltip();
}

void OpenBookView::onTapFluzzTab() {
  if (_model.appSettings().completedTutorial()) _model.onTapFluzzTab();
}

void OpenBookView::onTapSettingTab() {
  AppSettings& settings = _model.appSettings();
  if (settings.completedTutorial()) {
    _model.onTapSettingTab();
  } else if (settings.tutorialStep() == 11) {
    _model.onTapSettingTab();
    fireAndForget(walkSettingTutorial());
  }
}

QCoro::Task<> OpenBookView::walkSettingTutorial() {
  AppSettings& settings = _model.appSettings();
  std::shared_ptr<bool> alive = _alive;
  // Step 12 is set within the tap itself; 13 follows about 3 s after it and 14 about 6 s after it.
  settings.setTutorialStep(12);
  co_await delayMs(kTutorialStepDelayMs);
  if (!*alive) co_return;
  settings.setTutorialStep(13);
  co_await delayMs(kTutorialStepDelayMs);
  if (!*alive) co_return;
  settings.setTutorialStep(14);
}

// Replaces the page and the active tab's picture with new widgets for the model's current tab, so
// a pointer kept from currentPage() is dead afterwards. On the first call both pointers are null,
// which delete accepts.
void OpenBookView::rebuildTab() {
  _shownTab = _model.currentTab();
  delete _page;
  // The tab layers: the other tab's button below the page, the active tab's picture above it.
  const bool fluzzTab = _shownTab == OpenBookViewTab::fluzz;
  _fluzzTab->setVisible(!fluzzTab);
  _settingTab->setVisible(fluzzTab);
  if (fluzzTab) {
    auto* page = new FluzzPageView(_model.fluzzPageViewModel(), _model, this);
    page->setNameToolTip(&_toolTip, this);
    _page = page;
  } else {
    _page = new SettingPageView(_model.settingPageViewModel(), {}, this);
  }
  _page->move(kPagePosition);
  // A child created after its parent became visible stays hidden until it is shown.
  _page->show();
  delete _activeTab;
  _activeTab = new Picture(fluzzTab ? QStringLiteral("assets/images/tab_menu_01_h.png")
                                    : QStringLiteral("assets/images/tab_menu_04_h.png"),
                           QSizeF(BookTabButton::kSize).toSize(), this);
  _activeTab->move(0, fluzzTab ? kFluzzTabTop : kSettingTabTop);
  _activeTab->show();
  // Order of the layers above the page.
  _tooltip->raise();
  // Each raise() puts its widget above those raised before it, so the hint, if there is one, ends
  // on top.
  _marker->raise();
  _decoration->raise();
  if (_hint) _hint->raise();
}

void OpenBookView::refresh() {
  // The model also notifies when the ticket count changes; comparing the tabs keeps the open page
  // alive through those calls.
  if (_model.currentTab() != _shownTab) rebuildTab();
  _marker->setVisible(_model.showGachaAnimation());
  refreshHint();
}

void OpenBookView::refreshTooltip() {
  if (!_toolTip.visible()) {
    _tooltip->hide();
    return;
  }
  _tooltip->setText(_toolTip.text());
  const QPointF p = _toolTip.position();
  // The net offset from the notified position is 20 right and 36 up: (100, 200) gives (120, 164).
  _tooltip->move(QPointF(p.x() + 20, p.y() - 56 + 20).toPoint());
  _tooltip->show();
}

void OpenBookView::refreshHint() {
  const AppSettings& settings = _model.appSettings();
  // A completed tutorial counts as step 0, which has no hint. The initial _hintStep of -1 differs
  // from it, so the first call always goes through.
  const int step = settings.completedTutorial() ? 0 : settings.tutorialStep();
  if (step == _hintStep) return;
  _hintStep = step;
  delete _hint;
  _hint = nullptr;
  QPoint at;
  switch (step) {
    case 3:
    case 4:
      at = {180, 240};
      break;
    case 10:
      at = {300, 240};
      break;
    case 11:
      at = {60, 280};
      break;
    case 12:
      // With the book 694 high and kHintSize 90 this is y 429, so a hint of that size ends 175 px
      // above the bottom edge.
      at = {270, kSize.height() - 175 - kHintSize};
      break;
    case 13:
      at = {kSize.width() - 200 - kHintSize, 190};
      break;
    case 14:
      at = {kSize.width() - 290 - kHintSize, 320};
      break;
    default:
      return;
  }
  if (step == 10)
    _hint = new EmblemMouseSpineView("move", kHintSize, kHintSize, this);
  else
    _hint = new Mouse(this);
  // The hint lies above the other children and would otherwise take the clicks meant for what it
  // covers.
  _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
  _hint->move(at);
  _hint->show();
  _hint->raise();
}

void OpenBookView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), cachedPixmap(kBackground));
}

}  // namespace fluzz
