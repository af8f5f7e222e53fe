// The home screen's models and the book against the real fluzz-server's services: the book's
// clamp, drag and open/close rules, the tutorial's gates, the reveal queue, the demonstration
// merge, the screen index kept on an existing display.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "client_test_env.h"
#include "my_game/dev_content.h"
#include "service/account_service.h"
#include "service/app_settings.h"
#include "service/fluzz_collection_service.h"
#include "service/fluzz_info_service.h"
#include "service/game_parameter_service.h"
#include "service/game_service.h"
#include "service/game_time_service.h"
#include "service/setting_page_data_service.h"
#include "utils/singleton.h"
#include "widgets/close_book/close_book_view.h"
#include "widgets/draggable_book/draggable_book.h"
#include "widgets/fluzz_widget/fluzz_widget.h"
#include "widgets/game/my_game_widget.h"
#include "widgets/home/home_view.h"
#include "widgets/home/home_view_model.h"
#include "widgets/open_book/gacha_count_down_view/gacha_count_down_view_model.h"
#include "widgets/open_book/open_book_view.h"
#include "widgets/share/image_button.h"

namespace fluzz::test {
namespace {

class HomeScreenTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    // The generated catalogs and skeletons, as the loading screen would have left them.
    DevContent::install(QStringLiteral(FLUZZ_BIN_DIR "/../content"));
    settings = &Singleton::getInstance<AppSettings>();
  }
  void TearDown() override {
    model.reset();
    ClientTest::TearDown();
  }
  void makeModel(QSize window = {1920, 1080}) {
    HomeViewModel::Delegate delegate;
    delegate.windowSize = [this] { return windowSize; };
    delegate.showOfflineDialog = [this] { ++offlineDialogs; };
    windowSize = window;
    model = std::make_shared<HomeViewModel>(*settings, collision, countDown, delegate);
  }
  void completeTutorial() { settings->setCompletedTutorial(true); }
  // The test account signed in on the test server.
  bool signIn() {
    return !QCoro::waitFor(Singleton::getInstance<AccountService>().fetchLogin(QString::fromStdString(appKey),
                                                                               QString::fromStdString(email)))
                .isFail();
  }

  AppSettings* settings = nullptr;
  CollisionNotify collision;
  CountDownNotify countDown;
  QSize windowSize;
  int offlineDialogs = 0;
  std::shared_ptr<HomeViewModel> model;
};

TEST_F(HomeScreenTest, TheBookStaysOnTheScreenWhateverItsSize) {
  makeModel();
  auto& book = model->draggableBookViewModel();
  ScreenNotify& screen = model->screenNotify();

  // Before any screen rectangle: the toggle still clamps (against 0 × 0 the centre goes to 0, 0).
  book.toggleIsOpen();
  EXPECT_TRUE(book.isOpen());
  EXPECT_EQ(book.offset(), QPointF(0, 0));
  book.toggleIsOpen();

  screen.updateRect(QSizeF(1920, 1080));
  EXPECT_EQ(book.offset(), QPointF(960, 540)) << "a new screen recentres the book";

  struct Case {
    QSizeF screen;
    QPointF drag;
    QPointF expected;
  };
  // The open book is 954 × 694: dragging past an edge stops with its edge on the screen's edge;
  // on a smaller screen the bounds swap and the centre stays between them.
  const Case cases[] = {
      {{1920, 1080}, {5000, 0}, {1920 - 477, 540}},
      {{1920, 1080}, {-5000, -5000}, {477, 347}},
      {{800, 600}, {5000, 5000}, {477, 347}},
      {{800, 600}, {-5000, -5000}, {800 - 477, 600 - 347}},
  };
  book.toggleIsOpen();
  for (const Case& c : cases) {
    book.setOffset(QPointF(c.screen.width() / 2, c.screen.height() / 2));
    book.dragBy(c.drag, c.screen);
    EXPECT_EQ(book.offset(), c.expected) << c.screen.width() << "x" << c.screen.height();
  }
}

TEST_F(HomeScreenTest, TheBookOpensAnimatedAndAScreenChangeClosesAndRecentresIt) {
  completeTutorial();
  makeModel();
  ToolTipNotifier toolTip;
  QWidget window;
  window.resize(1280, 800);
  DraggableBook view(model->draggableBookViewModel(), toolTip, &window);
  window.show();
  auto& book = model->draggableBookViewModel();
  model->screenNotify().updateRect(QSizeF(1280, 800));
  ASSERT_TRUE(view.showsClosedFace());
  const QSize closed = view.closeBookView()->size();
  EXPECT_EQ(closed.width(), 111);
  // The offset is the book's centre (to the half pixel of an odd size).
  EXPECT_NEAR(QRectF(view.geometry()).center().x(), 640, 0.5);
  EXPECT_NEAR(QRectF(view.geometry()).center().y(), 400, 0.5);

  // A tap on the closed book opens it: isOpen at once, the open face after 300 ms.
  QTest::mouseClick(view.closeBookView(), Qt::LeftButton, {}, view.closeBookView()->bookRect().center());
  EXPECT_TRUE(book.isOpen());
  EXPECT_FALSE(view.showsClosedFace());
  ASSERT_TRUE(waitUntil([&] { return view.openBookView()->isVisible(); }, 2000));
  EXPECT_EQ(view.size(), QSize(954, 694));

  // Two taps on the close button within 100 ms toggle once.
  ImageButton* close = view.openBookView()->closeButton();
  QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
  QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
  ASSERT_TRUE(waitUntil([&] { return view.showsClosedFace(); }, 2000));
  EXPECT_FALSE(book.isOpen());
  waitUntil([] { return false; }, 300);
  EXPECT_FALSE(book.isOpen()) << "the second tap was dropped";

  // Open, dragged away, then the monitor changes: closed and back in the middle.
  book.toggleIsOpen();
  ASSERT_TRUE(waitUntil([&] { return view.openBookView()->isVisible(); }, 2000));
  book.dragBy({-300, -200}, QSizeF(1280, 800));
  model->screenNotify().updateRect(QSizeF(1024, 768));
  ASSERT_TRUE(waitUntil([&] { return view.showsClosedFace(); }, 2000));
  EXPECT_EQ(book.offset(), QPointF(512, 384));
}

TEST_F(HomeScreenTest, AnEarnedTicketPutsTheDrawMarkerOverTheClosedBookWithoutCuttingIt) {
  startServer();
  completeTutorial();
  ASSERT_TRUE(signIn());
  QCoro::waitFor(Singleton::getInstance<FluzzCollectionService>().fetchCollection());
  makeModel();
  ToolTipNotifier toolTip;
  QWidget window;
  window.resize(1280, 800);
  DraggableBook view(model->draggableBookViewModel(), toolTip, &window);
  window.show();
  model->screenNotify().updateRect(QSizeF(1280, 800));
  const QSize closed = view.size();

  // The marker goes above the book; the whole taller face is shown and keeps its middle, and
  // spending the ticket takes the marker away again.
  auto& game = AllServices::instance().game.get();
  game.setGachaCount(1);
  ASSERT_TRUE(game.canUseGacha());
  model->draggableBookViewModel().closeBookViewModel().notifyListeners();
  EXPECT_GT(view.closeBookView()->height(), closed.height());
  EXPECT_EQ(view.size(), view.closeBookView()->size()) << "the marker's height is cut off";
  EXPECT_NEAR(QRectF(view.geometry()).center().y(), 400, 0.5);
  game.setGachaCount(0);
  model->draggableBookViewModel().closeBookViewModel().notifyListeners();
  EXPECT_EQ(view.size(), closed);
}

TEST_F(HomeScreenTest, BeforeTheTutorialEndsOnlyTheSettingsTabAtStep11Works) {
  makeModel();
  ToolTipNotifier toolTip;
  auto& openModel = model->draggableBookViewModel().openBookViewModel();
  int toggles = 0;
  OpenBookView view(openModel, toolTip, [&] { ++toggles; });
  view.show();

  ImageButton* close = view.closeButton();
  QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
  waitUntil([] { return false; }, 200);
  EXPECT_EQ(toggles, 0) << "the close button is inert during the tutorial";

  settings->setTutorialStep(3);
  view.onTapSettingTab();
  EXPECT_EQ(openModel.currentTab(), OpenBookViewTab::fluzz);
  settings->setTutorialStep(11);
  view.onTapSettingTab();
  EXPECT_EQ(openModel.currentTab(), OpenBookViewTab::setting);
  EXPECT_EQ(settings->tutorialStep(), 12);
  view.onTapFluzzTab();
  EXPECT_EQ(openModel.currentTab(), OpenBookViewTab::setting) << "the collection tab is inert";

  completeTutorial();
  view.onTapFluzzTab();
  EXPECT_EQ(openModel.currentTab(), OpenBookViewTab::fluzz);
  QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
  ASSERT_TRUE(waitUntil([&] { return toggles == 1; }, 1000));
}

TEST_F(HomeScreenTest, UnlockedPetsAreRevealedOneAfterAnother) {
  completeTutorial();
  makeModel();
  model->setUnlockFluzzID(QStringLiteral("fluzz_010"));
  model->setUnlockFluzzID(QStringLiteral("fluzz_011"));
  EXPECT_EQ(model->unlockFluzzID(), QStringLiteral("fluzz_010"));
  EXPECT_EQ(model->unlockQueue(), QStringList{QStringLiteral("fluzz_011")});

  model->clearUnlockFluzzID();
  EXPECT_TRUE(model->unlockFluzzID().isEmpty());
  QElapsedTimer sinceGone;
  sinceGone.start();
  model->toNextUnlockFluzzID();
  EXPECT_TRUE(model->unlockFluzzID().isEmpty()) << "not at once";
  ASSERT_TRUE(waitUntil([&] { return !model->unlockFluzzID().isEmpty(); }, 2000));
  EXPECT_GE(sinceGone.elapsed(), HomeViewModel::kNextRevealDelayMs);
  EXPECT_EQ(model->unlockFluzzID(), QStringLiteral("fluzz_011"));
  EXPECT_TRUE(model->unlockQueue().isEmpty());
}

TEST_F(HomeScreenTest, TheDemonstrationMergeRevealsTheSamplePetWithoutAsking) {
  startServer();
  // Signed in, with the tutorial's sample collection, as the sign-in leaves a new player.
  ASSERT_TRUE(signIn());
  QCoro::waitFor(Singleton::getInstance<FluzzCollectionService>().fetchFakeCollection());
  makeModel();
  ASSERT_TRUE(model->isFake());
  auto& game = Singleton::getInstance<GameService>();
  EXPECT_EQ(game.gachaCountNotifier().value(), 1) << "the tutorial's ticket";
  settings->setTutorialStep(5);

  collision.onCollision(true);
  EXPECT_EQ(model->unlockFluzzID(), QStringLiteral("fluzz_002"));
  EXPECT_EQ(settings->tutorialStep(), 7);
  EXPECT_TRUE(model->tutorialStepViewModel().merged());
  EXPECT_FALSE(collision.flag()) << "the merge was handled";
  waitUntil([] { return false; }, 300);
  EXPECT_EQ(countRequests(*server, "/fzmates/user/collection/gacha"), 0);

  // A later bump (no merge) at another step reveals nothing new.
  model->clearUnlockFluzzID();
  collision.onCollision(false);
  EXPECT_TRUE(model->unlockFluzzID().isEmpty());
}

TEST_F(HomeScreenTest, AStoredSecondScreenOnOneDisplayGoesBackToTheFirst) {
  auto& data = Singleton::getInstance<SettingPageDataService>();
  QCoro::waitFor(data.setScreenIndex(1));
  pane->dual = false;
  makeModel({1600, 900});
  QCoro::waitFor(model->updateScreenSize());
  EXPECT_EQ(data.intValue(SettingKey::screenIndex), 0);
  EXPECT_NE(std::find(pane->calls.begin(), pane->calls.end(), "moveToScreen:0"), pane->calls.end());
  EXPECT_EQ(model->screenNotify().rect(), QRectF(0, 0, 1600, 900));
}

TEST_F(HomeScreenTest, NoTickIsCountedWhileNoTicketCanBeEarned) {
  completeTutorial();
  makeModel();
  // The held tickets at the game's maximum.
  auto& game = Singleton::getInstance<GameService>();
  game.setGachaCount(AllServices::instance().gameParams.get().params().maxGachaCount);
  countDown.setCountDownMin(7);
  QCoro::waitFor(model->countDownHandler());
  EXPECT_EQ(countDown.tick(), 0);
  EXPECT_EQ(countDown.countDownMin(), 7);
  EXPECT_FALSE(
      model->draggableBookViewModel().openBookViewModel().gachaCountDownViewModel().showCountDownView());
}

}  // namespace
}  // namespace fluzz::test

namespace fluzz::test {
namespace {

TEST_F(HomeScreenTest, AFullScreenApplicationInFrontPutsThePetsAndTheBookAway) {
  completeTutorial();
  QWidget window;
  window.resize(1280, 800);
  auto* home = new HomeView(
      nullptr, [](int) {}, &window);
  home->setGeometry(window.rect());
  window.show();
  ASSERT_TRUE(waitUntil([&] { return home->model() != nullptr; }, 5000));
  home->model()->myGameViewModel().addFluzz(AllServices::instance().fluzzInfo.get().all().front());
  ASSERT_TRUE(waitUntil([&] { return !home->model()->petViews().empty(); }, 5000));
  FluzzWidget* overlay = home->overlayOf(home->model()->petViews().front().get());
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(overlay->isVisible());

  // The report comes from the window plug-in.
  pane->pluginSide.invokeMethod("onFullScreenApp", channel::EncodableMap{{"fullScreen", true}});
  EXPECT_TRUE(home->fullScreenAppInFront());
  EXPECT_FALSE(home->gameWidget()->isVisible());
  EXPECT_FALSE(overlay->isVisible()) << "a hidden pet takes no clicks";
  EXPECT_FALSE(home->draggableBook()->isVisible());

  // The user's own choice in the tray holds when the application leaves.
  home->setPetsShown(false);
  pane->pluginSide.invokeMethod("onFullScreenApp", channel::EncodableMap{{"fullScreen", false}});
  EXPECT_TRUE(home->draggableBook()->isVisible());
  EXPECT_FALSE(home->gameWidget()->isVisible());
  home->setPetsShown(true);
  EXPECT_TRUE(home->gameWidget()->isVisible());
  EXPECT_TRUE(overlay->isVisible());
  delete home;
}

}  // namespace
}  // namespace fluzz::test

namespace fluzz::test {
namespace {

TEST(CountDownMinutesTest, MinutesToTheNextTicketNeverGoBelowZero) {
  struct Case {
    qint64 lastIncrGacha, period, accumulated;
    int tick;
    int minutes;
  };
  const Case cases[] = {
      {60, 30, 80, 5, 5}, {60, 30, 80, 20, 0}, {60, 30, 80, 100, 0}, {0, 30, 0, 0, 30}, {0, 0, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HomeViewModel::countDownMinutes(c.lastIncrGacha, c.period, c.accumulated, c.tick), c.minutes)
        << c.lastIncrGacha << " + " << c.period << " - " << c.accumulated << " - " << c.tick;
}

TEST_F(HomeScreenTest, TheServerIsAskedWhenTheMinutesFallOnTheIntervalAndItsSilenceShowsTheOfflineDialog) {
  startServer();
  completeTutorial();
  ASSERT_TRUE(signIn());
  auto& game = Singleton::getInstance<GameService>();
  ASSERT_FALSE(QCoro::waitFor(game.fetchUserInfo()).isFail());
  QCoro::waitFor(Singleton::getInstance<FluzzCollectionService>().fetchCollection());
  // The game-time catalog, as the loading screen would have read it.
  {
    QFile times(QStringLiteral(FLUZZ_BIN_DIR "/../content/tables/1.0.0/Game_Time.json"));
    ASSERT_TRUE(times.open(QIODevice::ReadOnly));
    AllServices::instance().gameTime.get().initData(nlohmann::json::parse(times.readAll().toStdString()));
  }
  makeModel();
  ASSERT_TRUE(GachaCountDownViewModel::canEarnTicket(AllServices::instance())) << "a ticket can be earned";
  const qint64 interval = AllServices::instance().gameParams.get().params().countGameTimeInterval;
  ASSERT_GT(interval, 0);

  // One tick a minute: the count request goes out exactly when the minutes left are a multiple
  // of the interval (as long as the server does not grant a ticket, which resets the count).
  const int start = model->getCountDownMin(0);
  ASSERT_GT(start, static_cast<int>(interval)) << "the generated game time leaves room for two multiples";
  for (int tick = 1; tick <= start; ++tick) {
    const int minutes = model->getCountDownMin(countDown.tick() + 1);
    const int before = countRequests(*server, "/fzmates/user/count");
    QCoro::waitFor(model->countDownHandler());
    waitUntil([&] { return countRequests(*server, "/fzmates/user/count") > before; },
              minutes % interval == 0 ? 3000 : 30);
    const bool asked = countRequests(*server, "/fzmates/user/count") > before;
    EXPECT_EQ(asked, minutes % interval == 0) << "at " << minutes << " minutes";
    if (countDown.tick() == 0) break;  // a ticket was granted: the count starts again
  }
  EXPECT_EQ(offlineDialogs, 0);

  // The server goes away: the next request fails and the offline dialog says so.
  stopServer();
  for (int i = 0; i < interval && offlineDialogs == 0; ++i) QCoro::waitFor(model->countDownHandler());
  EXPECT_GE(offlineDialogs, 1);
}

}  // namespace
}  // namespace fluzz::test
