// How the collection book and the reveal look on a real X display, with the player's collection
// from the real fluzz-server (its starter pet owned, the other released pets locked) over the
// generated catalog and skeletons. Run with FLUZZ_CAPTURE_DIR set, under Xvfb
// (QT_QPA_PLATFORM=xcb): the pictures are grabbed from the screen and written there. Run it in
// a process of its own (--gtest_filter=CollectionLook.*): it keeps the process's services.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "api/game_server_api.h"
#include "my_game/dev_content.h"
#include "notifier/count_down_notify.h"
#include "notifier/screen_notify.h"
#include "notifier/tool_tip_notifier.h"
#include "server_fixture.h"
#include "service/account_service.h"
#include "service/all_services.h"
#include "service/app_settings.h"
#include "service/fluzz_collection_service.h"
#include "service/fluzz_info_service.h"
#include "service/fluzz_name_service.h"
#include "service/fluzz_upgrade_set_service.h"
#include "service/game_service.h"
#include "service/shared_preferences_service.h"
#include "utils/singleton.h"
#include "widgets/camera/camera_spine_view.h"
#include "widgets/open_book/fluzz_page/fluzz_page_view.h"
#include "widgets/open_book/open_book_view_model.h"
#include "widgets/share/image_painting.h"

namespace fluzz::test {
namespace {

nlohmann::json table(const char* name) {
  QFile file(QStringLiteral(FLUZZ_BIN_DIR "/../content/tables/1.0.0/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing ") + name);
  return nlohmann::json::parse(file.readAll().toStdString());
}

void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The open book's page background under the collection page, as the book shows it.
class BookBackground : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 44, 52));
    p.drawPixmap(0, 0, cachedPixmap(QStringLiteral("assets/images/ui_pop_collection_01.png")));
  }
};

QImage grab(QWidget& w) {
  spin(300);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint at = w.mapToGlobal(QPoint(0, 0));
  return screen->grabWindow(0, at.x(), at.y(), w.width(), w.height()).toImage();
}

class CollectionLook : public ::testing::Test {
 protected:
  void SetUp() override {
    capture = qEnvironmentVariable("FLUZZ_CAPTURE_DIR");
    if (capture.isEmpty()) GTEST_SKIP() << "FLUZZ_CAPTURE_DIR not set";
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(dir.isValid());
    qputenv("FLUZZ_APP_DIR", dir.path().toUtf8());
    QCoro::waitFor(Singleton::getInstance<SharedPreferencesService>().initialize());
    DevContent::install(QStringLiteral(FLUZZ_BIN_DIR "/../content"));
    auto& services = AllServices::instance();
    services.fluzzName.get().initData(table("Fluzz_Name.json"));
    services.upgradeSet.get().initData(table("Fluzz_UpgradeSet.json"));

    server = std::make_unique<server::testing::ServerProcess>();
    const std::string key = server->addAccount("mia@example.org");
    const QString url = QString::fromStdString(server->url());
    auto& account = services.account.get();
    account.init(url);
    auto api = std::make_unique<GameServerApi>(account);
    api->init(url);
    services.game.get().setApi(std::move(api));
    auto login =
        QCoro::waitFor(account.fetchLogin(QString::fromStdString(key), QStringLiteral("mia@example.org")));
    ASSERT_FALSE(login.isFail()) << login.msgCode.toStdString();
    QCoro::waitFor(services.collection.get().fetchCollection());
    settings.setCompletedTutorial(true);
  }

  QString capture;
  QTemporaryDir dir;
  std::unique_ptr<server::testing::ServerProcess> server;
  AppSettings settings;
};

TEST_F(CollectionLook, SpreadPreviewAndReveal) {
  CountDownNotify countDown;
  ScreenNotify screen;
  ToolTipNotifier toolTip;
  // The free pet carries the "new" marker: its bubble plays "talk_new".
  AllServices::instance().collection.get().addShowNewFluzzId(QStringLiteral("fluzz_031"));
  OpenBookViewModel book(settings, countDown, screen);
  BookBackground host;
  host.setWindowTitle(QStringLiteral("collection"));
  host.resize(954, 694);
  FluzzPageView page(book.fluzzPageViewModel(), book, &host);
  page.setNameToolTip(&toolTip);
  page.move(68, 115);
  host.move(0, 0);
  host.show();
  QVERIFY(QTest::qWaitForWindowExposed(&host));

  // Owned, locked and unknown from the collection; one owned pet put on the desktop.
  std::map<CollectState, int> states;
  FluzzPageCellView* owned = nullptr;
  for (auto* cells : {&page.leftCells(), &page.rightCells()}) {
    for (auto* cell : *cells) {
      ++states[cell->cell().state()];
      if (cell->cell().state() == CollectState::unlock && !owned) owned = cell;
    }
  }
  ASSERT_NE(owned, nullptr);
  QTest::mouseClick(owned->tapArea(), Qt::LeftButton, {}, owned->tapArea()->rect().center());
  book.fluzzPageViewModel().updateAllFluzzCountIsZero();
  EXPECT_EQ(owned->cell().state(), CollectState::played);
  EXPECT_GT(states[CollectState::lock], 0);
  EXPECT_GT(states[CollectState::unknown], 0);
  spin(500);  // previews load on the next turns
  const QImage spread = grab(host);
  EXPECT_TRUE(spread.save(capture + QStringLiteral("/collection_spread.png")));

  // Previews close up at four times the cell scale: the owned free pet in colour, and a
  // many-part pet the player does not own, as its silhouette.
  QWidget closeUpHost;
  closeUpHost.setStyleSheet(QStringLiteral("background: rgb(250, 240, 225);"));
  closeUpHost.resize(900, 500);
  const auto& catalog = AllServices::instance().fluzzInfo.get();
  FluzzWidgetViewModel ownedCloseUp(*catalog.find(QStringLiteral("fluzz_031")), 0.6);
  FluzzWidgetViewModel lockedCloseUp(*catalog.find(QStringLiteral("fluzz_034")), 0.6);
  FluzzWidgetView ownedView(ownedCloseUp, &closeUpHost);
  FluzzWidgetView lockedView(lockedCloseUp, &closeUpHost);
  lockedView.move(400, 0);
  closeUpHost.move(960, 0);
  closeUpHost.show();
  QVERIFY(QTest::qWaitForWindowExposed(&closeUpHost));
  spin(300);
  EXPECT_TRUE(ownedCloseUp.isAcquired());
  EXPECT_FALSE(lockedCloseUp.isAcquired());
  EXPECT_TRUE(grab(closeUpHost).save(capture + QStringLiteral("/preview_close_up.png")));

  // The reveal of the starter pet, after the flash.
  QWidget revealHost;
  revealHost.setStyleSheet(QStringLiteral("background: rgb(60, 70, 90);"));
  revealHost.resize(400, 400);
  auto reveal = new CameraSpineView(QStringLiteral("fluzz_001"), {}, &revealHost);
  revealHost.move(960, 540);
  revealHost.show();
  QVERIFY(QTest::qWaitForWindowExposed(&revealHost));
  QElapsedTimer t;
  t.start();
  while (!reveal->model().showFluzz() && t.elapsed() < 5000) spin(20);
  ASSERT_TRUE(reveal->model().showFluzz());
  spin(250);
  EXPECT_TRUE(grab(revealHost).save(capture + QStringLiteral("/reveal_after_flash.png")));
  spin(900);
  EXPECT_TRUE(grab(revealHost).save(capture + QStringLiteral("/reveal_standing.png")));
}

}  // namespace
}  // namespace fluzz::test
