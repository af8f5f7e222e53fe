#pragma once

// The collection tab of the open book (820 × 520, the book places it at left 68, top 115): the
// page picture, the current spread's two 3 × 3 grids of cells, the draw countdown, the page
// buttons, the page number (after the tutorial) and the recycle-all button, which the tutorial
// also uses.

#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

#include "utils/subscription_holder.h"
#include "widgets/open_book/fluzz_page/fluzz_page_cell_view.h"
#include "widgets/open_book/fluzz_page/fluzz_page_view_model.h"

class QLabel;

namespace fluzz {

class OpenBookViewModel;
class GachaCountDownView;
class ImageButton;
class Mouse;
class ToolTipNotifier;

class FluzzPageView : public QWidget {
 public:
  static constexpr QSize kSize{820, 520};
  static constexpr int kGridSide = 320;
  static constexpr int kGridGap = 12;
  static constexpr int kColumns = 3;
  static constexpr QPoint kLeftGrid{52, 62};
  static constexpr int kRightGridRight = 50;
  static constexpr QPointF kEmptyShift{-2.5, -2.5};
  static constexpr QPoint kCountDownAt{90, 0};
  static constexpr int kPageButtonSide = 72;
  static constexpr int kPageButtonBottom = 90;
  static constexpr double kPressedArrowScale = 1 / 1.2;
  // The tutorial's name tooltip after recycling everything, in the open book's coordinates.
  static constexpr QPointF kTutorialNameAt{230.7, 177.0};
  static constexpr int kTutorialNameMs = 3000;

  FluzzPageView(FluzzPageViewModel& page, OpenBookViewModel& book, QWidget* parent = nullptr);
  ~FluzzPageView() override;

  // The book's name tooltip (the root's by default) and the widget its positions are in (the
  // open book: this view's parent by default).
  void setNameToolTip(ToolTipNotifier* notifier, QWidget* origin = nullptr);

  // The cell views of the left and right page, by slot (fewer than 9 on a short page).
  const std::vector<FluzzPageCellView*>& leftCells() const { return _halves[0].cells; }
  const std::vector<FluzzPageCellView*>& rightCells() const { return _halves[1].cells; }
  // A slot's rectangle in this view (half 0 = left).
  static QRect slotRect(int half, int slot);
  ImageButton* previousButton() const { return _previous; }
  ImageButton* nextButton() const { return _next; }
  QLabel* pageNumber() const { return _pageNumber; }
  QWidget* recycleAllButton() const;
  GachaCountDownView* countDownView() const { return _countDown; }
  QWidget* recycleAllHint() const;

  // What the recycle-all button does (with its tutorial steps before the tutorial is completed).
  void recycleAll();

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  struct Half {
    std::vector<FluzzPageCellView*> cells;
    std::vector<const FluzzPageCellViewModel*> shown;
  };
  void rebuildCells();
  void refresh();
  void placeHint();
  void tutorialNameTooltip();
  ToolTipNotifier* toolTip() const;
  QWidget* toolTipOrigin() const;

  FluzzPageViewModel& _page;
  OpenBookViewModel& _book;
  SubscriptionHolder _subscriptions;
  QWidget* _backgroundLayer;
  QWidget* _previewLayer;
  QWidget* _cellLayer;
  std::array<Half, 2> _halves;
  QWidget* _countDownHost;  // shown while the book says so; the badge hides itself too
  GachaCountDownView* _countDown;
  ImageButton* _previous;
  ImageButton* _next;
  QLabel* _pageNumber;
  QWidget* _recycleIdle;  // the plain picture while nothing is on the desktop
  ImageButton* _recycleAll;
  QPointer<Mouse> _recycleHint;
  ToolTipNotifier* _toolTip = nullptr;
  QPointer<QWidget> _toolTipOrigin;
  bool _toolTipGiven = false;
};

}  // namespace fluzz
