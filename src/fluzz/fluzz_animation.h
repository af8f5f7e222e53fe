#pragma once

// Puts animations on a pet's parts: the looping base animations of clothing and accessories,
// the action sets the behaviour states ask for, the hand and hat animations, the check whether
// the state's animations have played, and the facing that follows the pet's movement.
// Everything here goes on track 0 of a part, except the hand animation (track 1 of the body).

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/fluzz_action.h"
#include "model/fluzz_part.h"
#include "skeleton/animation_state.h"

namespace fluzz {

class Fluzz;

class FluzzAnimation {
 public:
  static constexpr float kClearMixSeconds = 0.3f;

  explicit FluzzAnimation(std::weak_ptr<Fluzz> fluzz) : _fluzz(std::move(fluzz)) {}

  // Starts `name` on track 0 of the part of that type; skips silently a missing part, a blank
  // name or an animation the part does not have. With addTracks the entry belongs to the
  // current state (tracked, and faded out by clearTrackAnimation).
  void setAnimation(const QString& name, bool loop, FluzzPartType partType, bool addTracks = false);
  void setBaseAnimations();
  // The action set chosen for `actionKey` (or none): reported to the achievements, then
  // started on body, face, mood, effects, bubble, appearance, food and droppings (the bubble
  // twice). Parts whose animation is blank in the set keep what they play.
  std::optional<FluzzAction> setExtraAnimations(const QString& actionKey);
  void clearTrackAnimation();
  bool isAnimationComplete(FluzzPartType partType) const;
  bool isAllAnimationComplete() const;
  void showHandAnimation();
  void hideHatAnimation();
  void showHatAnimation();
  // Per frame, before the state machine.
  void updateFace();

  size_t trackedEntryCount() const { return _trackedEntries.size(); }
  double lastDragX() const { return _lastDragX; }

 private:
  void applyFacing(Fluzz& fluzz, bool left);

  std::weak_ptr<Fluzz> _fluzz;
  std::vector<skeleton::TrackEntryPtr> _trackedEntries;
  std::vector<std::function<void(float)>> _clearers;
  double _lastDragX = 0;
};

}  // namespace fluzz
