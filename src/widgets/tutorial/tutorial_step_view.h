#pragma once

// The tutorial's layer of the home screen: the hint card of the current step, placed by offsets
// from a 74 × 74 box in the middle of the screen, or the panel of the first and the last step.
// It follows its parent's size. Only the panel takes the pointer (and registers its rectangle
// with the frame collector); cards let every click through. Once the tutorial is completed the
// layer holds nothing.

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "utils/change_notifier.h"
#include "widgets/share/fluzz_tips.h"

namespace fluzz {

class FrameCollectorWrapper;
class PictureButton;
class HomeViewModel;
class TutorialStepViewModel;

// What a step shows as its card: the text key, the guide avatar (1 or 2), the offsets from the
// centre box.
struct TutorialCardDef {
  int step = 0;
  const char* textKey = "";
  int guide = 1;
  QMap<QString, double> position;
};

// The cards of the steps that have one (steps 1 and 16 show the panel; 8 and 11 nothing; the
// card of 15 belongs to the instructions dialog).
const TutorialCardDef* tutorialCardFor(int step);
// "assets/images/avatar_fluzz_guide_0N.png".
QString tutorialGuideAvatar(int guide);

// The first and last step's panel: a 500-high column with the guide picture, the title box
// overlapping its top by 30 and the 80 × 80 confirm button below.
class TutorialPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 420;
  static constexpr int kHeight = 500;

  TutorialPanel(QString text, std::function<void()> onConfirm, QWidget* parent = nullptr);

  QString text() const { return _text; }
  // The confirm button's rectangle in the panel.
  QRect confirmRect() const;
  PictureButton* confirmButton() const { return _confirm; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QRect pictureRect() const;
  QRect titleRect() const;

  QString _text;
  PictureButton* _confirm;
};

class TutorialStepView : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kAnchorSize{74, 74};

  explicit TutorialStepView(HomeViewModel& home, QWidget* parent = nullptr);
  ~TutorialStepView() override;

  // The step drawn now; 0 once the tutorial is completed.
  int shownStep() const { return _shownStep; }
  FluzzTips* card() const { return _card; }
  TutorialPanel* panel() const { return _panel; }
  // The 74 × 74 box in the middle of the layer that cards are placed from.
  QRect anchorRect() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void refresh();
  void relayout();
  void onPanelConfirm();

  HomeViewModel& _home;
  TutorialStepViewModel& _model;
  int _shownStep = -1;
  QString _shownLang;
  QPointer<FluzzTips> _card;
  QPointer<TutorialPanel> _panel;
  std::unique_ptr<FrameCollectorWrapper> _frame;
  Subscription _settingsSubscription;
};

}  // namespace fluzz
