/*
 * Moves the stored tutorial step on as events arrive, and prepares the book, the collection and
 * the volume for the first and last panels. An added pet leads from 3 to 4 and from 4 to 5; then
 * either the first collision leads to 7, or a timer shows 6 until one comes.
 */
#include "widgets/tutorial/tutorial_step_view_model.h"

#include "service/audio_service.h"
#include "service/fluzz_collection_service.h"
#include "service/setting_page_data_service.h"
#include "utils/async.h"
#include "widgets/draggable_book/draggable_book_view_model.h"

namespace fluzz {

TutorialStepViewModel::TutorialStepViewModel(AppSettings& appSettings, AllServices& services)
    : FluzzViewModel(services), _appSettings(appSettings) {}

// Tells a waitForMerge() still in its delay that the members are gone.
TutorialStepViewModel::~TutorialStepViewModel() {
  *_alive = false;
}

void TutorialStepViewModel::updateStep(DraggableBookViewModel& book) {
  // Read once, so one added pet moves the tutorial by at most one step. At step 9 the book toggles
  // but the step stays.
  const int step = _appSettings.tutorialStep();
  if (step == 9) {
    book.toggleIsOpen();
  } else if (step == 4) {
    _appSettings.setTutorialStep(5);
    book.toggleIsOpen();
    fireAndForget(waitForMerge());
  } else if (step == 3) {
    _appSettings.setTutorialStep(4);
  }
}

QCoro::Task<> TutorialStepViewModel::waitForMerge() {
  // The coroutine's own copy keeps the flag alive after the object is destroyed, so it must be
  // taken before the delay.
  std::shared_ptr<bool> alive = _alive;
  co_await delayMs(kMergeWaitMs);
  // The flag is tested first because _merged is a member and may no longer exist.
  if (!*alive || _merged) co_return;
  // Only a tutorial still waiting at step 5 moves on to the second hint.
  if (_appSettings.tutorialStep() == 5) _appSettings.setTutorialStep(6);
}

void TutorialStepViewModel::onCollision() {
  const int step = _appSettings.tutorialStep();
  // Step 6 counts too, as the timer may have run out before the pets met; a later collision finds
  // step 7 and changes nothing.
  if (step != 5 && step != 6) return;
  _appSettings.setTutorialStep(7);
  auto& collection = services().collection.get();
  collection.markAcquired(QString::fromLatin1(kSamplePetId));
  collection.addShowNewFluzzId(QString::fromLatin1(kSamplePetId));
  _merged = true;
}

void TutorialStepViewModel::enterFirstStep() {
  if (services().collection.isSet()) services().collection.get().resetShowNewFluzzIds();
}

void TutorialStepViewModel::confirmFirstStep() {
  const int step = _appSettings.tutorialStep();
  if (step < kLastStep) _appSettings.setTutorialStep(step + 1);
}

void TutorialStepViewModel::enterLastStep(DraggableBookViewModel& book) {
  if (services().collection.isSet()) services().collection.get().resetShowNewFluzzIds();
  book.close();
  if (services().audio.isSet() && services().settingPageData.isSet()) {
    // The stored whole number is scaled by 0.01, so 80 becomes 0.8.
    const int volume = services().settingPageData.get().intValue(SettingKey::volume);
    fireAndForget(services().audio.get().setBackgroundVolume(volume * 0.01));
  }
}

void TutorialStepViewModel::completeTutorial() {
  // Set before the step goes back to 1, so a listener running in between does not take it for an
  // unfinished tutorial at its first step.
  _appSettings.setCompletedTutorial(true);
  _appSettings.setTutorialStep(1);
}

}  // namespace fluzz
