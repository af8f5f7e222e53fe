/*
 * Shows the tutorial step stored in the app settings as a card or a panel, and passes the panel's
 * confirm on to the view models. A settings change reaches refresh(), which replaces the child
 * widget when the step or the language differs from what is drawn, runs the entry actions of a
 * newly entered first or last step and ends in relayout(). That places the child, masks the layer
 * and rebuilds the frame. A confirm only changes the models; the next step comes back through the
 * settings listener.
 */
#include "widgets/tutorial/tutorial_step_view.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include "pane_control/frame_collector_wrapper.h"
#include "utils/get_lang_text.h"
#include "widgets/home/home_view_model.h"
#include "widgets/share/fluzz_tips.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/picture_button.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {

const QString kGuidePicture = QStringLiteral("assets/images/img_guide_01.png");
const QString kTitleBox = QStringLiteral("assets/images/box_guide_02.png");
const QString kConfirmPicture = QStringLiteral("assets/images/btn_confirm_ye.png");
constexpr QSize kGuidePictureSize{420, 340};
constexpr QSize kTitleBoxSize{366, 184};
constexpr int kTitleOverlap = 30;
constexpr int kConfirmSize = 80;

QMap<QString, double> at(std::initializer_list<std::pair<const char*, double>> entries) {
  QMap<QString, double> map;
  for (const auto& [key, value] : entries) map.insert(QString::fromLatin1(key), value);
  return map;
}

// The number in a text key is not the step: step 9 shows TutorialHint08 and step 14
// TutorialHint09. A step without an entry gets no card.
const TutorialCardDef kCards[] = {
    {2, "TutorialHint02_mac", 1, at({{"right", -550}, {"bottom", -280}})},
    {3, "TutorialHint03_mac", 2, at({{"left", -100}, {"bottom", -100}})},
    {4, "TutorialHint04", 1, at({{"left", -100}, {"bottom", -100}})},
    {5, "TutorialHint05", 2, at({{"right", -460}, {"bottom", 0}})},
    {6, "TutorialHint06", 1, at({{"right", -150}, {"bottom", -350}})},
    {7, "TutorialHint07", 2, at({{"right", -550}, {"bottom", -200}})},
    {9, "TutorialHint08", 1, at({{"right", -600}, {"bottom", -350}})},
    {10, "TutorialHint12_mac", 2, at({{"right", -430}, {"bottom", -150}})},
    {12, "TutorialHint13_mac", 1, at({{"right", -320}, {"bottom", -350}})},
    {13, "TutorialHint14", 2, at({{"right", -620}, {"bottom", -150}})},
    {14, "TutorialHint09", 1, at({{"right", -620}, {"bottom", -200}})},
};

}  // namespace

// The result points into the static table, so the caller must not delete it; nullptr means the
// step has no card.
const TutorialCardDef* tutorialCardFor(int step) {
  for (const TutorialCardDef& card : kCards)
    if (card.step == step) return &card;
  return nullptr;
}

QString tutorialGuideAvatar(int guide) {
  return QStringLiteral("assets/images/avatar_fluzz_guide_0%1.png").arg(guide);
}

// ---------------------------------------------------------------------------------------------

TutorialPanel::TutorialPanel(QString text, std::function<void()> onConfirm, QWidget* parent)
    : QWidget(parent), _text(std::move(text)) {
  // The size has to be fixed before confirmRect() is called below, because the rectangles are
  // derived from width() and height().
  setFixedSize(kWidth, kHeight);
  setAccessibleName(_text);
  _confirm =
      new PictureButton(kConfirmPicture, QSize(kConfirmSize, kConfirmSize), std::move(onConfirm), this);
  _confirm->setGeometry(confirmRect());
}

// The picture and the button below it, centred in the column; the title box reaches 30 above
// the picture.
QRect TutorialPanel::pictureRect() const {
  // 340 + 80 = 420 of the 500 high panel, so the picture starts at y = 40 and the title box at 40
  // - 30 = 10.
  const int contentHeight = kGuidePictureSize.height() + kConfirmSize;
  return QRect(QPoint((width() - kGuidePictureSize.width()) / 2, (height() - contentHeight) / 2),
               kGuidePictureSize);
}

QRect TutorialPanel::titleRect() const {
  const QRect picture = pictureRect();
  return QRect(
      QPoint(picture.left() + (picture.width() - kTitleBoxSize.width()) / 2, picture.top() - kTitleOverlap),
      kTitleBoxSize);
}

QRect TutorialPanel::confirmRect() const {
  const QRect picture = pictureRect();
  // QRect::bottom() is the last row inside the picture, 40 + 340 - 1 = 379, so the + 1 puts the
  // button flush below it at 380.
  return QRect((width() - kConfirmSize) / 2, picture.bottom() + 1, kConfirmSize, kConfirmSize);
}

void TutorialPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawPixmap(pictureRect(), cachedPixmap(kGuidePicture));
  const QRect title = titleRect();
  // Drawn after the picture, so that the box covers the picture where the two overlap.
  p.drawPixmap(title, cachedPixmap(kTitleBox));
  p.setFont(pixelFont(25, QFont::Bold));
  p.setPen(kDialogTextColor);
  p.drawText(title.adjusted(30, 24, -30, -24), Qt::AlignCenter | Qt::TextWordWrap, _text);
}

// ---------------------------------------------------------------------------------------------

TutorialStepView::TutorialStepView(HomeViewModel& home, QWidget* parent)
    : QWidget(parent), _home(home), _model(home.tutorialStepViewModel()) {
  setObjectName(QStringLiteral("tutorialStepKey"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A function rather than a fixed rectangle, because the panel comes and goes; without a visible
  // panel it answers nullopt. It has to exist before refresh() runs, since relayout() calls
  // build() on it.
  _frame = std::make_unique<FrameCollectorWrapper>([this]() -> std::optional<QRect> {
    if (!_panel || !_panel->isVisible()) return std::nullopt;
    return QRect(_panel->mapToGlobal(QPoint(0, 0)), _panel->size());
  });
  if (parent) {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  _settingsSubscription = _model.appSettings().addListener([this] { refresh(); });
  // _shownStep starts at -1, so even a completed tutorial (step 0) gets past the early return and
  // is laid out once.
  refresh();
}

TutorialStepView::~TutorialStepView() {
  // The listener holds a bare this, so it must not outlive the layer.
  _settingsSubscription.cancel();
}

QRect TutorialStepView::anchorRect() const {
  // On a 1920 × 1080 layer the box starts at (923, 503).
  return QRect(QPoint((width() - kAnchorSize.width()) / 2, (height() - kAnchorSize.height()) / 2),
               kAnchorSize);
}

void TutorialStepView::refresh() {
  const AppSettings& settings = _model.appSettings();
  // Completion outranks the stored step: completeTutorial() leaves step 1 in the settings, which
  // would otherwise bring the first panel back.
  const int step = settings.completedTutorial() ? 0 : settings.tutorialStep();
  if (step == _shownStep && settings.lang() == _shownLang) return;
  // False when only the language changed: the texts are rebuilt, but the entry actions below are
  // not repeated.
  const bool entered = step != _shownStep;
  _shownStep = step;
  _shownLang = settings.lang();
  // Deleting the widgets clears both QPointers, so the code below and relayout() see only what the
  // new step creates.
  delete _card.data();
  delete _panel.data();

  if (step == 1 || step == TutorialStepViewModel::kLastStep) {
    const bool last = step == TutorialStepViewModel::kLastStep;
    QPointer<TutorialStepView> self(this);
    _panel = new TutorialPanel(
        getLangText(last ? QStringLiteral("TutorialHint11") : QStringLiteral("TutorialHint01")),
        [self] {
          if (self) self->onPanelConfirm();
        },
        this);
    _panel->show();
    if (entered && !last) _model.enterFirstStep();
    if (entered && last) {
      _model.enterLastStep(_home.draggableBookViewModel());
      // After this frame the home screen gives the book its last toggle of the tutorial.
      QTimer::singleShot(0, this,
                         [this] { _home.checkIfCloseDraggableBook(_model.appSettings().tutorialStep()); });
    }
  } else if (const TutorialCardDef* def = tutorialCardFor(step)) {
    _card = new FluzzTips(def->position, tutorialGuideAvatar(def->guide),
                          getLangText(QString::fromLatin1(def->textKey)));
    _card->setParent(this);
    _card->setAttribute(Qt::WA_TransparentForMouseEvents);
    _card->show();
  }
  // Only the panel takes the pointer; around it the layers below get it.
  setAttribute(Qt::WA_TransparentForMouseEvents, !_panel);
  relayout();
}

void TutorialStepView::relayout() {
  // The placement is worked out for the size of the box alone, then shifted by the box's corner
  // into layer coordinates.
  if (_card) _card->setGeometry(_card->placement(kAnchorSize).translated(anchorRect().topLeft()));
  if (_panel) {
    _panel->move((width() - _panel->width()) / 2, (height() - _panel->height()) / 2);
    // With a panel up the layer accepts the mouse over its whole area; the mask cuts it down to
    // the panel so that clicks beside it go below. A mask also clips drawing, so it is cleared
    // when there is no panel.
    setMask(QRegion(_panel->geometry()));
  } else {
    clearMask();
  }
  _frame->build();
}

void TutorialStepView::onPanelConfirm() {
  if (_shownStep == TutorialStepViewModel::kLastStep) {
    _model.completeTutorial();
    // The home screen goes back to the player's own collection.
    _home.setIsFake(false);
  } else if (_shownStep == 1) {
    _model.confirmFirstStep();
  }
}

bool TutorialStepView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    // The new size has to be set first, because relayout() centres by width() and height().
    setGeometry(parentWidget()->rect());
    relayout();
  }
  return QWidget::eventFilter(watched, event);
}

// The frame is in global coordinates, so a move of the layer makes the last one stale.
void TutorialStepView::moveEvent(QMoveEvent*) {
  _frame->build();
}
// While the layer is hidden its panel is not visible either and the frame is empty, so showing the
// layer calls for a new build.
void TutorialStepView::showEvent(QShowEvent*) {
  _frame->build();
}

}  // namespace fluzz
