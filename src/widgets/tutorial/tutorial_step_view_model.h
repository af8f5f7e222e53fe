#pragma once

// The first-run tutorial's progress, driven by what happens on the desktop: pets added from the
// book and the first collision of two pets. The step itself lives in the app settings.

#include <QCoro/QCoroTask>
#include <memory>

#include "service/app_settings.h"
#include "utils/fluzz_view_model.h"

namespace fluzz {

class DraggableBookViewModel;

class TutorialStepViewModel : public FluzzViewModel {
 public:
  static constexpr int kLastStep = 16;
  static constexpr int kMergeWaitMs = 2000;
  // The pet the demonstration merge unlocks.
  static constexpr const char* kSamplePetId = "fluzz_002";

  explicit TutorialStepViewModel(AppSettings& appSettings, AllServices& services = AllServices::instance());
  ~TutorialStepViewModel() override;

  AppSettings& appSettings() const { return _appSettings; }
  bool merged() const { return _merged; }

  // A pet was added to the desktop.
  void updateStep(DraggableBookViewModel& book);
  // Any collision of the pet world.
  void onCollision();

  // The first panel is on screen: the tutorial starts with no pet marked new.
  void enterFirstStep();
  // The first panel's confirm: one step on, as long as the last is not reached.
  void confirmFirstStep();
  // The last panel is on screen: no pet marked new, the book closes, and the music goes back
  // from the tutorial's full volume to the stored one.
  void enterLastStep(DraggableBookViewModel& book);
  // The last panel's confirm: the tutorial is completed for good (stored at once) and the
  // step starts over at 1. The caller ends the demonstration mode.
  void completeTutorial();

 private:
  QCoro::Task<> waitForMerge();

  AppSettings& _appSettings;
  bool _merged = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace fluzz
