#pragma once

// The reveal on screen, a 400 × 400 box (the home screen centres it). From the bottom: the
// camera skeleton, the pet's preview (scale 0.2, left -80 and bottom 166, from the flash on;
// it shrinks to 0.3 over 200 ms at the ending's event), the effect skeleton, and a 60 × 60 tap
// area (left 138, bottom 96) that takes the pointer on the click-through desktop layer; the rest
// of the square lets the pointer through to the widgets beneath. Once
// the reveal has finished it draws nothing. Dropping the view disposes its model, which tells
// the delegate to move on to the next reveal.

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

#include "pane_control/frame_collector_wrapper.h"
#include "utils/change_notifier.h"
#include "widgets/camera/camera_spine_view_model.h"
#include "widgets/fluzz_widget_view/fluzz_widget_view.h"
#include "widgets/share/skeleton_view.h"

namespace fluzz {

class AppSettings;

class CameraSpineView : public QWidget {
 public:
  static constexpr int kSide = 400;
  static constexpr double kPetScale = 0.2;
  static constexpr QPoint kPetLeftBottom{-80, 166};
  static constexpr double kShrunkScale = 0.3;
  static constexpr int kShrinkMs = 200;
  static constexpr QRect kTapArea{138, kSide - 96 - 60, 60, 60};

  CameraSpineView(QString fluzzId, std::weak_ptr<CameraSpineViewModelDelegate> delegate,
                  QWidget* parent = nullptr);
  ~CameraSpineView() override;

  CameraSpineViewModel& model() const { return *_model; }
  SkeletonView* cameraView() const { return _cameraView; }
  SkeletonView* effectView() const { return _effectView; }
  // The pet's preview, once the flash has shown it (null before, and for an id without record).
  FluzzWidgetView* petView() const { return _petView; }
  QWidget* tapArea() const { return _tapArea.data(); }
  // Where the tutorial step lives (the app's by default; tests give their own).
  void setAppSettings(AppSettings& settings) { _appSettings = &settings; }

  // A tap on the tap area (what the pointer does).
  void tap();

 protected:
  void moveEvent(QMoveEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  bool event(QEvent*) override;

 private:
  class TapArea;
  void modelChanged();
  // Over the shutter, in the reveal or, as its sibling, in its parent; shown while the reveal is.
  void placeTapArea();

  std::unique_ptr<CameraSpineViewModel> _model;
  Subscription _subscription;
  AppSettings* _appSettings;
  SkeletonView* _cameraView;
  SkeletonView* _effectView;
  QPointer<QWidget> _tapArea;
  std::unique_ptr<FluzzWidgetViewModel> _petModel;
  FluzzWidgetView* _petView = nullptr;
  QVariantAnimation _shrinkAnimation;
  bool _absorbTaps = false;
  std::unique_ptr<FrameCollectorWrapper> _tapFrame;
};

}  // namespace fluzz
