// The collection page and its cells: taps 500 ms apart, layers by state, the page buttons over
// two spreads, recycling, the tooltip, and the tutorial's use of the recycle-all button.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "collection_fixture.h"
#include "notifier/count_down_notify.h"
#include "notifier/tool_tip_notifier.h"
#include "utils/asset_path.h"
#include "widgets/fluzz_widget_view/fluzz_widget_view.h"
#include "widgets/open_book/fluzz_page/fluzz_page_view.h"
#include "widgets/open_book/open_book_view_model.h"
#include "widgets/share/image_button.h"

namespace fluzz::test {
namespace {

class FluzzPageViewTest : public CollectionTest {
 protected:
  void TearDown() override {
    page.reset();
    book.reset();
    CollectionTest::TearDown();
  }
  // The book's models and the page view in an open-book-sized parent.
  void open(AppSettings& appSettings = settings()) {
    page.reset();
    book = std::make_unique<OpenBookViewModel>(appSettings, countDown, screen);
    host = std::make_unique<QWidget>();
    host->resize(954, 694);
    page = std::make_unique<FluzzPageView>(book->fluzzPageViewModel(), *book, host.get());
    page->move(68, 115);
    page->setNameToolTip(&toolTip);
    host->show();
    QCoreApplication::processEvents();
  }
  FluzzPageViewModel& model() { return book->fluzzPageViewModel(); }
  FluzzPageCellView* cellOf(const QString& id) {
    for (auto* cells : {&page->leftCells(), &page->rightCells()})
      for (auto* cell : *cells)
        if (cell->cell().fluzzInfo() && cell->cell().fluzzInfo()->id == id) return cell;
    return nullptr;
  }
  static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

  CountDownNotify countDown;
  ToolTipNotifier toolTip;
  std::unique_ptr<OpenBookViewModel> book;
  std::unique_ptr<QWidget> host;
  std::unique_ptr<FluzzPageView> page;
};

// A tap on an owned cell less than 500 ms after the last accepted one is dropped.
TEST_F(FluzzPageViewTest, TapsCloserThan500msAddOnePet) {
  struct Case {
    qint64 gapMs;
    int pets;
  } cases[] = {{300, 1}, {499, 1}, {500, 2}, {600, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gapMs);
    open();
    FluzzPageCellView* cell = cellOf(QStringLiteral("fluzz_031"));  // the free pet: owned
    ASSERT_NE(cell, nullptr);
    int added = 0;
    auto counting = cell->cell().addNotifier().addListener([&] {
      if (cell->cell().addNotifier().value()) ++added;
    });
    click(cell->tapArea());
    clock->advanceMs(c.gapMs);
    click(cell->tapArea());
    EXPECT_EQ(added, c.pets);
    EXPECT_EQ(cell->cell().fluzzCount(), c.pets);
    EXPECT_EQ(cell->cell().state(), CollectState::played);
    EXPECT_TRUE(cell->recycleButton()->isVisible());
    EXPECT_EQ(cell->backgroundImage(), QStringLiteral("assets/images/box_collection_bot_02.png"));
    EXPECT_EQ(cell->markImage(), QStringLiteral("assets/images/icon_screen_gn.png"));
    clock->advanceMs(1000);
  }
}

// A new screen rectangle (the monitor changed) takes every pet back from every cell in use.
TEST_F(FluzzPageViewTest, AMonitorChangeTakesEveryPetBack) {
  open();
  FluzzPageCellViewModel* owned = nullptr;
  for (const auto& cell : model().cellViewModels())
    if (cell->fluzzInfo() && cell->fluzzInfo()->id == QStringLiteral("fluzz_031")) owned = cell.get();
  ASSERT_NE(owned, nullptr);
  owned->addFluzz();
  owned->addFluzz();
  model().updateAllFluzzCountIsZero();
  ASSERT_EQ(owned->fluzzCount(), 2);
  ASSERT_FALSE(model().allFluzzCountIsZero());
  std::vector<QString> recycled;
  auto watching = owned->recycleNotifier().addListener([&] {
    if (FluzzInfo* info = owned->recycleNotifier().value()) recycled.push_back(info->id);
  });
  screen.updateRect(QSizeF(1280, 1024));
  EXPECT_EQ(recycled, std::vector<QString>{QStringLiteral("fluzz_031")});
  EXPECT_EQ(owned->fluzzCount(), 0);
  EXPECT_EQ(owned->state(), CollectState::unlock);
}

TEST_F(FluzzPageViewTest, LayersFollowTheCellState) {
  open();
  FluzzPageCellView* owned = cellOf(QStringLiteral("fluzz_031"));
  FluzzPageCellView* unknown = cellOf(QStringLiteral("fluzz_001"));
  ASSERT_TRUE(owned && unknown);
  EXPECT_EQ(owned->cell().state(), CollectState::unlock);
  EXPECT_TRUE(owned->preview()->isVisible());
  EXPECT_FALSE(owned->recycleButton()->isVisible());
  EXPECT_TRUE(owned->markImage().isEmpty());
  EXPECT_EQ(unknown->cell().state(), CollectState::unknown);
  EXPECT_TRUE(unknown->showsQuestionMark());
  EXPECT_EQ(unknown->preview(), nullptr) << "a question mark loads no skeletons";
  click(unknown->tapArea());
  EXPECT_EQ(unknown->cell().fluzzCount(), 0) << "nothing to put out";
  // The preview hangs from the cell's bottom centre, over the page.
  const QRect cellInPage = owned->geometry();
  const QRect previewInPage = owned->preview()->geometry();
  EXPECT_EQ(previewInPage.center().x(), cellInPage.center().x());
  EXPECT_EQ(previewInPage.bottom(), cellInPage.bottom());
}

// 19 pets: two spreads; the second holds the 19th pet in its first slot and 17 empty boxes.
TEST_F(FluzzPageViewTest, NineteenPetsMakeTwoSpreads) {
  open();
  ASSERT_EQ(model().cellViewModels().size(), 19u);
  ASSERT_EQ(model().totalPage(), 2);
  EXPECT_TRUE(page->previousButton()->isDisabled());
  EXPECT_FALSE(page->nextButton()->isDisabled());
  EXPECT_TRUE(page->pageNumber()->text().contains(QStringLiteral(">1</td>")));
  ASSERT_EQ(page->leftCells().size(), 9u);
  ASSERT_EQ(page->rightCells().size(), 9u);
  EXPECT_EQ(page->leftCells()[0]->cell().fluzzInfo()->id, QStringLiteral("fluzz_031"));

  click(page->nextButton());
  ASSERT_TRUE(spinUntil([&] { return model().currentPage() == 2; }, 2000));
  EXPECT_FALSE(page->previousButton()->isDisabled());
  EXPECT_TRUE(page->nextButton()->isDisabled());
  EXPECT_TRUE(page->pageNumber()->text().contains(QStringLiteral(">2</td>")));
  ASSERT_EQ(page->leftCells().size(), 1u);
  EXPECT_EQ(page->leftCells()[0]->cell().fluzzInfo()->id, model().cellViewModels()[18]->fluzzInfo()->id);
  EXPECT_EQ(page->leftCells()[0]->geometry(), FluzzPageView::slotRect(0, 0));
  EXPECT_TRUE(page->rightCells().empty());
  // The other 17 slots show the empty box, shifted up and left by 2.5.
  const QImage spread = render(*page);
  const QImage box = QImage(assetPath(QStringLiteral("assets/images/box_collection_bot_01.png")))
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_FALSE(box.isNull());
  int emptyBoxes = 0;
  for (int half = 0; half < 2; ++half) {
    for (int slot = 0; slot < 9; ++slot) {
      const QPoint at = FluzzPageView::slotRect(half, slot).topLeft() + QPoint(40, 40);
      const QPoint inBox = at - (FluzzPageView::slotRect(half, slot).topLeft() + QPoint(-2, -2));
      if (spread.pixel(at) == box.pixel(inBox) && !(half == 0 && slot == 0)) ++emptyBoxes;
    }
  }
  EXPECT_EQ(emptyBoxes, 17);

  click(page->previousButton());
  ASSERT_TRUE(spinUntil([&] { return model().currentPage() == 1; }, 2000));
  EXPECT_EQ(page->rightCells().size(), 9u);
}

TEST_F(FluzzPageViewTest, RecycleButtonWaitsThenTakesEveryCopyBack) {
  open();
  FluzzPageCellView* cell = cellOf(QStringLiteral("fluzz_031"));
  click(cell->tapArea());
  ASSERT_EQ(cell->cell().state(), CollectState::played);
  int recycled = 0;
  auto counting = cell->cell().recycleNotifier().addListener([&] {
    if (cell->cell().recycleNotifier().value()) ++recycled;
  });
  click(cell->recycleButton());
  // The button fires 100 ms after release and the cell waits 100 ms more.
  spinUntil([] { return false; }, ImageButton::kFireDelayMs + 50);
  EXPECT_EQ(recycled, 0);
  ASSERT_TRUE(spinUntil([&] { return recycled == 1; }, 2000));
  EXPECT_EQ(cell->cell().fluzzCount(), 0);
  EXPECT_EQ(cell->cell().state(), CollectState::unlock);
  EXPECT_FALSE(cell->recycleButton()->isVisible());
}

TEST_F(FluzzPageViewTest, HoverShowsTheNameAndLeavingHidesIt) {
  open();
  FluzzPageCellView* cell = cellOf(QStringLiteral("fluzz_031"));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(cell, &enter);
  ASSERT_TRUE(spinUntil([&] { return toolTip.visible(); }));
  const auto name = AllServices::instance().fluzzName.get().getNameByCollectId(QStringLiteral("fluzz_031"));
  EXPECT_TRUE(toolTip.text() == name->en || toolTip.text() == name->zhTw);
  // In the open book's coordinates: the page's place plus the cell's.
  EXPECT_EQ(toolTip.position(), QPointF(QPoint(68, 115) + cell->geometry().topLeft()));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(cell, &leave);
  EXPECT_FALSE(toolTip.visible());
}

// A first run: at most ten cells, no page number, and the recycle-all button moves the
// tutorial on to step 10 (with the name of "fluzz_002" shown), then after 3 s to step 11.
TEST_F(FluzzPageViewTest, RecycleAllInTheTutorialMovesItToStep10Then11) {
  AppSettings firstRun;
  firstRun.setTutorialStep(9);
  open(firstRun);
  EXPECT_EQ(model().cellViewModels().size(), 10u);
  EXPECT_TRUE(page->pageNumber()->isHidden());
  FluzzPageCellView* cell = cellOf(QStringLiteral("fluzz_031"));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(page->recycleAllHint(), nullptr) << "nothing out yet: the plain picture, no hand";
  EXPECT_EQ(dynamic_cast<ImageButton*>(page->recycleAllButton()), nullptr);
  click(cell->tapArea());
  model().updateAllFluzzCountIsZero();  // what the home screen's add listener does
  QWidget* button = page->recycleAllButton();
  ASSERT_NE(dynamic_cast<ImageButton*>(button), nullptr);
  ASSERT_NE(page->recycleAllHint(), nullptr);
  // The hand's box ends 60 right of and 60 below the button's lower right corner.
  const QPoint buttonEnd = page->mapTo(host.get(), button->geometry().bottomRight());
  EXPECT_EQ(page->recycleAllHint()->geometry().bottomRight(), buttonEnd + QPoint(60, 60));

  click(button);
  ASSERT_TRUE(spinUntil([&] { return firstRun.tutorialStep() == 10; }, 2000));
  EXPECT_EQ(cell->cell().fluzzCount(), 0);
  ASSERT_TRUE(spinUntil([&] { return toolTip.visible(); }, 2000));
  const auto name = AllServices::instance().fluzzName.get().getNameByCollectId(QStringLiteral("fluzz_002"));
  EXPECT_TRUE(toolTip.text() == name->en || toolTip.text() == name->zhTw);
  EXPECT_EQ(toolTip.position(), FluzzPageView::kTutorialNameAt);
  ASSERT_TRUE(spinUntil([&] { return firstRun.tutorialStep() == 11; }, 5000));
  EXPECT_FALSE(toolTip.visible());
  page.reset();
  book.reset();
}

}  // namespace
}  // namespace fluzz::test
