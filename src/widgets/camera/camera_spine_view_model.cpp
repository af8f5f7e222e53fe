#include "widgets/camera/camera_spine_view_model.h"

#include <QTimer>

#include "service/fluzz_info_service.h"
#include "widgets/share/ui_sound.h"

namespace fluzz {

CameraSpineViewModel::CameraSpineViewModel(QString fluzzId,
                                           std::weak_ptr<CameraSpineViewModelDelegate> delegate,
                                           AllServices& services)
    : FluzzViewModel(services),
      _fluzzId(std::move(fluzzId)),
      _delegate(std::move(delegate)),
      _camera(std::make_shared<SkeletonController>([this](SkeletonController& c) { cameraInitialized(c); })),
      _effect(std::make_shared<SkeletonController>([this](SkeletonController& c) { effectInitialized(c); })) {
}

CameraSpineViewModel::~CameraSpineViewModel() {
  // The views may outlive this model by a moment: their listeners must not reach it.
  _camera->setEventListener(nullptr);
  _effect->setEventListener(nullptr);
  if (auto delegate = _delegate.lock()) delegate->toNextUnlockFluzzID();
}

const FluzzInfo* CameraSpineViewModel::info() const {
  return services().fluzzInfo.get().find(_fluzzId);
}

void CameraSpineViewModel::set(bool& flag) {
  flag = true;
  notifyListeners();
}

void CameraSpineViewModel::cameraInitialized(SkeletonController& camera) {
  playEffect(&AudioService::playCameraUI, services());
  camera.setAnimation("start", false);
  camera.setEventListener([this](skeleton::EventType kind, const skeleton::Event*) {
    if (kind == skeleton::EventType::Event) {
      // The flash: the pet comes into view.
      if (!_showFluzz) set(_showFluzz);
    } else if (kind == skeleton::EventType::Complete) {
      _camera->setAnimation("stand", true);
      if (_effect->isInitialized()) _effect->setAnimation("stand", true);
      _camera->setEventListener(nullptr);  // "stand" loops; its completions mean nothing
    }
  });
}

void CameraSpineViewModel::effectInitialized(SkeletonController& effect) {
  effect.setAnimation("start", false);
  effect.setScale(kEffectScale, kEffectScale);
  effect.setPosition(kEffectX, kEffectY);
}

void CameraSpineViewModel::endAnimationHandler() {
  if (_ending) return;
  _ending = true;
  if (_effect->isInitialized()) _effect->setAnimation("end", false);
  if (!_camera->isInitialized()) {
    // Tapped before the camera could load: there is no ending to play.
    _finished = true;
    notifyListeners();
    clearUnlockLater();
    return;
  }
  _camera->setAnimation("end", false);
  _camera->setEventListener([this](skeleton::EventType kind, const skeleton::Event*) {
    if (kind == skeleton::EventType::Event) {
      if (!_shrink) set(_shrink);
    } else if (kind == skeleton::EventType::Complete) {
      if (_finished) return;
      _camera->setEventListener(nullptr);
      set(_finished);
      clearUnlockLater();
    }
  });
}

void CameraSpineViewModel::clearUnlockLater() {
  // Told on the next turn: the delegate removes the reveal, which must not happen while the
  // camera skeleton is still delivering this event.
  QTimer::singleShot(0, [delegate = _delegate] {
    if (auto d = delegate.lock()) d->clearUnlockFluzzID();
  });
}

}  // namespace fluzz
