/*
 * Builds the settings page from two columns and opens the dialogs behind its buttons. Taps in the
 * right column run the RightSideActions callbacks, which lead to the page's onTap methods; these
 * consult the model and push a dialog on the enclosing navigator or launch the web site. Changes
 * come back the other way: the page listens to both the model and the app settings, and either one
 * refreshes the left column. The order matters for the instructions, because their dialog reads
 * the tutorial step while it is being built.
 */
#include "widgets/setting/setting_page_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "utils/async.h"
#include "utils/get_lang_text.h"
#include "widgets/achievement/achievement_link.h"
#include "widgets/setting/setting_page_view_model.h"
#include "widgets/share/confirm_icon.h"
#include "widgets/share/dialog_content.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/fluzz_tips.h"
#include "widgets/share/navigator.h"
#include "widgets/share/picture_button.h"
#include "widgets/share/skeleton_view.h"
#include "widgets/share/text_styles.h"
#include "widgets/share/url_launcher.h"
#include "widgets/tutorial/instructions_carousel.h"

namespace fluzz {

namespace {

const QString kPagePicture = QStringLiteral("assets/images/ui_pop_collection_02.png");
const QString kDialogBackground = QStringLiteral("assets/images/ui_pop_tooltip_03.png");
const QString kYes = QStringLiteral("assets/images/btn_confirm_ye.png");
const QString kNo = QStringLiteral("assets/images/btn_close_rd.png");
constexpr int kColumnSpacing = 14;
// The model moves the tutorial from 14 to this step when the instructions are opened, and on to 16
// when they are closed.
constexpr int kInstructionsTutorialStep = 15;

// The instructions box; at the tutorial's step 15 with the pointing hand on its close button and
// the tutorial's card beside it, both reaching out of the box, so the widget is wider than the box.
class InstructionsDialog : public QWidget {
 public:
  InstructionsDialog(SettingPageViewModel& model, QSize window) {
    const QSize box = instructionsDialogSize(window);
    // Read once, at construction: a later change of the step does not add or remove the hand and
    // the card.
    const bool tutorial = !model.appSettings().completedTutorial() &&
                          model.appSettings().tutorialStep() == kInstructionsTutorialStep;
    // Extra room on both sides of the box, equal so that the box stays in the middle. In a
    // 1000-wide window the box is 760 and the reach 100, so the widget is 960 wide; at 500 a tenth
    // would be 50, and the minimum of 60 applies.
    const int reach = tutorial ? std::max(60, qRound(window.width() * 0.1)) : 0;
    setFixedSize(box.width() + 2 * reach, box.height());
    DialogWrapperDef def;
    def.content = [] { return new InstructionsCarousel; };
    def.showCloseButton = true;
    def.width = box.width();
    def.height = box.height();
    def.background = kDialogBackground;
    // The close callback keeps a plain pointer, so the model has to outlive the dialog.
    SettingPageViewModel* m = &model;
    def.onClose = [m] { m->onCloseInstructions(); };
    auto* wrapper = new DialogWrapper(std::move(def), this);
    // From here on, box coordinates become widget coordinates by adding `reach` to x.
    wrapper->move(reach, 0);
    if (!tutorial) return;
    auto* hand = new Mouse(this);
    // The hand lies over the close button; without this attribute it would take the clicks meant
    // for that button.
    hand->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The hand's right edge ends 60 px beyond the box. The minimum reach of 60 is what keeps it
    // inside the widget, where it would otherwise be cut off.
    hand->move(reach + box.width() - hand->width() + 60, 30);
    QMap<QString, double> position;
    // A tenth of the window's width, negated. It equals the reach in windows at least 600 wide.
    position.insert(QStringLiteral("right"), -(window.width() * 0.1));
    position.insert(QStringLiteral("bottom"), window.height() * 0.12);
    auto* tip = new FluzzTips(position, QStringLiteral("assets/images/avatar_fluzz_guide_01.png"),
                              getLangText(QStringLiteral("TutorialHint10")));
    tip->setParent(this);
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The placement is computed against the box alone, then shifted by the reach because the box
    // does not start at the widget's left edge.
    tip->setGeometry(tip->placement(box).translated(reach, 0));
    // The card was created after the hand and would be stacked above it.
    hand->raise();
  }
};

// Everything is painted at fixed coordinates, so the numbers in paintEvent depend on the 440 × 720
// size set here, which fits within the 480 × 800 dialog of showCreditsDialog.
class CreditsContent : public QWidget {
 public:
  CreditsContent() { setFixedSize(440, 720); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Title row: the picture and "製作團隊".
    const QPixmap title = cachedPixmap(QStringLiteral("assets/images/img_title_01.png"));
    const QString text = QStringLiteral("製作團隊");
    const QFont font = pixelFont(30, QFont::Bold);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    // Picture, gap and text are centred as one unit. With a text 120 wide the row is 194, it
    // starts at (440 - 194) / 2 = 123, and the text starts 74 further on, at 197.
    const int rowWidth = 64 + 10 + textWidth;
    const int left = (width() - rowWidth) / 2;
    p.drawPixmap(QRect(left, 30, 64, 64), title);
    p.setFont(font);
    p.setPen(kDialogTextColor);
    p.drawText(QRect(left + 74, 30, textWidth + 4, 64), Qt::AlignVCenter | Qt::AlignLeft, text);
    // The credits picture on a rounded light panel.
    const QRect panel((width() - 420) / 2, 110, 420, 580);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFB, 0xF2));
    p.drawRoundedRect(panel, 20, 20);
    // A margin of 10 on each side leaves 400 × 560 for the picture inside the 420 × 580 panel.
    drawContain(p, panel.adjusted(10, 10, -10, -10),
                cachedPixmap(QStringLiteral("assets/images/font_cretid_01_tw.png")));
  }
};

// The row is returned without a parent, for the caller to place; the icons become its children
// through the layout. The stretches at both ends keep the pair centred.
QWidget* yesNoRow(std::function<void()> onYes, std::function<void()> onNo) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(40);
  layout->addStretch(1);
  layout->addWidget(new ConfirmIcon(std::move(onYes), kYes));
  layout->addWidget(new ConfirmIcon(std::move(onNo), kNo));
  layout->addStretch(1);
  return row;
}

}  // namespace

// A 1920 × 1080 window gives 1459 × 907. The height share switches at 1080, so a window 1079 high
// gets a box 1014 high, taller than the one at 1080.
QSize instructionsDialogSize(QSize window) {
  const double heightShare = window.height() >= 1080 ? 0.84 : 0.94;
  return QSize(qRound(window.width() * 0.76), qRound(window.height() * heightShare));
}

DialogRoute* showYesNoDialog(Navigator& navigator, const QString& message, std::function<void()> onYes) {
  // The buttons' callbacks need the route, but it exists only once pushDialog has returned. They
  // therefore share this holder, which is filled afterwards; the QPointer inside turns null if the
  // route is deleted first.
  auto route = std::make_shared<QPointer<DialogRoute>>();
  DialogWrapperDef def;
  def.background = kDialogBackground;
  def.content = [message, route, onYes = std::move(onYes)]() -> QWidget* {
    // The route is told to close before `onYes` runs, so whatever `onYes` opens comes after this
    // question. An empty `onYes` makes "yes" merely close.
    auto yes = [route, onYes] {
      if (*route) (*route)->close();
      if (onYes) onYes();
    };
    auto no = [route] {
      if (*route) (*route)->close();
    };
    // The yes icon runs the `confirm` that DialogContent hands to the row builder, while the no
    // icon gets `no` directly.
    return new DialogContent(message, std::nullopt, yes, [no](std::function<void()> confirm) {
      return yesNoRow(std::move(confirm), no);
    });
  };
  *route =
      navigator.pushDialog(new DialogWrapper(std::move(def)), DialogOptions{QColor(0, 0, 0, 0x8A), false});
  return *route;
}

DialogRoute* showInstructionsDialog(Navigator& navigator, SettingPageViewModel& model, QSize window) {
  return navigator.pushDialog(new InstructionsDialog(model, window), DialogOptions{kSettingVeilColor, false});
}

DialogRoute* showCreditsDialog(Navigator& navigator) {
  DialogWrapperDef def;
  def.content = [] { return new CreditsContent; };
  def.showCloseButton = true;
  def.width = 480;
  def.height = 800;
  def.background = QStringLiteral("assets/images/ui_pop_tooltip_02.png");
  return navigator.pushDialog(new DialogWrapper(std::move(def)), DialogOptions{kSettingVeilColor, true});
}

// ---------------------------------------------------------------------------------------------

LeftSide::LeftSide(SettingPageViewModel& model, ScreenControl::Confirm confirmScreen, QWidget* parent)
    : QWidget(parent), _model(model) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kColumnSpacing);
  _volume = new VolumeControl(model, this);
  _soundEffect = new SoundEffectControl(model, this);
  _lang = new LangSelect(model, this);
  // A plain label keeps the text it was given, so refresh() has to look the key up again after a
  // change of language.
  _screenTitle = new Label(getLangText(QStringLiteral("ScreenSetTitle_mac")), this);
  _leftScreen = new ScreenControl(model, true, confirmScreen, this);
  _rightScreen = new ScreenControl(model, false, confirmScreen, this);
  _windowLevel = new WindowLevelControl(model, this);
  _autoOpen = new AutoOpenControl(model, this);
  column->addWidget(_volume);
  column->addWidget(_soundEffect);
  column->addWidget(_lang);
  column->addWidget(_screenTitle);
  auto* screens = new QHBoxLayout;
  screens->setSpacing(20);
  screens->addWidget(_leftScreen);
  screens->addWidget(_rightScreen);
  column->addLayout(screens);
  column->addWidget(_windowLevel);
  column->addWidget(_autoOpen);
  // Takes up the spare height so that the rows stay together at the top.
  column->addStretch(1);
  // The monitor controls are grey until the platform says there is a second monitor.
  fireAndForget(_model.refreshDualScreen());
}

// Runs on every notification of the model or the app settings, so a control added to the column
// needs its line here to follow them.
void LeftSide::refresh() {
  _volume->refresh();
  _soundEffect->refresh();
  _lang->refresh();
  _screenTitle->setText(getLangText(QStringLiteral("ScreenSetTitle_mac")));
  _leftScreen->refresh();
  _rightScreen->refresh();
  _windowLevel->refresh();
  _autoOpen->refresh();
}

// ---------------------------------------------------------------------------------------------

Achievement::Achievement(AppSettings& appSettings, QWidget* parent)
    : PictureButton(QStringLiteral("assets/images/btn_internet_achv.png"), kSize, {}, parent) {
  // The tutorial is checked at the tap, so the button starts working once the tutorial is
  // completed without being rebuilt. The settings are held by reference and must outlive the
  // button.
  setOnTap([&appSettings] {
    if (appSettings.completedTutorial()) fireAndForget(openAchievementPage());
  });
}

RightSide::RightSide(AppSettings& appSettings, RightSideActions actions, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);
  _achievement = new Achievement(appSettings, this);
  column->addWidget(_achievement, 0, Qt::AlignHCenter);
  const QSize button(kButtonSize, kButtonSize);
  _instructions = new PictureButton(QStringLiteral("assets/images/btn_manual_ye.png"), button,
                                    actions.instructions, this);
  _webSite =
      new PictureButton(QStringLiteral("assets/images/btn_internet_os.png"), button, actions.webSite, this);
  _credits = new PictureButton(QStringLiteral("assets/images/btn_staff.png"), button, actions.credits, this);
  _quit = new PictureButton(QStringLiteral("assets/images/btn_shutdown_vt.png"), button, actions.quit, this);
  // Two rows of two: instructions beside web site, credits beside quit. Each row is 140 + 20 + 140
  // = 300 wide, the same as the achievements button above.
  for (auto [first, second] : {std::pair{_instructions, _webSite}, std::pair{_credits, _quit}}) {
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    row->addStretch(1);
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch(1);
    column->addLayout(row);
  }
  column->addStretch(1);
}

// ---------------------------------------------------------------------------------------------

SettingPageView::SettingPageView(SettingPageViewModel& model, std::function<void(int)> exitProcess,
                                 QWidget* parent)
    : QWidget(parent), _model(model), _exitProcess(std::move(exitProcess)) {
  setFixedSize(kSize);
  // The confirm callback is copied into the screen controls and checks this pointer before using
  // the page.
  QPointer<SettingPageView> self(this);
  ScreenControl::Confirm confirmScreen = [self](std::function<void()> onYes) {
    // Without a navigator the question cannot be asked, and `onYes` is then not run.
    if (!self || !self->navigator()) return;
    showYesNoDialog(*self->navigator(), getLangText(QStringLiteral("AdjustMonitorDisplayHint")),
                    std::move(onYes));
  };
  _leftSide = new LeftSide(model, confirmScreen, this);
  RightSideActions actions;
  // These callbacks may hold a plain `this`: the buttons that keep them are descendants of the
  // page and are destroyed with it.
  actions.instructions = [this] { onTapInstructions(); };
  actions.webSite = [this] { onTapWebSite(); };
  actions.credits = [this] { onTapCredits(); };
  actions.quit = [this] { onTapQuit(); };
  _rightSide = new RightSide(model.appSettings(), std::move(actions), this);
  const int column = kRowWidth / 2;
  // With a width of 820 the row starts at 60: the left column spans 60 to 410, the right one 410
  // to 760, both 480 high.
  const int left = (width() - kRowWidth) / 2;
  _leftSide->setGeometry(left, kRowTop, column, height() - kRowTop);
  _rightSide->setGeometry(left + column, kRowTop, column, height() - kRowTop);
  _modelSubscription = _model.addListener([this] { refresh(); });
  _settingsSubscription = _model.appSettings().addListener([this] { refresh(); });
}

// Looked up at each use, so the page can be built before it is placed under a navigator. The
// result may be null, and callers check it.
Navigator* SettingPageView::navigator() {
  return Navigator::of(this);
}

// The right column is left out because it shows only fixed pictures and checks the tutorial when
// tapped.
void SettingPageView::refresh() {
  _leftSide->refresh();
}

void SettingPageView::onTapInstructions() {
  // Must come before the dialog is built: it moves step 14 to 15, and the dialog shows the hand
  // and the card only at 15.
  _model.onTapInstructions();
  Navigator* nav = navigator();
  if (!nav) return;
  showInstructionsDialog(*nav, _model, window()->size());
}

void SettingPageView::onTapWebSite() {
  if (!_model.completedTutorial()) return;
  // A failure goes to the program's error handler as "Could not launch …".
  fireAndForget([]() -> QCoro::Task<> {
    // Launched inside a coroutine so that an exception is carried by the task to fireAndForget and
    // does not escape from the tap handler.
    launchAddress(QStringLiteral(FLUZZ_WEB_SITE_URL));
    co_return;
  }());
}

void SettingPageView::onTapCredits() {
  if (!_model.completedTutorial()) return;
  if (Navigator* nav = navigator()) showCreditsDialog(*nav);
}

// Unlike the web site and the credits, quitting does not depend on the tutorial.
void SettingPageView::onTapQuit() {
  Navigator* nav = navigator();
  if (!nav) return;
  QPointer<SettingPageView> self(this);
  // Copied so that the answer to the question does not need the page.
  std::function<void(int)> exitProcess = _exitProcess;
  showYesNoDialog(*nav, getLangText(QStringLiteral("QuitApplicationConfirmHint")), [exitProcess] {
    if (exitProcess)
      exitProcess(0);
    else
      QCoreApplication::exit(0);
  });
}

void SettingPageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(rect(), cachedPixmap(kPagePicture));
}

}  // namespace fluzz
