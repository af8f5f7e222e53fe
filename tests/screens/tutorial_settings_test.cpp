// The first-run tutorial's layer, the instructions carousel and the settings page against the
// real services (generated content, the preferences file of the test's application directory,
// the window-control channel's test platform), drawn offscreen.
#include <gtest/gtest.h>

#include <QTest>

#include "client_test_env.h"
#include "my_game/dev_content.h"
#include "service/app_settings.h"
#include "service/fluzz_collection_service.h"
#include "service/shared_preferences_service.h"
#include "utils/get_lang_text.h"
#include "utils/singleton.h"
#include "widgets/home/home_view_model.h"
#include "widgets/share/fluzz_tips.h"
#include "widgets/tutorial/tutorial_step_view.h"

namespace fluzz::test {
namespace {

class TutorialSettingsTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    DevContent::install(QStringLiteral(FLUZZ_BIN_DIR "/../content"));
    settings = &Singleton::getInstance<AppSettings>();
  }
  void TearDown() override {
    model.reset();
    ClientTest::TearDown();
  }
  void makeModel() {
    HomeViewModel::Delegate delegate;
    delegate.windowSize = [] { return QSize(1920, 1080); };
    delegate.showOfflineDialog = [] {};
    model = std::make_shared<HomeViewModel>(*settings, collision, countDown, delegate);
  }

  AppSettings* settings = nullptr;
  CollisionNotify collision;
  CountDownNotify countDown;
  std::shared_ptr<HomeViewModel> model;
};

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
  // The second pet from the book: step 5, and the pets meet within the 2 s.
  model->tutorialStepViewModel().updateStep(model->draggableBookViewModel());
  EXPECT_EQ(view.shownStep(), 5);
  // Card of step 5: right −460, bottom 0 from the 74 × 74 box in the middle.
  const QRect anchor = view.anchorRect();
  EXPECT_EQ(anchor, QRect(923, 503, 74, 74));
  EXPECT_EQ(view.card()->geometry().right(), anchor.right() + 460);
  EXPECT_EQ(view.card()->geometry().bottom(), anchor.bottom());
  collision.onCollision(false);
  EXPECT_EQ(view.shownStep(), 7);
  EXPECT_EQ(view.card()->text(), getLangText(QStringLiteral("TutorialHint07")));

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
  collection.addShowNewFluzzId(QStringLiteral("fluzz_007"));
  QWidget window;
  window.resize(1600, 900);
  TutorialStepView view(*model, &window);
  window.show();

  // Step 1: the panel in the middle, nothing marked new any more; its confirm goes to step 2.
  ASSERT_NE(view.panel(), nullptr);
  EXPECT_EQ(view.panel()->text(), getLangText(QStringLiteral("TutorialHint01")));
  EXPECT_EQ(view.panel()->geometry().center(), QRect(0, 0, 1600, 900).center());
  EXPECT_TRUE(collection.showNewFluzzIds().isEmpty());
  QTest::mouseClick(view.panel(), Qt::LeftButton, {}, view.panel()->rect().topLeft() + QPoint(5, 5));
  EXPECT_EQ(settings->tutorialStep(), 1) << "only the confirm button advances";
  QTest::mouseClick(view.panel(), Qt::LeftButton, {}, view.panel()->confirmRect().center());
  EXPECT_EQ(settings->tutorialStep(), 2);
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
  ASSERT_TRUE(waitUntil([&] { return !book.isOpen(); }, 1000));

  QTest::mouseClick(view.panel(), Qt::LeftButton, {}, view.panel()->confirmRect().center());
  EXPECT_TRUE(settings->completedTutorial());
  EXPECT_EQ(settings->tutorialStep(), 1);
  EXPECT_FALSE(model->isFake());
  auto& prefs = Singleton::getInstance<SharedPreferencesService>();
  QCoro::waitFor(prefs.whenIdle());
  EXPECT_EQ(QCoro::waitFor(prefs.getBool(QStringLiteral("completedTutorial"))), std::optional<bool>(true));

  // Completed: nothing drawn, whatever the step says.
  EXPECT_EQ(view.shownStep(), 0);
  settings->setTutorialStep(5);
  EXPECT_EQ(view.card(), nullptr);
  EXPECT_EQ(view.panel(), nullptr);
}

}  // namespace
}  // namespace fluzz::test
