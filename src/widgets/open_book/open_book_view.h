#pragma once

// The open book, 954 × 694: the page background, the close button, the two tabs with the
// collection or the settings page, the pet-name tooltip, the draw-ready marker, a decoration and
// the tutorial's hints.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "notifier/tool_tip_notifier.h"
#include "widgets/open_book/open_book_view_model.h"

namespace fluzz {

class BigGachaAnimation;
class FluzzNameTooltip;
class ImageButton;

// A tab of the book: its picture, a tap that fires on release, and a short ink ripple.
class BookTabButton : public QWidget {
 public:
  static constexpr QSizeF kSize{91.8, 59.4};
  static constexpr int kInkMs = 200;

  BookTabButton(QString image, std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _image;
  std::function<void()> _onTap;
  bool _pressed = false;
  QPointF _inkCentre;
  double _ink = 0;  // 0..1 while the ripple runs
  QVariantAnimation* _inkAnimation;
};

class OpenBookView : public QWidget {
 public:
  static constexpr QSize kSize{954, 694};
  static constexpr QPoint kPagePosition{68, 115};

  OpenBookView(OpenBookViewModel& model, ToolTipNotifier& toolTip, std::function<void()> toggle,
               QWidget* parent = nullptr);

  OpenBookViewModel& model() const { return _model; }
  ImageButton* closeButton() const { return _closeButton; }
  BookTabButton* fluzzTabButton() const { return _fluzzTab; }
  BookTabButton* settingTabButton() const { return _settingTab; }
  QWidget* currentPage() const { return _page; }
  FluzzNameTooltip* tooltip() const { return _tooltip; }
  QWidget* tutorialHint() const { return _hint; }

  // The settings tab works after the tutorial, and at its step 11, where it walks the tutorial
  // on to 12, 13 and 14 three seconds apart.
  void onTapSettingTab();
  void onTapFluzzTab();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void rebuildTab();
  void refresh();
  void refreshTooltip();
  void refreshHint();
  QCoro::Task<> walkSettingTutorial();

  OpenBookViewModel& _model;
  ToolTipNotifier& _toolTip;
  std::function<void()> _toggle;
  ImageButton* _closeButton;
  BookTabButton* _fluzzTab;
  BookTabButton* _settingTab;
  QWidget* _page = nullptr;
  QWidget* _activeTab = nullptr;
  OpenBookViewTab _shownTab;
  FluzzNameTooltip* _tooltip;
  BigGachaAnimation* _marker;
  QWidget* _decoration;
  QWidget* _hint = nullptr;
  int _hintStep = -1;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  Subscription _modelSubscription;
  Subscription _settingsSubscription;
  Subscription _toolTipSubscription;
};

}  // namespace fluzz
