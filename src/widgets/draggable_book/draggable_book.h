#pragma once

// The book on the desktop layer: the closed face, or the open one growing out of nothing and
// shrinking back over 300 ms. Dragged anywhere on it, it stays on the screen; the face shown is
// registered as a pointer-taking piece of the click-through window.

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "notifier/tool_tip_notifier.h"
#include "pane_control/frame_collector_wrapper.h"
#include "widgets/draggable_book/book_animation.h"
#include "widgets/draggable_book/draggable_book_view_model.h"

namespace fluzz {

class CloseBookView;
class OpenBookView;

class DraggableBook : public QWidget {
 public:
  DraggableBook(DraggableBookViewModel& model, ToolTipNotifier& toolTip, QWidget* parent = nullptr);
  ~DraggableBook() override;

  DraggableBookViewModel& model() const { return _model; }
  BookAnimation& animation() { return _animation; }
  CloseBookView* closeBookView() const { return _closed; }
  OpenBookView* openBookView() const { return _open; }
  // The shown face's rectangle in the parent's coordinates (what the frame collector reports).
  QRect faceRect() const;
  bool showsClosedFace() const { return !_model.isOpen() && _animation.isDismissed(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void relayout();

  DraggableBookViewModel& _model;
  BookAnimation _animation;
  CloseBookView* _closed;
  OpenBookView* _open;
  QPixmap _openPicture;  // the open face drawn once for the animation
  std::unique_ptr<FrameCollectorWrapper> _frame;
  Subscription _modelSubscription;
  // Dragging: the press that may become a drag, and the drag once it moved far enough.
  QPointer<QWidget> _pressTarget;
  QPointF _pressGlobal;
  QPointF _lastGlobal;
  bool _dragging = false;
  bool _cancelling = false;
};

}  // namespace fluzz
