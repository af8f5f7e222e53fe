#pragma once

// The closed book on the desktop: the draw-ready marker above it while a draw is available, the
// book picture, and the tutorial's pointing hand at steps 2 and 8. A tap opens the book.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "service/app_settings.h"
#include "widgets/close_book/close_book_view_model.h"
#include "widgets/share/skeleton_view.h"

namespace fluzz {

class BigGachaAnimation;

class CloseBookView : public QWidget {
 public:
  static constexpr int kMarkerHeight = 83;  // the 120 × 90 marker at the book's width

  CloseBookView(CloseBookViewModel& model, AppSettings& appSettings, std::function<void()> toggle,
                QWidget* parent = nullptr);

  // The book picture's rectangle in this widget.
  QRect bookRect() const;
  bool showsMarker() const;
  bool showsHint() const;
  // The tap handler: advances the tutorial at steps 2 and 8, then opens or closes the book.
  void onTap();
  // Keeps the tutorial's hand next to the book after the book moved.
  void updateHintPosition();
  ~CloseBookView() override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void refresh();

  CloseBookViewModel& _model;
  AppSettings& _appSettings;
  std::function<void()> _toggle;
  BigGachaAnimation* _marker;
  QPointer<Mouse> _hint;
  bool _pressed = false;
  bool _firstFrameLogged = false;
  Subscription _modelSubscription;
  Subscription _settingsSubscription;
};

}  // namespace fluzz
