#pragma once

// The reveal of a newly drawn pet: a camera pops up, flashes, shows the pet and waits for a tap;
// then it plays its ending, the pet shrinks, and the reveal is finished. The home model is its
// delegate and is held weakly: a reveal never keeps it alive, and a gone delegate is skipped.

#include <QString>
#include <memory>

#include "model/fluzz_info.h"
#include "utils/fluzz_view_model.h"
#include "widgets/share/skeleton_view.h"

namespace fluzz {

class CameraSpineViewModelDelegate {
 public:
  virtual ~CameraSpineViewModelDelegate() = default;
  // The reveal has ended: clear the id being revealed.
  virtual void clearUnlockFluzzID() = 0;
  // The reveal is gone: start the next queued one, if any.
  virtual void toNextUnlockFluzzID() = 0;
};

class CameraSpineViewModel : public FluzzViewModel {
 public:
  CameraSpineViewModel(QString fluzzId, std::weak_ptr<CameraSpineViewModelDelegate> delegate,
                       AllServices& services = AllServices::instance());
  // Tells the delegate to move on to the next reveal.
  ~CameraSpineViewModel() override;

  const QString& fluzzId() const { return _fluzzId; }
  // The catalog record of the id, or null when the catalog has none.
  const FluzzInfo* info() const;

  bool showFluzz() const { return _showFluzz; }
  bool shrink() const { return _shrink; }
  bool finished() const { return _finished; }

  // Their initialisation callbacks start the reveal (camera sound, "start" on both).
  const std::shared_ptr<SkeletonController>& cameraController() const { return _camera; }
  const std::shared_ptr<SkeletonController>& effectController() const { return _effect; }

  // The user tapped the camera: play "end" on both skeletons; the ending's key-frame event
  // shrinks the pet, its completion finishes the reveal and clears the delegate's id.
  void endAnimationHandler();
  bool isEnding() const { return _ending; }

  // The effect skeleton's placement in the camera box.
  static constexpr float kEffectScale = 0.84f;
  static constexpr float kEffectX = -59;
  static constexpr float kEffectY = -86;

 private:
  void cameraInitialized(SkeletonController& camera);
  void effectInitialized(SkeletonController& effect);
  void set(bool& flag);
  void clearUnlockLater();

  QString _fluzzId;
  std::weak_ptr<CameraSpineViewModelDelegate> _delegate;
  bool _showFluzz = false;
  bool _shrink = false;
  bool _finished = false;
  bool _ending = false;
  std::shared_ptr<SkeletonController> _camera;
  std::shared_ptr<SkeletonController> _effect;
};

}  // namespace fluzz
