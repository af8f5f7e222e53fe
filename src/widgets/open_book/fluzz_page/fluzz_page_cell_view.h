#pragma once

// One cell of the collection book, drawn by its state: the box (a second picture while copies
// are on the desktop), the pet's preview or a question mark, the lock or the on-screen mark,
// the recycle button, and a 60 × 60 tap area in the middle that puts one more copy on the
// desktop (taps less than 500 ms after the last accepted one are dropped). Hovering shows the
// pet's name in the book's tooltip.
//
// The preview overhangs its cell, so the box and the preview live in two layers given by the
// page (under every cell's controls); without them the cell draws them itself, clipped.

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "utils/change_notifier.h"
#include "widgets/fluzz_widget_view/fluzz_widget_view.h"
#include "widgets/open_book/fluzz_page/fluzz_page_cell_view_model.h"

namespace fluzz {

class ImageButton;
class ToolTipNotifier;

struct FluzzPageCellLayers {
  QWidget* background = nullptr;  // under the previews
  QWidget* preview = nullptr;     // under the cells' controls
};

class FluzzPageCellView : public QWidget {
 public:
  static constexpr int kTapSide = 60;
  static constexpr qint64 kTapIntervalMs = 500;
  static constexpr int kRecycleWaitMs = 100;
  static constexpr QPoint kQuestionAt{36, 36};
  static constexpr QPoint kMarkAt{8, 8};

  FluzzPageCellView(FluzzPageCellViewModel& cell, QWidget* parent = nullptr, FluzzPageCellLayers layers = {});
  ~FluzzPageCellView() override;

  FluzzPageCellViewModel& cell() const { return _cell; }
  // Where the tooltip goes (none: no tooltip) and the widget its position is measured in.
  void setNameToolTip(ToolTipNotifier* notifier, QWidget* origin);

  QWidget* tapArea() const { return _tapArea; }
  ImageButton* recycleButton() const { return _recycle; }
  FluzzWidgetView* preview() const { return _preview.data(); }
  // The picture names of the layers shown now (empty for a layer not shown).
  QString backgroundImage() const;
  QString markImage() const;
  bool showsQuestionMark() const { return _cell.state() == CollectState::unknown; }

  // What the pointer does on the tap area.
  void tap();

 protected:
  void paintEvent(QPaintEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  class Background;
  class TapArea;
  void refresh();
  void placeLayers();
  void recycleTapped();
  static QCoro::Task<> showName(QPointer<FluzzPageCellView> self, int generation, QPointF corner);

  FluzzPageCellViewModel& _cell;
  Subscription _subscription;
  FluzzPageCellLayers _layers;
  // In the page's layers these may go before this cell (with the page): guarded.
  QPointer<Background> _background;
  QPointer<FluzzWidgetView> _preview;
  ImageButton* _recycle;
  QWidget* _tapArea;
  std::optional<qint64> _lastTapMs;
  ToolTipNotifier* _toolTip = nullptr;
  QPointer<QWidget> _toolTipOrigin;
  int _hoverGeneration = 0;  // a name that arrives after the pointer left is not shown
  bool _hovered = false;
};

}  // namespace fluzz
