// The first-run tutorial's layer, the instructions carousel and the settings page against the
// real services (generated content, the preferences file of the test's application directory,
// the window-control channel's test platform), drawn offscreen.
#include <gtest/gtest.h>

#include <qcoro/qcoronetworkreply.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "client_test_env.h"
#include "my_game/dev_content.h"
#include "pane_control/frame_service.h"
#include "screen_texts.h"
#include "service/account_service.h"
#include "service/app_settings.h"
#include "service/fluzz_collection_service.h"
#include "service/game_achievement_service.h"
#include "service/language_service.h"
#include "service/setting_page_data_service.h"
#include "service/setting_service.h"
#include "service/shared_preferences_service.h"
#include "utils/frame_scheduler.h"
#include "utils/get_lang_text.h"
#include "utils/singleton.h"
#include "widgets/achievement/achievement_dialog.h"
#include "widgets/draggable_book/draggable_book.h"
#include "widgets/game/my_game_widget.h"
#include "widgets/home/home_view.h"
#include "widgets/home/home_view_model.h"
#include "widgets/setting/setting_page_view.h"
#include "widgets/setting/setting_page_view_model.h"
#include "widgets/share/close_button.h"
#include "widgets/share/confirm_icon.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/fluzz_tips.h"
#include "widgets/share/form_button.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/image_sequence_animation.h"
#include "widgets/share/navigator.h"
#include "widgets/share/picture_button.h"
#include "widgets/share/url_launcher.h"
#include "widgets/tutorial/instructions_carousel.h"
#include "widgets/tutorial/tutorial_step_view.h"

namespace fluzz::test {
namespace {

// Drives the tutorial layer, the instructions carousel and the settings page with simulated
// clicks, notifier calls and plug-in messages, then checks the widgets, the stored settings and
// the recorded window calls. The base fixture installs content and texts before it takes the
// settings singleton; a test then either calls makeModel and lays a view over it, or builds a
// whole HomeView. The settings object is the shared state: changing its step or its completed flag
// is what moves the tutorial on. SettingPageTest and AchievementBadgeTest build on this setup, so
// their overrides call it.
class TutorialSettingsTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    DevContent::install(QStringLiteral(FLUZZ_BIN_DIR "/../content"));
    installScreenTexts(QStringLiteral(FLUZZ_BIN_DIR "/../content"));
    settings = &Singleton::getInstance<AppSettings>();
  }
  // The fixture lets go of its model first, while the settings it was built from and the base
  // fixture's surroundings are still in place.
  void TearDown() override {
    model.reset();
    ClientTest::TearDown();
  }
  // Tests that need working controls call this before openPage. Without the flag the page shows
  // 100% for both sounds and ignores most clicks, as
  // BeforeTheTutorialEndsOnlyInstructionsAndQuitAct checks.
  static void completeTutorialFor(AppSettings* s) { s->setCompletedTutorial(true); }
  // The delegate reports 1920 × 1080 whatever size the test's own window has, so a position that
  // depends on the model's window size must be worked out from these numbers. Calling it again
  // replaces the earlier model.
  void makeModel() {
    HomeViewModel::Delegate delegate;
    delegate.windowSize = [] { return QSize(1920, 1080); };
    delegate.showOfflineDialog = [] {};
    model = std::make_shared<HomeViewModel>(*settings, collision, countDown, delegate);
  }

  AppSettings* settings = nullptr;
  // Both notifiers are handed to the model. They are declared ahead of it, and members are
  // destroyed in reverse order, so they outlive it.
  CollisionNotify collision;
  CountDownNotify countDown;
  std::shared_ptr<HomeViewModel> model;
};

// Step 5 is followed by the waiting hint of step 6 unless two pets collide within the merge wait.
// The test plays the quick case, 4 → 5 → 7, and records the step at each settings change, so that
// even a brief visit to 6 would be noticed.
TEST_F(TutorialSettingsTest, ACollisionSoonAfterTheSecondPetSkipsTheWaitingHint) {
  makeModel();
  QWidget window;
  window.resize(1920, 1080);
  TutorialStepView view(*model, &window);
  window.show();
  std::vector<int> steps;
  Subscription seen = settings->addListener([&] { steps.push_back(settings->tutorialStep()); });

  settings->setTutorialStep(4);
  ASSERT_NE(view.card(), nullptr);
  EXPECT_EQ(view.card()->text(), getLangText(QStringLiteral("TutorialHint04")));
  EXPECT_FALSE(view.card()->text().isEmpty());
  // The second pet from the book: step 5, and the pets meet within the 2 s.
  model->tutorialStepViewModel().updateStep(model->draggableBookViewModel());
  EXPECT_EQ(view.shownStep(), 5);
  // Card of step 5: right −460, bottom 0 from the 74 × 74 box in the middle.
  const QRect anchor = view.anchorRect();
  // The box is centred: (1920 − 74) / 2 = 923 and (1080 − 74) / 2 = 503.
  EXPECT_EQ(anchor, QRect(923, 503, 74, 74));
  // The inset is negative, so the card reaches past the box. QRect::right() is the last pixel
  // inside, here 923 + 74 − 1 = 996, which puts the card's right edge at 1456; both sides count
  // the same way, so the one-pixel difference cancels out.
  EXPECT_EQ(view.card()->geometry().right(), anchor.right() + 460);
  EXPECT_EQ(view.card()->geometry().bottom(), anchor.bottom());
  collision.onCollision(false);
  EXPECT_EQ(view.shownStep(), 7);
  EXPECT_EQ(view.card()->text(), getLangText(QStringLiteral("TutorialHint07")));

  // The condition is never true, so this simply keeps the event loop running for the whole time.
  // The 400 ms on top of the merge wait give a timer left over from step 5 the chance to fire and
  // spoil the step.
  waitUntil([] { return false; }, TutorialStepViewModel::kMergeWaitMs + 400);
  EXPECT_EQ(settings->tutorialStep(), 7);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), 6), 0) << "the waiting hint was never shown";
  EXPECT_TRUE(Singleton::getInstance<FluzzCollectionService>().showNewFluzzIds().contains(
      QString::fromLatin1(TutorialStepViewModel::kSamplePetId)));
}

TEST_F(TutorialSettingsTest, TheFirstPanelStartsTheTutorialAndTheLastEndsIt) {
  makeModel();
  ASSERT_TRUE(model->isFake());
  auto& collection = Singleton::getInstance<FluzzCollectionService>();
  // A mark is planted before the view exists. Without it, the later check that nothing is marked
  // new would pass even if the first panel cleared nothing.
  collection.addShowNewFluzzId(QStringLiteral("fluzz_007"));
  QWidget window;
  window.resize(1600, 900);
  TutorialStepView view(*model, &window);
  window.show();

  // Step 1: the panel in the middle, nothing marked new any more; its confirm goes to step 2.
  ASSERT_NE(view.panel(), nullptr);
  EXPECT_EQ(view.panel()->text(), getLangText(QStringLiteral("TutorialHint01")));
  EXPECT_FALSE(view.panel()->text().isEmpty());
  // Both centres are rounded to whole pixels in the same way; for 1600 × 900 that gives (799,
  // 449).
  EXPECT_EQ(view.panel()->geometry().center(), QRect(0, 0, 1600, 900).center());
  EXPECT_TRUE(collection.showNewFluzzIds().isEmpty());
  QTest::mouseClick(view.panel(), Qt::LeftButton, {}, view.panel()->rect().topLeft() + QPoint(5, 5));
  EXPECT_EQ(settings->tutorialStep(), 1) << "only the confirm button advances";
  // The panel takes the pointer on the see-through layer: its rectangle is registered.
  FrameScheduler::instance().runPostFrameCallbacks();
  // Worked out now, in screen coordinates, and kept: at step 2 panel() is null, yet the same
  // rectangle is needed to show that it was taken off the list.
  const QRect panelOnScreen(view.panel()->mapToGlobal(QPoint(0, 0)), view.panel()->size());
  // Counting instead of searching also catches a rectangle that was registered twice. The list is
  // fetched anew on each call, so the same lambda serves before and after the step changes.
  const auto registered = [&] {
    const std::vector<QRect> rects = FrameService::instance().rects();
    return std::count(rects.begin(), rects.end(), panelOnScreen);
  };
  EXPECT_EQ(registered(), 1);
  QTest::mouseClick(view.panel()->confirmButton(), Qt::LeftButton);
  EXPECT_EQ(settings->tutorialStep(), 2);
  // The list is read only after the post-frame callbacks have been run by hand, as for the panel
  // before; read any sooner, it could still hold the old rectangle.
  FrameScheduler::instance().runPostFrameCallbacks();
  EXPECT_EQ(registered(), 0) << "a card lets the pointer through";
  EXPECT_EQ(view.panel(), nullptr);
  EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents)) << "cards let the pointer through";

  // Step 16 with the book open: the book closes (the close and the home screen's toggle
  // together), nothing is new; the confirm ends the tutorial for good.
  auto& book = model->draggableBookViewModel();
  book.toggleIsOpen();
  collection.addShowNewFluzzId(QStringLiteral("fluzz_002"));
  settings->setTutorialStep(TutorialStepViewModel::kLastStep);
  ASSERT_NE(view.panel(), nullptr);
  EXPECT_EQ(view.panel()->text(), getLangText(QStringLiteral("TutorialHint11")));
  EXPECT_TRUE(collection.showNewFluzzIds().isEmpty());
  // The panel and the cleared marks are expected at once, but the closing of the book may take
  // some turns of the event loop, so it is polled.
  ASSERT_TRUE(waitUntil([&] { return !book.isOpen(); }, 1000));

  QTest::mouseClick(view.panel()->confirmButton(), Qt::LeftButton);
  EXPECT_TRUE(settings->completedTutorial());
  EXPECT_EQ(settings->tutorialStep(), 1);
  EXPECT_FALSE(model->isFake());
  auto& prefs = Singleton::getInstance<SharedPreferencesService>();
  // Preferences are written asynchronously, so the test waits for the service to be idle before
  // reading back. The optional in the next check tells a stored true from a key that was never
  // written.
  QCoro::waitFor(prefs.whenIdle());
  EXPECT_EQ(QCoro::waitFor(prefs.getBool(QStringLiteral("completedTutorial"))), std::optional<bool>(true));

  // Completed: nothing drawn, whatever the step says.
  EXPECT_EQ(view.shownStep(), 0);
  // Step 5 brings up a card while the tutorial runs, as the collision test shows; here the
  // completed flag must outweigh the step number.
  settings->setTutorialStep(5);
  EXPECT_EQ(view.card(), nullptr);
  EXPECT_EQ(view.panel(), nullptr);
}

TEST_F(TutorialSettingsTest, TheHomeScreenLaysTheTutorialOverTheWorldAndTheBadge) {
  Navigator navigator;
  navigator.resize(1280, 800);
  auto* home = new HomeView(nullptr, [](int) {});
  navigator.replace(home, 0);
  navigator.show();
  // The layers are looked up only once the home screen reports its window as set up; the tutorial
  // layer is not asked for any sooner.
  ASSERT_TRUE(waitUntil([&] { return home->isWindowSetUp(); }, 5000));
  TutorialStepView* tutorial = home->tutorialStepView();
  ASSERT_NE(tutorial, nullptr);
  EXPECT_EQ(tutorial->objectName(), QStringLiteral("tutorialStepKey"));
  EXPECT_EQ(tutorial->geometry(), home->rect());
  ASSERT_NE(tutorial->panel(), nullptr) << "a new player starts at the first panel";
  // Children are stacked bottom to top in list order.
  const QObjectList layers = home->children();
  const auto depth = [&](QObject* layer) { return layers.indexOf(layer); };
  EXPECT_LT(depth(home->draggableBook()), depth(home->gameWidget()));
  EXPECT_LT(depth(home->gameWidget()), depth(home->achievementDialog()));
  EXPECT_LT(depth(home->achievementDialog()), depth(tutorial));
  // The home screen and the layer follow the new size through events, so the geometry is awaited
  // first. Only then does it make sense to compare the panel's centre with the screen's.
  navigator.resize(1600, 900);
  ASSERT_TRUE(waitUntil([&] { return tutorial->geometry() == home->rect(); }, 1000));
  EXPECT_EQ(tutorial->panel()->geometry().center(), home->rect().center());
}

TEST_F(TutorialSettingsTest, TheCarouselShowsTheLanguagesPicturesAndItsArrowsGreyAtTheEnds) {
  struct Case {
    const char* lang;
    const char* suffix;
  };
  for (const Case& c : {Case{"en", "_en.png"}, Case{"zhTw", "_zh-tw.png"}}) {
    SCOPED_TRACE(c.lang);
    settings->setLang(QString::fromLatin1(c.lang));
    InstructionsCarousel carousel(*settings);
    ASSERT_EQ(carousel.pictures().size(), InstructionsCarousel::kPageCount);
    // The suffix alone would accept a mistyped name, so each picture is also loaded; a null pixmap
    // means that the file is not in the bundle.
    for (const QString& picture : carousel.pictures()) {
      EXPECT_TRUE(picture.endsWith(QLatin1String(c.suffix))) << picture.toStdString();
      EXPECT_FALSE(cachedPixmap(picture).isNull()) << picture.toStdString() << " is bundled";
    }
  }
  // The loop above ends with zhTw, so this carousel starts with the Chinese pictures and the later
  // switch to English is a real change.
  InstructionsCarousel carousel(*settings);
  carousel.resize(1200, 800);
  carousel.show();
  // First page: the left arrow is grey and does nothing.
  EXPECT_EQ(carousel.leftArrow()->picture(), QStringLiteral("assets/images/btn_arrow_gy.png"));
  EXPECT_EQ(carousel.rightArrow()->picture(), QStringLiteral("assets/images/btn_arrow_ye.png"));
  QTest::mouseClick(carousel.leftArrow(), Qt::LeftButton);
  EXPECT_EQ(carousel.currentPage(), 0);
  // Three clicks lead from page 0 to page 3; the fourth and fifth land on the grey arrow and must
  // be ignored. The page number has to move with each click, as nothing waits in between.
  for (int i = 0; i < 5; ++i) QTest::mouseClick(carousel.rightArrow(), Qt::LeftButton);
  EXPECT_EQ(carousel.currentPage(), 3) << "the last page stops the right arrow";
  EXPECT_EQ(carousel.rightArrow()->picture(), QStringLiteral("assets/images/btn_arrow_gy.png"));
  EXPECT_EQ(carousel.leftArrow()->picture(), QStringLiteral("assets/images/btn_arrow_ye.png"));
  // The pictures follow a change of language at once.
  settings->setLang(QStringLiteral("en"));
  EXPECT_TRUE(carousel.pictures().front().endsWith(QLatin1String("_en.png")));

  // Only the first number of the version is shown, so 2.5.1 becomes V.2; an empty version gives
  // N/A.
  EXPECT_EQ(InstructionsCarousel::versionText(QStringLiteral("2.5.1")), QStringLiteral("V.2"));
  EXPECT_EQ(InstructionsCarousel::versionText(QString()), QStringLiteral("N/A"));
}

TEST_F(TutorialSettingsTest, ARestartInTheMiddleStartsAgainAtStepOneInDemonstrationMode) {
  settings->setTutorialStep(9);
  QCoro::waitFor(Singleton::getInstance<SharedPreferencesService>().whenIdle());
  // The next run's settings, read from the same preferences file.
  AppSettings nextRun;
  // Loading brings back neither the step nor a completed flag: step 9 was set, yet the new object
  // starts at 1. The wait for idle preferences before it makes sure the file already holds what
  // the first run had to write.
  QCoro::waitFor(nextRun.loadLang());
  EXPECT_EQ(nextRun.tutorialStep(), 1);
  EXPECT_FALSE(nextRun.completedTutorial());
  HomeViewModel::Delegate delegate;
  delegate.windowSize = [] { return QSize(1280, 800); };
  auto home = std::make_shared<HomeViewModel>(nextRun, collision, countDown, delegate);
  EXPECT_TRUE(home->isFake());
  QWidget window;
  window.resize(1280, 800);
  TutorialStepView view(*home, &window);
  EXPECT_EQ(view.shownStep(), 1);
  EXPECT_NE(view.panel(), nullptr);
  // This model is a local, not the fixture's, so TearDown does not deal with it. It is disposed by
  // hand while nextRun, which it was built from, still exists.
  home->dispose();
}

// The browser is replaced by a function that records the address and answers as the case asks. The
// file address and the bare program name run with a working browser, so their error can only come
// from the address check, and nothing may be recorded. The second https case is the opposite: the
// address gets through, the browser fails, and the same message is raised.
TEST(UrlLauncherTest, OnlyWebAddressesReachTheBrowserAndAFailureIsRaised) {
  std::vector<QUrl> opened;
  bool browserWorks = true;
  UrlLauncher original = urlLauncher();
  urlLauncher() = [&](const QUrl& url) {
    opened.push_back(url);
    return browserWorks;
  };
  struct Case {
    const char* address;
    bool browserWorks;
    bool reachesBrowser;
  };
  for (const Case& c :
       {Case{"https://www.fluzz.example/", true, true}, Case{"http://127.0.0.1:8/a?b=c", true, true},
        Case{"https://www.fluzz.example/", false, true}, Case{"file:///etc/passwd", true, false},
        Case{"calc.exe", true, false}}) {
    SCOPED_TRACE(c.address);
    opened.clear();
    browserWorks = c.browserWorks;
    const QString address = QString::fromLatin1(c.address);
    // Success needs both a web address and a working browser; the other combinations must end in
    // the exception carrying the address as it was given.
    if (c.browserWorks && c.reachesBrowser) {
      EXPECT_NO_THROW(launchAddress(address));
    } else {
      try {
        launchAddress(address);
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Could not launch ") + address);
      }
    }
    ASSERT_EQ(opened.size(), c.reachesBrowser ? 1u : 0u);
    if (c.reachesBrowser) {
      EXPECT_EQ(opened.front().toString(), address);
    }
  }
  urlLauncher() = original;
}

// Shows the settings page alone in a navigator, so that the questions and dialogs it opens can be
// counted there. Exit codes are collected instead of ending the process. The navigator is 1600 ×
// 900, while the model still reports 1920 × 1080.
class SettingPageTest : public TutorialSettingsTest {
 protected:
  void SetUp() override {
    TutorialSettingsTest::SetUp();
    data = &Singleton::getInstance<SettingPageDataService>();
    navigator.resize(1600, 900);
  }
  // The page as the book shows it, in a window of its own.
  SettingPageView& openPage() {
    // Builds a fresh model with every call. Settings that should already hold when the page opens,
    // such as the language or the completed tutorial, are made before it.
    makeModel();
    auto* page =
        new SettingPageView(model->draggableBookViewModel().openBookViewModel().settingPageViewModel(),
                            [this](int code) { exitCodes.push_back(code); });
    navigator.replace(page, 0);
    navigator.show();
    return *page;
  }
  // Can be used only after openPage, since the model is null until then.
  SettingPageViewModel& pageModel() {
    return model->draggableBookViewModel().openBookViewModel().settingPageViewModel();
  }
  SettingPageDataService* data = nullptr;
  Navigator navigator;
  std::vector<int> exitCodes;
};

TEST_F(SettingPageTest, PercentRowsStopAtTheEndsOfTheirRange) {
  completeTutorialFor(settings);
  SettingPageView& page = openPage();
  NumberSelect* volume = page.leftSide()->volume()->select();
  struct Case {
    int value;
    int left, right;
    bool leftGrey, rightGrey;
  };
  // A step is 10 and the target stays within 0 to 100: at 100 the right arrow would lead to 110
  // and is held at 100, at 0 the left one stays at 0, and at 50 they lead to 40 and 60. An arrow
  // is grey exactly where its target equals the current value.
  for (const Case& c :
       {Case{100, 90, 100, false, true}, Case{0, 0, 10, true, false}, Case{50, 40, 60, false, false}}) {
    SCOPED_TRACE(c.value);
    QCoro::waitFor(pageModel().setVolume(c.value));
    EXPECT_EQ(volume->text(), QString::number(c.value) + QLatin1Char('%'));
    EXPECT_EQ(volume->leftArrow()->value(), c.left);
    EXPECT_EQ(volume->rightArrow()->value(), c.right);
    EXPECT_EQ(volume->leftArrow()->isGrey(), c.leftGrey);
    EXPECT_EQ(volume->rightArrow()->isGrey(), c.rightGrey);
    EXPECT_EQ(volume->rightArrow()->picture().endsWith(QLatin1String("btn_arrow_gy_s.png")), c.rightGrey);
  }
  // At 100 the grey right arrow reports 100 again; the left one goes down a step.
  QCoro::waitFor(pageModel().setVolume(100));
  QTest::mouseClick(volume->rightArrow(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return data->intValue(SettingKey::volume) == 100; }, 500));
  QTest::mouseClick(volume->leftArrow(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return data->intValue(SettingKey::volume) == 90; }, 1000));
  EXPECT_EQ(volume->text(), QStringLiteral("90%"));
}

TEST_F(SettingPageTest, BeforeTheTutorialEndsOnlyInstructionsAndQuitAct) {
  // The stored values are chosen so that an ignored click can be told from one without effect:
  // volume 40 differs from the 100% on show, two monitors make the right screen a real choice, and
  // with zhTw the left language arrow would lead back to English.
  QCoro::waitFor(data->setVolume(40));
  QCoro::waitFor(data->setWindowLevelToNormal(false));
  pane->dual = true;
  settings->setLang(QStringLiteral("zhTw"));
  SettingPageView& page = openPage();
  LeftSide& left = *page.leftSide();
  ASSERT_TRUE(waitUntil([&] { return pageModel().hasDualScreen(); }, 1000));
  EXPECT_EQ(left.volume()->select()->text(), QStringLiteral("100%")) << "full volume during the tutorial";
  EXPECT_EQ(left.soundEffect()->select()->text(), QStringLiteral("100%"));

  QTest::mouseClick(left.volume()->select()->leftArrow(), Qt::LeftButton);
  QTest::mouseClick(left.windowLevel()->checkbox(), Qt::LeftButton);
  QTest::mouseClick(left.autoOpen()->checkbox(), Qt::LeftButton);
  QTest::mouseClick(left.lang()->leftArrow(), Qt::LeftButton);
  QTest::mouseClick(left.rightScreen()->checkbox(), Qt::LeftButton);
  QTest::mouseClick(page.rightSide()->credits(), Qt::LeftButton);
  QTest::mouseClick(page.rightSide()->webSite(), Qt::LeftButton);
  // Settings are changed asynchronously, so a click that wrongly got through might show its effect
  // late; the pause gives it time before the values are compared.
  waitUntil([] { return false; }, 200);
  EXPECT_EQ(data->intValue(SettingKey::volume), 40);
  EXPECT_FALSE(data->boolValue(SettingKey::windowLevelToNormal));
  EXPECT_FALSE(data->boolValue(SettingKey::autoOpenApp));
  EXPECT_EQ(settings->lang(), QStringLiteral("zhTw"));
  EXPECT_EQ(data->intValue(SettingKey::screenIndex), 0);
  EXPECT_TRUE(navigator.dialogs().empty()) << "no monitor question, no credits";

  // The instructions work, and at step 14 they carry the tutorial to 15, then 16 on closing.
  settings->setTutorialStep(14);
  QTest::mouseClick(page.rightSide()->instructions(), Qt::LeftButton);
  EXPECT_EQ(settings->tutorialStep(), 15);
  ASSERT_EQ(navigator.dialogs().size(), 1u);
  auto* box = navigator.dialogs().front()->content()->findChild<DialogWrapper*>();
  ASSERT_NE(box, nullptr);
  // 76% of 1600 is 1216 and 94% of 900 is 846.
  EXPECT_EQ(box->size(), QSize(qRound(1600 * 0.76), qRound(900 * 0.94))) << "a window below 1080 high";
  EXPECT_NE(navigator.dialogs().front()->content()->findChild<FluzzTips*>(), nullptr)
      << "the tutorial's card";
  box->closeButton()->press();
  EXPECT_TRUE(navigator.dialogs().empty());
  EXPECT_EQ(settings->tutorialStep(), 16);

  // Quit asks first; "yes" ends the program with 0.
  QTest::mouseClick(page.rightSide()->quit(), Qt::LeftButton);
  ASSERT_EQ(navigator.dialogs().size(), 1u);
  auto icons = navigator.dialogs().front()->findChildren<ConfirmIcon*>();
  ASSERT_EQ(icons.size(), 2);
  // The first icon is "yes" and the last "no"; the monitor question below relies on the same
  // order.
  icons.front()->tap();
  EXPECT_EQ(exitCodes, std::vector<int>{0});
}

TEST_F(SettingPageTest, MonitorsCanOnlyBeChosenWithTwoAndAfterAQuestion) {
  completeTutorialFor(settings);
  pane->dual = false;
  SettingPageView& page = openPage();
  ScreenControl& left = *page.leftSide()->leftScreen();
  ScreenControl& right = *page.leftSide()->rightScreen();
  // Waits until the page has asked the window plug-in about monitors, so that the grey controls
  // reflect an answer and not just an early state.
  ASSERT_TRUE(waitUntil(
      [&] { return std::count(pane->calls.begin(), pane->calls.end(), "hasDualScreen") > 0; }, 1000));
  EXPECT_TRUE(left.isGrey());
  EXPECT_TRUE(right.isGrey());
  EXPECT_TRUE(left.checkbox()->value());
  QTest::mouseClick(right.checkbox(), Qt::LeftButton);
  EXPECT_TRUE(navigator.dialogs().empty()) << "one monitor: nothing to choose";

  // A second monitor appears: the plug-in reports it and the controls come alive.
  pane->dual = true;
  // Changing the flag alone tells the page nothing. The message makes it look again, so the flag
  // has to be set first.
  pane->pluginSide.invokeMethod("onDisplayChange");
  ASSERT_TRUE(waitUntil([&] { return !right.isGrey(); }, 1000));
  QTest::mouseClick(left.checkbox(), Qt::LeftButton);
  EXPECT_TRUE(navigator.dialogs().empty()) << "the monitor in use asks nothing";
  QTest::mouseClick(right.checkbox(), Qt::LeftButton);
  ASSERT_EQ(navigator.dialogs().size(), 1u);
  auto icons = navigator.dialogs().front()->findChildren<ConfirmIcon*>();
  ASSERT_EQ(icons.size(), 2);
  icons.back()->tap();
  EXPECT_TRUE(navigator.dialogs().empty());
  EXPECT_EQ(data->intValue(SettingKey::screenIndex), 0) << "\"no\" changes nothing";
  QTest::mouseClick(right.checkbox(), Qt::LeftButton);
  navigator.dialogs().front()->findChildren<ConfirmIcon*>().front()->tap();
  ASSERT_TRUE(waitUntil([&] { return data->intValue(SettingKey::screenIndex) == 1; }, 1000));
  ASSERT_TRUE(waitUntil([&] { return right.checkbox()->value(); }, 1000));
  EXPECT_FALSE(left.checkbox()->value());
  // Looks for the call anywhere in the record, as others may follow it; the check after unplugging
  // asks for the last call instead.
  EXPECT_NE(std::find(pane->calls.begin(), pane->calls.end(), "moveToScreen:1"), pane->calls.end());

  // The second monitor is unplugged while the window is on it: back to the first.
  pane->dual = false;
  // This time a different message reports the change. With index 1 in use and one monitor left,
  // the window returns to index 0 without a question.
  pane->pluginSide.invokeMethod("changeScreenResolution");
  ASSERT_TRUE(waitUntil([&] { return data->intValue(SettingKey::screenIndex) == 0; }, 1000));
  EXPECT_EQ(pane->calls.back(), "moveToScreen:0");
  EXPECT_TRUE(left.isGrey());
}

TEST_F(SettingPageTest, ChoosingTheLanguageInUseDoesNothing) {
  completeTutorialFor(settings);
  settings->setLang(QStringLiteral("en"));
  SettingPageView& page = openPage();
  LangSelect& lang = *page.leftSide()->lang();
  EXPECT_EQ(lang.text(), QStringLiteral("English"));
  EXPECT_TRUE(lang.leftArrow()->isGrey());
  int changes = 0;
  // Subscribed after the language is set and the page is open, so only changes caused by the
  // clicks are counted.
  Subscription counted = settings->addListener([&] { ++changes; });
  QTest::mouseClick(lang.leftArrow(), Qt::LeftButton);
  waitUntil([] { return false; }, 100);
  EXPECT_EQ(changes, 0);
  QTest::mouseClick(lang.rightArrow(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return settings->lang() == QStringLiteral("zhTw"); }, 1000));
  EXPECT_EQ(lang.text(), QStringLiteral("繁體中文"));
  // The settings object and the language service must agree, so the service is asked separately.
  EXPECT_EQ(QCoro::waitFor(LanguageService::instance().getCurrentLanguage()), QStringLiteral("zhTw"));
}

// The address is taken by value because the coroutine is suspended while the network works; the
// copy lives in its frame, where a reference could outlast the caller's string. The status is read
// before the reply is given up, and it is 0 if no HTTP answer came.
QCoro::Task<int> pageStatus(QString address) {
  QNetworkAccessManager network;
  QNetworkReply* reply = co_await network.get(QNetworkRequest(QUrl(address)));
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  reply->deleteLater();
  co_return status;
}

class AchievementBadgeTest : public TutorialSettingsTest {
 protected:
  // Tokens are signed with the key the server's achievements page checks.
  void SetUp() override {
    // Set before the base setup so that it is there for whatever reads it from then on. It must
    // equal the key given to startServer in the test, or the page would refuse the player's token.
    qputenv("FLUZZ_ACHIEVEMENT_KEY", "screen-test-achievements");
    TutorialSettingsTest::SetUp();
  }
  void TearDown() override {
    TutorialSettingsTest::TearDown();
    // The environment belongs to the whole process, so the key is removed again for the tests that
    // follow.
    qunsetenv("FLUZZ_ACHIEVEMENT_KEY");
  }
};

TEST_F(AchievementBadgeTest, OneBadgeWaitsForTheClickAndTheCongratulationLinksToThePage) {
  startServer({"--achievement-key", "screen-test-achievements"});
  auto& account = Singleton::getInstance<AccountService>();
  ASSERT_FALSE(
      QCoro::waitFor(account.fetchLogin(QString::fromStdString(appKey), QString::fromStdString(email)))
          .isFail());
  // As the sign-in leaves it: the player's achievement counters, stored.
  auto& achievements = Singleton::getInstance<GameAchievementService>();
  // The player must be signed in before this, since the call dereferences account.user().
  auto starting = achievements.initializeWithUrl(
      Singleton::getInstance<SettingService>().gameAchievementUrl(), *account.user());
  QCoro::waitFor(std::move(starting));

  Navigator navigator;
  navigator.resize(1600, 900);
  auto* host = new QWidget;
  navigator.replace(host, 0);
  navigator.show();
  int bookCloses = 0;
  // Lives on the stack although host is its parent. It is declared after navigator and so
  // destroyed first, taking itself off its parent's list before host goes.
  AchievementDialog dialog(
      achievements, [&] { ++bookCloses; }, host);
  EXPECT_FALSE(dialog.isVisible());
  achievements.setAchievementAchieved(true);
  ASSERT_NE(dialog.badge(), nullptr);
  AchievementBadge* badge = dialog.badge();
  // A second achievement reached meanwhile: still the one badge.
  achievements.setAchievementAchieved(true);
  // Comparing the pointers shows that the badge was kept, not replaced by a new one in the same
  // place.
  EXPECT_EQ(dialog.badge(), badge);
  EXPECT_EQ(host->findChildren<AchievementBadge*>().size(), 1);
  EXPECT_EQ(dialog.geometry(), QRect(1600 - 10 - 123, 900 - 177, 123, 177)) << "right 10, on the bottom";
  EXPECT_FALSE(dialog.badge()->isStanding());
  ASSERT_TRUE(waitUntil([&] { return dialog.badge()->isStanding(); }, 3000));
  EXPECT_TRUE(waitUntil([&] { return dialog.badge()->startSequence()->isFinished(); }, 500));
  EXPECT_TRUE(dialog.badge()->standSequence()->isRunning());

  // One click acknowledges it: the badge goes, the book closes, the congratulation opens with
  // an empty panel for its first 2 s.
  QTest::mouseClick(dialog.badge(), Qt::LeftButton);
  EXPECT_FALSE(achievements.achievementAchieved());
  EXPECT_EQ(bookCloses, 1);
  // The flag and the book's close callback are expected at once, but the badge widget may go a
  // little later, so its removal is polled.
  ASSERT_TRUE(waitUntil([&] { return host->findChildren<AchievementBadge*>().empty(); }, 500));
  ASSERT_EQ(navigator.dialogs().size(), 1u);
  auto* panel = navigator.dialogs().front()->content()->findChild<DialogWrapper*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isShown());
  ASSERT_TRUE(waitUntil([&] { return panel->isShown(); }, 3000));

  // "Copy link": the page address with the player's token, which the page accepts.
  QGuiApplication::clipboard()->clear();
  auto* copy = panel->findChild<FormButton*>(QStringLiteral("achievementCopyButton"));
  ASSERT_NE(copy, nullptr);
  QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
  // The clipboard was emptied beforehand, so any text in it now comes from this button. The copy
  // is awaited because it need not be finished when the click returns.
  ASSERT_TRUE(waitUntil([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 3000));
  const QString address = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(address.contains(QLatin1String("/achievements?lang=tw&jwt="))) << address.toStdString();
  EXPECT_GT(address.section(QStringLiteral("jwt="), 1).size(), 20);
  auto asking = pageStatus(address);
  EXPECT_EQ(QCoro::waitFor(std::move(asking)), 200);
  // One more character at the end spoils the token while the rest of the address stays the same,
  // so the 401 can only come from the token check.
  auto forged = pageStatus(address + QStringLiteral("x"));
  EXPECT_EQ(QCoro::waitFor(std::move(forged)), 401) << "the page checks the token";

  // "Open page" hands the same address to the browser.
  std::vector<QUrl> opened;
  UrlLauncher original = urlLauncher();
  urlLauncher() = [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  auto* open = panel->findChild<FormButton*>(QStringLiteral("achievementOpenButton"));
  ASSERT_NE(open, nullptr);
  QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
  // The result is kept and the real launcher put back before the assertion: a failed ASSERT leaves
  // the test at once, and the replacement refers to the local list of addresses.
  const bool launched = waitUntil([&] { return !opened.empty(); }, 3000);
  urlLauncher() = original;
  ASSERT_TRUE(launched);
  // Fully encoded, because the default text form of a QUrl decodes some characters and could
  // differ from the copied address.
  EXPECT_EQ(opened.front().toString(QUrl::FullyEncoded), address);
  navigator.pop();

  // Closed before its panel appeared: nothing is left and nothing fires later.
  showAchievementCongratulation(navigator);
  navigator.pop();
  // Waits past the delay of the panel, so a timer that survived the closing would fire here and
  // show itself.
  waitUntil([] { return false; }, DialogWrapper::kDelayedShowMs + 300);
  EXPECT_TRUE(navigator.dialogs().empty());
}

}  // namespace
}  // namespace fluzz::test
