/*
 * Shows a badge while the achievement service reports an unacknowledged achievement, and a
 * congratulation box once it is clicked. The service's listener calls refresh(), which creates or
 * retires the badge to match the flag. A click runs onTapBadge(), which clears the flag, closes
 * the book and pushes the box on the navigator. In the box the emblem stands beside a delayed
 * panel, whose two buttons start coroutines that copy or open the page address.
 */
#include "widgets/achievement/achievement_dialog.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "pane_control/frame_collector_wrapper.h"
#include "service/audio_service.h"
#include "service/game_achievement_service.h"
#include "utils/async.h"
#include "utils/get_lang_text.h"
#include "widgets/achievement/achievement_link.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/form_button.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/image_sequence_animation.h"
#include "widgets/share/navigator.h"
#include "widgets/share/skeleton_view.h"
#include "widgets/share/text_styles.h"
#include "widgets/share/ui_sound.h"

namespace fluzz {

namespace {

constexpr QSize kCongratulationSize{400, 700};
constexpr QSize kEmblemBox{230, 300};
constexpr QSize kPanelSize{330, 598};
// Vertical places on a −1 (top) to 1 (bottom) scale.
constexpr double kEmblemAlignment = -0.85;
constexpr double kPanelAlignment = 0.8;

// Shares out the free space: −1 gives 0 and 1 gives outer − inner. For the emblem (700 − 300) ×
// 0.15 / 2 = 30; for the panel (700 − 598) × 1.8 / 2 = 91.8, rounded to 92.
int alignedTop(int outer, int inner, double alignment) {
  return qRound((outer - inner) * (1 + alignment) / 2);
}

QCoro::Task<> copyAchievementPageAddress() {
  // The clipboard is written only after the address has arrived, so a failed fetch leaves its old
  // content in place.
  const QString address = co_await fetchAchievementPageAddress();
  QGuiApplication::clipboard()->setText(address);
}

QWidget* congratulationContent() {
  auto* content = new QWidget;
  content->setFixedSize(kPanelSize);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 150, 0, 0);
  column->setSpacing(16);
  column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  auto* title = new QLabel(getLangText(QStringLiteral("NewAchievementCongratulations")));
  title->setFont(pixelFont(24, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  auto* copy = new FormButton(
      getLangText(QStringLiteral("AchievementCopyURL")), [] { fireAndForget(copyAchievementPageAddress()); },
      std::nullopt, 275, 80, QStringLiteral("assets/images/btn_generic_oval_ye_01.png"), 24);
  copy->setObjectName(QStringLiteral("achievementCopyButton"));
  auto* open = new FormButton(
      getLangText(QStringLiteral("DirectAchievementPage")), [] { fireAndForget(openAchievementPage()); },
      std::nullopt, 275, 80, QStringLiteral("assets/images/btn_generic_oval_s_bu_01.png"), 24);
  open->setObjectName(QStringLiteral("achievementOpenButton"));
  column->addWidget(copy, 0, Qt::AlignHCenter);
  column->addWidget(open, 0, Qt::AlignHCenter);
  return content;
}

// The transparent 400 × 700 box of the congratulation: the emblem and the delayed panel.
class CongratulationBox : public QWidget {
 public:
  CongratulationBox() {
    setFixedSize(kCongratulationSize);
    auto* emblem = new EmblemSpineView(this);
    // The emblem covers rows 30 to 330 and the panel starts at row 92, so they overlap; clicks
    // must pass through the emblem.
    emblem->setAttribute(Qt::WA_TransparentForMouseEvents);
    emblem->setGeometry(QRect(QPoint((width() - kEmblemBox.width()) / 2,
                                     alignedTop(height(), kEmblemBox.height(), kEmblemAlignment)),
                              kEmblemBox));
    DialogWrapperDef def;
    // Passed as a function, not as a finished widget, so the wrapper makes the content by calling
    // it.
    def.content = congratulationContent;
    def.showCloseButton = true;
    def.closeButtonTop = 75;
    def.width = kPanelSize.width();
    def.height = kPanelSize.height();
    def.background = QStringLiteral("assets/images/ui_pop_achievement_01.png");
    def.fit = DialogWrapperDef::Fit::contain;
    def.showDelayMs = DialogWrapper::kDelayedShowMs;
    auto* panel = new DialogWrapper(std::move(def), this);
    panel->move((width() - kPanelSize.width()) / 2,
                alignedTop(height(), kPanelSize.height(), kPanelAlignment));
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

// The sequences draw the badge; the button underneath only takes the click.
AchievementBadge::AchievementBadge(std::function<void()> onTap, QWidget* parent)
    : PictureButton(QString(), kSize, std::move(onTap), parent) {
  playEffect(&AudioService::playAchievementPopUp);
  _start = new ImageSequenceAnimation(
      kStartMs, numberedFrames(QStringLiteral("assets/images/exf_emblem/exf_emblem_get_start_"), 0, 8, 2),
      false, this);
  // Without this the picture, a child lying over the button, would take the clicks meant for the
  // badge.
  _start->setAttribute(Qt::WA_TransparentForMouseEvents);
  _start->setGeometry(rect());
  _standTimer.setSingleShot(true);
  // The same length as the start sequence, so the loop takes over just as that one ends.
  _standTimer.setInterval(kStartMs);
  connect(&_standTimer, &QTimer::timeout, this, &AchievementBadge::stand);
  _standTimer.start();
  // Reports the badge's rectangle in screen coordinates, or nothing while it is hidden. The
  // rectangle depends on position and visibility, so the move and show handlers call build()
  // again.
  _frame = std::make_unique<FrameCollectorWrapper>([this]() -> std::optional<QRect> {
    if (!isVisible()) return std::nullopt;
    return QRect(mapToGlobal(QPoint(0, 0)), size());
  });
}

// Defined here because the header only declares FrameCollectorWrapper, and unique_ptr needs the
// complete type to delete it.
AchievementBadge::~AchievementBadge() = default;

void AchievementBadge::stand() {
  playEffect(&AudioService::playAchievementShaking);
  _standing = true;
  _stand = new ImageSequenceAnimation(
      kStandMs, numberedFrames(QStringLiteral("assets/images/exf_emblem/exf_emblem_get_stand_"), 0, 12, 2),
      true, this);
  _stand->setAttribute(Qt::WA_TransparentForMouseEvents);
  _stand->setGeometry(rect());
  // A child added to a parent that is already visible stays hidden until it is shown explicitly.
  _stand->show();
}

void AchievementBadge::moveEvent(QMoveEvent*) {
  _frame->build();
}
void AchievementBadge::showEvent(QShowEvent*) {
  _frame->build();
}

// ---------------------------------------------------------------------------------------------

DialogRoute* showAchievementCongratulation(Navigator& navigator) {
  return navigator.pushDialog(new CongratulationBox, DialogOptions{QColor(0, 0, 0, 0x8A), false});
}

AchievementDialog::AchievementDialog(GameAchievementService& achievements, std::function<void()> closeBook,
                                     QWidget* parent)
    : QWidget(parent), _achievements(achievements), _closeBook(std::move(closeBook)) {
  setObjectName(QStringLiteral("achievementKey"));
  // A widget gets no event when its parent is resized, so the parent is watched to keep the badge
  // in its corner.
  if (parent) parent->installEventFilter(this);
  _subscription = _achievements.addListener([this] { refresh(); });
  // Picks up an achievement that was already waiting before the listener was added.
  refresh();
}

AchievementDialog::~AchievementDialog() {
  _subscription.cancel();
}

void AchievementDialog::place() {
  if (!parentWidget()) return;
  const QSize outer = parentWidget()->size();
  // In a parent of 1920 × 1080 this gives x = 1920 − 10 − 123 = 1787 and y = 1080 − 177 = 903.
  setGeometry(outer.width() - kRight - AchievementBadge::kSize.width(),
              outer.height() - AchievementBadge::kSize.height(), AchievementBadge::kSize.width(),
              AchievementBadge::kSize.height());
}

void AchievementDialog::refresh() {
  if (!_achievements.achievementAchieved()) {
    // The badge may be the one being clicked: it goes once its event is over.
    if (_badge) {
      _badge->hide();
      QPointer<AchievementBadge> gone = _badge;
      // The QPointer turns null if the badge is destroyed before the timer fires, and deleting
      // null does nothing. With `this` as context, the call is dropped if the dialog goes first;
      // the badge then goes as its child.
      QTimer::singleShot(0, this, [gone] { delete gone.data(); });
    }
    // Cleared at once, so a new achievement can get its own badge before the old one is deleted.
    _badge = nullptr;
    hide();
    return;
  }
  if (_badge) return;  // one badge however many achievements wait
  QPointer<AchievementDialog> self(this);
  _badge = new AchievementBadge(
      [self] {
        if (self) self->onTapBadge();
      },
      this);
  place();
  show();
  _badge->show();
}

void AchievementDialog::onTapBadge() {
  // If the service notifies its listeners here, refresh() retires the badge in the middle of its
  // own click, which is why the deletion there is put off.
  _achievements.setAchievementAchieved(false);
  playEffect(&AudioService::playAchievementClick);
  if (_closeBook) _closeBook();
  // Without a navigator the achievement still counts as acknowledged; only the congratulation is
  // left out.
  if (Navigator* navigator = Navigator::of(this)) showAchievementCongratulation(*navigator);
}

bool AchievementDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  // The resize is only observed; passing it to the base class lets the parent handle it as usual.
  return QWidget::eventFilter(watched, event);
}

}  // namespace fluzz
