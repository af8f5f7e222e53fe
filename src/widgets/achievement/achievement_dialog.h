#pragma once

// The achievement badge of the home screen: while a newly reached achievement waits to be
// acknowledged, a badge stands in the lower right corner (10 from the right edge, on the
// bottom). A click on it acknowledges the achievement, closes the book and opens the
// congratulation dialog with the two ways to the achievements page.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "utils/change_notifier.h"
#include "widgets/share/picture_button.h"

namespace fluzz {

class DialogRoute;
class FrameCollectorWrapper;
class GameAchievementService;
class ImageSequenceAnimation;
class Navigator;

// 123 × 177: the start sequence once (9 frames over 2 s), then from 2 s on the stand sequence
// in a loop (13 frames over 3 s), with the pop-up and the shake sounds. It takes the pointer
// (registered with the frame collector).
class AchievementBadge : public PictureButton {
  Q_OBJECT
 public:
  static constexpr QSize kSize{123, 177};
  static constexpr int kStartMs = 2000;
  static constexpr int kStandMs = 3000;

  explicit AchievementBadge(std::function<void()> onTap, QWidget* parent = nullptr);
  ~AchievementBadge() override;

  bool isStanding() const { return _standing; }
  ImageSequenceAnimation* startSequence() const { return _start; }
  ImageSequenceAnimation* standSequence() const { return _stand; }

 protected:
  void moveEvent(QMoveEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void stand();

  bool _standing = false;
  ImageSequenceAnimation* _start;
  ImageSequenceAnimation* _stand = nullptr;
  QTimer _standTimer;
  std::unique_ptr<FrameCollectorWrapper> _frame;
};

// The congratulation dialog: the emblem at once, the panel 2 s later.
DialogRoute* showAchievementCongratulation(Navigator& navigator);

class AchievementDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRight = 10;

  // `closeBook` closes the book when the badge is clicked.
  AchievementDialog(GameAchievementService& achievements, std::function<void()> closeBook,
                    QWidget* parent = nullptr);
  ~AchievementDialog() override;

  AchievementBadge* badge() const { return _badge; }
  void onTapBadge();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void place();

  GameAchievementService& _achievements;
  std::function<void()> _closeBook;
  QPointer<AchievementBadge> _badge;
  Subscription _subscription;
};

}  // namespace fluzz
