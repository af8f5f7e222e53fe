// The shared screen pieces: buttons, dialog frames, routes, frame sequences and skeleton views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QTest>

#include "pane_control/frame_service.h"
#include "service/app_settings.h"
#include "service/conststring_service.h"
#include "support/await_task.h"
#include "utils/async.h"
#include "utils/error_mixin.h"
#include "utils/frame_scheduler.h"
#include "utils/singleton.h"
#include "widgets/share/close_button.h"
#include "widgets/share/confirm_icon.h"
#include "widgets/share/dialog_content.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/dialogs.h"
#include "widgets/share/image_button.h"
#include "widgets/share/image_cache_service.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/image_sequence_animation.h"
#include "widgets/share/navigator.h"
#include "widgets/share/skeleton_view.h"

namespace fluzz::test {
namespace {

// Whether anything of `w` is drawn: its picture has a pixel that is not fully transparent.
bool drawsSomething(QWidget& w) {
  // A widget of zero size gives a null image with no rows, so the loops are skipped and the answer
  // is false.
  QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Empty flags replace the default ones, which would paint the window background and the
  // children. A background alone would count as something drawn, so what is tested here is the
  // painting that `w` does itself.
  w.render(&image, {}, {}, QWidget::RenderFlags());
  for (int y = 0; y < image.height(); ++y) {
    // The cast to QRgb holds because the image format stores 32 bits per pixel; another format
    // would need a different row type.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(row[x]) != 0) return true;
  }
  return false;
}

// Both events are delivered before the call returns, and the event loop does not run in between.
// That is why two clicks in a row fall inside the same busy time or fire delay of the button under
// test.
void click(QWidget& w) {
  QTest::mousePress(&w, Qt::LeftButton, {}, w.rect().center());
  QTest::mouseRelease(&w, Qt::LeftButton, {}, w.rect().center());
}

// The action runs during the click itself, so its effect can be checked without waiting. The busy
// state then swallows the second click, and the third one counts because it comes after the QTRY
// wait has seen the state end.
TEST(ConfirmIcon, TwoTapsWithinItsBusyTimeRunTheActionOnce) {
  int taps = 0;
  ConfirmIcon icon([&] { ++taps; }, QStringLiteral("assets/images/btn_confirm_ye.png"));
  icon.show();
  click(icon);
  EXPECT_EQ(icon.iconSize(), ConfirmIcon::kTappedSize);
  click(icon);
  EXPECT_EQ(taps, 1);
  // After 300 ms it is back at rest and takes taps again.
  QTRY_VERIFY_WITH_TIMEOUT(!icon.isBusy(), 2000);
  EXPECT_EQ(icon.iconSize(), ConfirmIcon::kRestSize);
  click(icon);
  EXPECT_EQ(taps, 2);
}

// Unlike ConfirmIcon, this button runs its action some time after the release. A tap that is
// waiting to fire blocks further taps, and hiding the button drops the waiting tap without
// disabling later ones.
TEST(ImageButton, FiresOnceAfterReleaseAndNotWhenItLeftTheScreen) {
  int taps = 0;
  ImageButton button(QStringLiteral("assets/images/btn_close_ye.png"),
                     QStringLiteral("assets/images/btn_close_rd.png"), [&] { ++taps; });
  button.resize(80, 80);
  button.show();
  QTest::mousePress(&button, Qt::LeftButton, {}, {40, 40});
  EXPECT_TRUE(button.isPressed());
  EXPECT_EQ(button.shownImage(), QStringLiteral("assets/images/btn_close_rd.png"));
  QTest::mouseRelease(&button, Qt::LeftButton, {}, {40, 40});
  click(button);  // a second tap inside the 100 ms wait is dropped
  EXPECT_EQ(taps, 0) << "fires only after the wait";
  QTRY_COMPARE_WITH_TIMEOUT(taps, 1, 2000);
  // One more full delay passes here, so a second tap that had been queued instead of dropped would
  // have raised the count to 2.
  QTest::qWait(ImageButton::kFireDelayMs + 50);
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(button.isPressed());

  click(button);
  button.hide();  // gone before the wait ends
  QTest::qWait(ImageButton::kFireDelayMs + 100);
  EXPECT_EQ(taps, 1);
  button.show();  // back on screen it works again
  click(button);
  QTRY_COMPARE_WITH_TIMEOUT(taps, 2, 2000);
}

// The picture names need not exist, since the test compares names and not pixels. The last two
// arguments are the picture for the disabled state and the disabled flag.
TEST(ImageButton, DisabledShowsItsPictureAndIgnoresTaps) {
  int taps = 0;
  ImageButton button(
      QStringLiteral("a.png"), QStringLiteral("b.png"), [&] { ++taps; }, QStringLiteral("c.png"), true);
  button.resize(40, 40);
  button.show();
  click(button);
  // A working button would still show 0 right after the click, so the count means something only
  // once the fire delay has passed.
  QTest::qWait(ImageButton::kFireDelayMs + 50);
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(button.shownImage(), QStringLiteral("c.png"));
}

TEST(DialogContent, DetailInBracketsOrAnEmptyLine) {
  DialogContent with(QStringLiteral("Wrong key"), QStringLiteral("10003"), {}, {});
  EXPECT_EQ(with.detailText(), QStringLiteral("[10003]"));
  DialogContent without(QStringLiteral("Wrong key"), std::nullopt, {}, {});
  EXPECT_EQ(without.detailText(), QString());
  without.resize(600, 410);
  without.show();
  // The empty detail still takes its line, so the message sits where it would with a detail.
  with.resize(600, 410);
  with.show();
  QApplication::processEvents();
  // Geometry is settled by the layouts, which need both widgets shown at the same size and the
  // pending events handled first.
  EXPECT_EQ(without.messageLabel()->geometry(), with.messageLabel()->geometry());
}

TEST(DialogWrapper, ADelayedDialogClosedEarlyNeverAppears) {
  Navigator navigator;
  navigator.resize(800, 700);
  navigator.show();
  DialogWrapperDef def;
  // The waits below are counted from DialogWrapper::kDelayedShowMs and not from this number, so
  // keep the two in step when changing either.
  def.showDelayMs = 2000;
  // Each call makes a new widget, which lets one definition serve both wrappers in this test
  // without their sharing a child.
  def.content = [] { return new DialogContent(QStringLiteral("Achievement"), std::nullopt, {}, {}); };
  auto* wrapper = new DialogWrapper(def);
  QPointer<DialogRoute> route = navigator.pushDialog(wrapper, {Qt::transparent, true});
  QApplication::processEvents();
  EXPECT_FALSE(wrapper->isShown());
  EXPECT_FALSE(drawsSomething(*wrapper));
  route->close();
  // The wait runs past the moment the dialog would have appeared, so a show timer that outlived
  // the close would get its chance to fire. It also gives the route's deletion time to happen,
  // which the QPointer then reports as null.
  QTest::qWait(DialogWrapper::kDelayedShowMs + 200);
  EXPECT_TRUE(route.isNull());
  EXPECT_TRUE(navigator.dialogs().empty());

  // Left open, the same dialog shows itself after 2 s.
  auto* shown = new DialogWrapper(def);
  navigator.pushDialog(shown, {Qt::transparent, true});
  QTRY_VERIFY_WITH_TIMEOUT(shown->isShown(), DialogWrapper::kDelayedShowMs + 1000);
}

TEST(Navigator, DialogsAnswerTheirResultAndRegisterTheirBoxWhileShown) {
  Navigator navigator;
  navigator.resize(800, 700);
  navigator.show();
  navigator.replace(new QWidget, 0);
  auto* box = new QWidget;
  box->setFixedSize(600, 410);
  // There are two levels of emptiness: no value means the dialog has not answered yet, while a
  // value holding an invalid QVariant means it was closed without a result.
  std::optional<QVariant> answer;
  // Everything is passed as a parameter and nothing is captured. The lambda object is a temporary
  // that is gone after this statement, while the coroutine stays suspended until the dialog
  // closes. Parameters live in the coroutine's own frame, but captures would dangle.
  fireAndForget([](Navigator& n, QWidget* box, std::optional<QVariant>& answer) -> QCoro::Task<> {
    answer = co_await n.showDialog(box, {QColor(0, 0, 0, 0x8A), false});
  }(navigator, box, answer));
  QApplication::processEvents();
  // The box's rectangle is registered from a post-frame callback, after layout has placed it. No
  // frame is awaited here, so the callbacks are run by hand once the events are handled.
  FrameScheduler::instance().runPostFrameCallbacks();
  const QRect expected(box->mapToGlobal(QPoint(0, 0)), QSize(600, 410));
  const auto registered = [] { return FrameService::instance().rects(); };
  // The registration is checked just where the service feeds an input region; elsewhere the rest
  // of the test still applies.
  if (FrameService::feedsInputRegion()) {
    ASSERT_EQ(registered().size(), 1u);
    EXPECT_EQ(registered().front(), expected);
  }
  // The navigator is 800 × 700, so the box starts at (800 − 600) / 2 = 100 and (700 − 410) / 2 =
  // 145. The presses at (10, 10) below therefore land on the barrier.
  EXPECT_EQ(box->geometry(), QRect(100, 145, 600, 410)) << "centred";

  // Not dismissible: a press on the barrier changes nothing.
  DialogRoute* route = navigator.dialogs().front();
  QTest::mouseClick(route, Qt::LeftButton, {}, {10, 10});
  EXPECT_FALSE(answer);
  // The waiting coroutine resumes inside pop(), so the answer is there on the next line without
  // running the event loop.
  navigator.pop(42);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->toInt(), 42);
  EXPECT_TRUE(registered().empty());

  // Dismissible: the barrier closes it with an empty result.
  answer.reset();
  fireAndForget([](Navigator& n, std::optional<QVariant>& answer) -> QCoro::Task<> {
    auto* b = new QWidget;
    b->setFixedSize(100, 100);
    // Called without options, the dialog can be dismissed, in contrast to the explicit false
    // above.
    answer = co_await n.showDialog(b);
  }(navigator, answer));
  QApplication::processEvents();
  QTest::mouseClick(navigator.dialogs().front(), Qt::LeftButton, {}, {10, 10});
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->isValid());
}

TEST(Navigator, ReplacingFadesAPictureOfTheOldScreenAway) {
  Navigator navigator;
  navigator.resize(200, 100);
  navigator.show();
  QPointer<QWidget> first = new QWidget;
  navigator.replace(first, 0);
  EXPECT_FALSE(navigator.isFading());
  auto* second = new QWidget;
  navigator.replace(second);
  EXPECT_EQ(navigator.current(), second);
  EXPECT_TRUE(navigator.isFading());
  // This carries out pending deleteLater() calls without letting time pass. The old screen is thus
  // gone while the fade still runs, which shows that the fade works on a picture and not on the
  // live widget.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  QTRY_VERIFY_WITH_TIMEOUT(!navigator.isFading(), 2000);
}

TEST(ImageSequenceAnimation, FrameByRoundingTheValue) {
  const struct {
    double value;
    int count, frame;
  } cases[] = {{0, 8, 0}, {0.07, 8, 0}, {0.08, 8, 1}, {0.5, 8, 4}, {0.99, 8, 7}, {1, 8, 7}, {0.5, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ImageSequenceAnimation::frameFor(c.value, c.count), c.frame);
  }
}

TEST(ImageSequenceAnimation, ASequenceThatDoesNotRepeatEndsOnItsLastFrameThenDrawsNothing) {
  RequestLoading spinner;  // real frames; then the same frames once, not repeating
  ImageSequenceAnimation once(1000, spinner.images(), false);
  once.resize(170, 170);
  once.show();
  ASSERT_TRUE(once.isRunning());
  // Setting the time directly makes the frame exact, with no dependence on how fast the test
  // machine runs.
  once.animation().setCurrentTime(500);
  EXPECT_EQ(once.currentFrame(), 4);  // round(0.5 × 7)
  once.animation().setCurrentTime(999);
  EXPECT_EQ(once.currentFrame(), 7);
  EXPECT_TRUE(drawsSomething(once));
  // At 999 ms the value 0.999 × 7 still rounds to the last frame; one millisecond later the
  // sequence has ended and paints nothing.
  once.animation().setCurrentTime(1000);
  EXPECT_TRUE(once.isFinished());
  EXPECT_FALSE(drawsSomething(once));

  // A repeating one goes round again; hidden, it stops.
  spinner.show();
  // This lies 250 ms into the second round of 2000 ms: 250 / 2000 × 7 = 0.875, which rounds to
  // frame 1.
  spinner.animation().setCurrentTime(2000 + 250);
  EXPECT_EQ(spinner.currentFrame(), 1);
  EXPECT_FALSE(spinner.isFinished());
  spinner.hide();
  EXPECT_FALSE(spinner.isRunning());
}

// Every picture the warm-up names is among the generated assets, and ends up in the cache.
TEST(ImageCacheService, WarmsEveryGroupWithoutAMissingPicture) {
  awaitTask(ImageCacheService::setup());
  EXPECT_EQ(ImageCacheService::failures(), 0);
  const auto groups = ImageCacheService::groups();
  ASSERT_EQ(groups.size(), 7u);
  // These sizes are kept by hand, so adding or removing a picture in a group means changing its
  // number here. The ASSERT above keeps the index within this array.
  const size_t counts[] = {4, 51, 8, 9, 8, 9, 13};
  for (size_t g = 0; g < groups.size(); ++g) {
    EXPECT_EQ(static_cast<size_t>(groups[g].size()), counts[g]) << g;
    for (const QString& asset : groups[g]) {
      QPixmap cached;
      // The asset path itself is the cache key. QPixmapCache drops entries when it is over its
      // size limit, so this also needs the limit to be large enough for all groups together.
      EXPECT_TRUE(QPixmapCache::find(asset, &cached)) << asset.toStdString();
    }
  }
}

TEST(ImagePainting, GreyFilterUsesLuminanceWeightsAndKeepsAlpha) {
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 255));
  image.setPixel(1, 0, qRgba(0, 255, 0, 255));
  image.setPixel(2, 0, qRgba(0, 0, 255, 128));
  const QImage grey = ColorFilter::grey().apply(image).convertToFormat(QImage::Format_ARGB32);
  // Red weighs 0.2126 and green 0.7152: 0.2126 × 255 is about 54 and 0.7152 × 255 about 182.
  EXPECT_EQ(grey.pixel(0, 0), qRgba(54, 54, 54, 255));
  EXPECT_EQ(grey.pixel(1, 0), qRgba(182, 182, 182, 255));
  EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 128);
  EXPECT_NEAR(qRed(grey.pixel(2, 0)), 18, 2);  // 0.0722 × 255, through premultiplication
}

TEST(ImagePainting, NineSliceKeepsCornersAndStretchesTheMiddle) {
  // A 30 × 30 picture: red 10 px corners, green edges, blue middle.
  QImage source(30, 30, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
      source.setPixel(
          x, y, edgeX && edgeY ? qRgb(255, 0, 0) : (edgeX || edgeY ? qRgb(0, 255, 0) : qRgb(0, 0, 255)));
    }
  }
  QImage target(100, 60, QImage::Format_ARGB32_Premultiplied);
  // Opaque black occurs nowhere in the source, so a spot left unpainted would fail the colour
  // checks.
  target.fill(Qt::black);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter p(&target);
    drawNineSlice(p, target.rect(), QPixmap::fromImage(source), QMargins(10, 10, 10, 10));
  }
  EXPECT_EQ(target.pixel(5, 5), qRgb(255, 0, 0));
  // In the 100 × 60 target the corners keep their 10 px, so this one covers x 90 to 99 and y 50 to
  // 59. The middle grows to x 10 to 89 and y 10 to 49, and (89, 49) below is its last pixel, where
  // a blurred or shifted seam would show.
  EXPECT_EQ(target.pixel(94, 54), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(50, 5), qRgb(0, 255, 0));
  EXPECT_EQ(target.pixel(5, 30), qRgb(0, 255, 0));
  EXPECT_EQ(target.pixel(50, 30), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(89, 49), qRgb(0, 0, 255));
}

// A view model with the error state, as the sign-in model has it.
class ErrorModel : public ErrorMixin {
 public:
  int changes = 0;

 protected:
  void errorChanged() override { ++changes; }
};

// The shape of result that handleError() is given. An absent `error` means success, and an error
// may still come without a code.
struct FailedResult {
  struct Error {
    std::optional<int> errorCode;
  };
  std::optional<Error> error;
};

TEST(ErrorDialog, ShowsTheTextOfTheCodeOrTheCommonHintAndClearsTheErrorOnConfirm) {
  // The services are singletons that outlive a test, so each test here loads the texts it needs
  // instead of relying on what an earlier one left behind.
  Singleton::getInstance<ConststringService>().initData(nlohmann::json::array(
      {{{"id", "LoginErrorHint"}, {"en", "Wrong key"}, {"zh_tw", "金鑰錯誤"}},
       {{"id", "AccountServerErrorCommonHint"}, {"en", "Try again"}, {"zh_tw", "請再試一次"}}}));
  Singleton::getInstance<AppSettings>().setLang(QStringLiteral("en"));
  // 10003 has its own text, while 500 is missing from the table and so falls back to the common
  // hint.
  const ErrorMixin::ErrorTable table = {{10003, QStringLiteral("LoginErrorHint")}};
  Navigator navigator;
  navigator.resize(800, 700);
  navigator.show();
  const struct {
    std::optional<int> code;
    QString message, detail;
  } cases[] = {{10003, QStringLiteral("Wrong key"), QStringLiteral("[10003]")},
               {500, QStringLiteral("Try again"), QStringLiteral("[500]")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    ErrorModel model;
    model.handleError(FailedResult{FailedResult::Error{c.code}}, table);
    DialogRoute* route = showErrorDialog(navigator, model);
    ASSERT_NE(route, nullptr);
    auto* content = route->findChild<DialogContent*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->messageText(), c.message);
    EXPECT_EQ(content->detailText(), c.detail);
    auto* confirm = route->findChild<ConfirmIcon*>();
    ASSERT_NE(confirm, nullptr);
    // Confirming closes the dialog and clears the model's error before tap() returns. A further
    // showErrorDialog() then finds no error and returns null.
    confirm->tap();
    EXPECT_TRUE(navigator.dialogs().empty());
    EXPECT_FALSE(model.hasError());
    EXPECT_EQ(showErrorDialog(navigator, model), nullptr) << "nothing left to show";
  }
  ErrorModel fine;
  fine.handleError(FailedResult{}, table);
  EXPECT_EQ(showErrorDialog(navigator, fine), nullptr);
}

TEST(ErrorDialog, TheKeyboardConfirmsADialogWithOnlyAConfirmButtonAndGetsItsFocusBack) {
  Singleton::getInstance<ConststringService>().initData(nlohmann::json::array(
      {{{"id", "AccountServerErrorCommonHint"}, {"en", "Try again"}, {"zh_tw", "請再試一次"}}}));
  Navigator navigator;
  navigator.resize(800, 700);
  auto* field = new QLineEdit(&navigator);
  navigator.show();
  navigator.activateWindow();
  // A widget gets keyboard focus only in an active window, so the focus checks below would be
  // meaningless before this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    ErrorModel model;
    model.handleError(FailedResult{FailedResult::Error{500}}, {});
    ASSERT_TRUE(model.hasError());
    DialogRoute* route = showErrorDialog(navigator, model);
    ASSERT_NE(route, nullptr);
    EXPECT_FALSE(field->hasFocus()) << "the dialog has the keyboard";
    // The key goes to whatever holds the focus and not to the route directly, so the test also
    // covers the dialog having taken the focus.
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_TRUE(navigator.dialogs().empty());
    EXPECT_FALSE(model.hasError());
    EXPECT_TRUE(field->hasFocus());
  }
  // A dialog with buttons of its own is left to them.
  bool confirmed = false;
  // The last argument builds a button of the dialog's own, and with it Return neither runs the
  // action nor closes the dialog.
  showConfirmDialog(
      navigator, QStringLiteral("Sure?"), std::nullopt, [&] { confirmed = true; },
      [](std::function<void()> confirm) { return defaultCloseButton(std::move(confirm)); });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(navigator.dialogs().size(), 1u);
}

TEST(ErrorDialog, AFatalOneEndsTheProgramWithCodeZeroAndTheCloseCrossClosesItsRoute) {
  Singleton::getInstance<ConststringService>().initData(nlohmann::json::array(
      {{{"id", "AccountServerErrorCommonHint"}, {"en", "Try again"}, {"zh_tw", "請再試一次"}}}));
  Singleton::getInstance<AppSettings>().setLang(QStringLiteral("zhTw"));
  Navigator navigator;
  navigator.resize(800, 700);
  navigator.show();
  std::optional<int> exitCode;
  // The exit is passed in as a callback, so the test can record the code instead of ending its own
  // process.
  DialogRoute* fatal = showFatalDialog(navigator, QStringLiteral("AccountServerErrorCommonHint"),
                                       [&](int code) { exitCode = code; });
  EXPECT_EQ(fatal->findChild<DialogContent*>()->messageText(), QStringLiteral("請再試一次"));
  QTest::mouseClick(fatal, Qt::LeftButton, {}, {5, 5});  // not dismissible
  EXPECT_FALSE(exitCode);
  fatal->findChild<ConfirmIcon*>()->tap();
  EXPECT_EQ(exitCode, 0);

  int closed = 0;
  DialogWrapperDef def;
  def.showCloseButton = true;
  def.onClose = [&] { ++closed; };
  auto* box = new DialogWrapper(def);
  navigator.pushDialog(box);
  ASSERT_NE(box->closeButton(), nullptr);
  EXPECT_EQ(box->closeButton()->geometry(), QRect(600 - 50, 0, 50, 50)) << "top right";
  box->closeButton()->press();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(navigator.dialogs().empty());
}

TEST(SkeletonView, ControllerWorksOnlyAfterLoadingAndReportsTrackEventsByKind) {
  // Declared before the controller and the view because the listener writes to it by reference;
  // locals are destroyed in reverse order, so it outlives both.
  std::vector<skeleton::EventType> kinds;
  int initialised = 0;
  // This callback runs once loading is done, which makes it the place for the listener and the
  // first animation. Setting the listener first lets it hear the Start event of that animation.
  auto controller = std::make_shared<SkeletonController>([&](SkeletonController& c) {
    ++initialised;
    c.setEventListener([&](skeleton::EventType kind, const skeleton::Event*) { kinds.push_back(kind); });
    c.setAnimation("click_L", false);
  });
  SkeletonView view({QStringLiteral("assets/spine/efx_mouse_01/efx_mouse_01.atlas.txt"),
                     QStringLiteral("assets/spine/efx_mouse_01/efx_mouse_01.json"), "click_L"},
                    controller);
  view.resize(90, 90);
  view.show();
  try {
    controller->setAnimation("move", true);
    // Reached only if setAnimation() did not throw; FAIL() then leaves the test at once.
    FAIL() << "used before loading";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Controller is not initialized yet.");
  }
  QTRY_VERIFY_WITH_TIMEOUT(view.isLoaded(), 2000);
  EXPECT_EQ(initialised, 1);
  EXPECT_FALSE(view.bounds().empty());
  EXPECT_TRUE(view.isTicking());
  EXPECT_TRUE(drawsSomething(view));
  // Played to its end: start and complete reported, and the clock stops on the last pose.
  for (int i = 0; i < 100 && view.isTicking(); ++i) view.advance(0.1f);
  EXPECT_FALSE(view.isTicking());
  ASSERT_GE(kinds.size(), 2u);
  EXPECT_EQ(kinds.front(), skeleton::EventType::Start);
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), skeleton::EventType::Complete), kinds.end());
  // A new looping animation wakes it.
  controller->setAnimation("move", true);
  EXPECT_TRUE(view.isTicking());
}

}  // namespace
}  // namespace fluzz::test
