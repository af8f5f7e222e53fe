// Pictures of the tutorial and the settings page on the real home screen, for looking at: run
// with FLUZZ_LOOK_DIR set (and a display, e.g. a private Xvfb); without it the test is skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "client_test_env.h"
#include "my_game/dev_content.h"
#include "screen_texts.h"
#include "service/app_settings.h"
#include "service/fluzz_info_service.h"
#include "service/game_achievement_service.h"
#include "utils/singleton.h"
#include "widgets/draggable_book/draggable_book.h"
#include "widgets/home/home_view.h"
#include "widgets/open_book/open_book_view.h"
#include "widgets/setting/setting_page_view.h"
#include "widgets/share/navigator.h"
#include "widgets/share/picture_button.h"
#include "widgets/tutorial/tutorial_step_view.h"

namespace fluzz::test {
namespace {

class TutorialLookTest : public ClientTest {
 protected:
  void SetUp() override {
    dir = qEnvironmentVariable("FLUZZ_LOOK_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "FLUZZ_LOOK_DIR names the folder for the pictures";
    ClientTest::SetUp();
    DevContent::install(QStringLiteral(FLUZZ_BIN_DIR "/../content"));
    installScreenTexts(QStringLiteral(FLUZZ_BIN_DIR "/../content"));
    DevContent::startLocalAchievements();
    settings = &Singleton::getInstance<AppSettings>();
    QDir().mkpath(dir);
  }
  void settle(int ms = 600) {
    waitUntil([] { return false; }, ms);
  }
  void shoot(const QString& name, int settleMs = 600) {
    settle(settleMs);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(navigator.grab().save(path)) << path.toStdString();
  }

  QString dir;
  AppSettings* settings = nullptr;
  Navigator navigator;
};

TEST_F(TutorialLookTest, TutorialStepsSettingsAndInstructions) {
  navigator.resize(1920, 1080);
  // A desktop-like colour behind the see-through layer (only the navigator fills with it).
  QPalette palette = navigator.palette();
  palette.setColor(QPalette::Window, QColor(0x3A, 0x4A, 0x5A));
  navigator.setPalette(palette);
  navigator.setAutoFillBackground(true);
  auto* home = new HomeView(nullptr, [](int) {});
  navigator.replace(home, 0);
  navigator.show();
  ASSERT_TRUE(waitUntil([&] { return home->isWindowSetUp(); }, 5000));
  HomeViewModel& model = *home->model();
  auto& book = model.draggableBookViewModel();
  model.screenNotify().updateRect(QSizeF(1920, 1080));

  ASSERT_NE(home->tutorialStepView()->panel(), nullptr);
  shoot(QStringLiteral("step01_panel"));

  settings->setTutorialStep(2);
  shoot(QStringLiteral("step02_card_closed_book_hand"));

  settings->setTutorialStep(3);
  book.toggleIsOpen();
  ASSERT_TRUE(waitUntil([&] { return home->draggableBook()->openBookView()->isVisible(); }, 3000));
  shoot(QStringLiteral("step03_card_book_hand"));

  // Step 5: the book closed, the demonstration pet on the desktop with the dragging hand over it.
  book.toggleIsOpen();
  settings->setTutorialStep(5);
  const FluzzInfo* sample = AllServices::instance().fluzzInfo.get().find(QStringLiteral("fluzz_001"));
  ASSERT_NE(sample, nullptr);
  // The hand follows the second pet of the demonstration.
  model.myGameViewModel().addFluzz(*sample, true);
  model.myGameViewModel().addFluzz(*sample, true);
  ASSERT_TRUE(waitUntil([&] { return home->draggingHint() != nullptr; }, 5000));
  shoot(QStringLiteral("step05_card_dragging_hand"), 2500);
  book.toggleIsOpen();
  ASSERT_TRUE(waitUntil([&] { return home->draggableBook()->openBookView()->isVisible(); }, 3000));

  // The settings tab at step 14 with the hand at the instructions button.
  settings->setTutorialStep(11);
  home->draggableBook()->openBookView()->onTapSettingTab();
  settings->setTutorialStep(14);
  shoot(QStringLiteral("step14_settings_page"));

  auto* page = home->findChild<SettingPageView*>();
  ASSERT_NE(page, nullptr);
  page->rightSide()->instructions()->tap();
  ASSERT_EQ(settings->tutorialStep(), 15);
  shoot(QStringLiteral("step15_instructions_dialog"));
  navigator.pop();
  settings->setTutorialStep(16);
  shoot(QStringLiteral("step16_panel"));

  // After the tutorial: the settings page with its values, and the plain instructions.
  settings->setCompletedTutorial(true);
  settings->setTutorialStep(1);
  settle(800);
  if (!book.isOpen()) book.toggleIsOpen();
  ASSERT_TRUE(waitUntil([&] { return home->draggableBook()->openBookView()->isVisible(); }, 3000));
  book.openBookViewModel().onTapSettingTab();
  shoot(QStringLiteral("settings_page"));
  home->findChild<SettingPageView*>()->rightSide()->instructions()->tap();
  shoot(QStringLiteral("instructions_dialog"));
  navigator.pop();
  home->findChild<SettingPageView*>()->rightSide()->credits()->tap();
  shoot(QStringLiteral("credits_dialog"));
  navigator.pop();
  home->findChild<SettingPageView*>()->onTapQuit();
  shoot(QStringLiteral("quit_dialog"));
  navigator.pop();

  // An achievement: the badge in the corner, then the congratulation once clicked.
  auto& achievements = AllServices::instance().gameAchievement.get();
  achievements.setAchievementAchieved(true);
  ASSERT_NE(home->achievementDialog()->badge(), nullptr);
  shoot(QStringLiteral("achievement_badge"), 2600);
  QTest::mouseClick(home->achievementDialog()->badge(), Qt::LeftButton);
  ASSERT_EQ(navigator.dialogs().size(), 1u);
  shoot(QStringLiteral("achievement_congratulation_first_2s"), 800);
  shoot(QStringLiteral("achievement_congratulation"), 2000);
  navigator.pop();
}

}  // namespace
}  // namespace fluzz::test
