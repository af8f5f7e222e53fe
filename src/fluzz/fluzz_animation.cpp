/*
 * Starts animations by name on a pet's parts and remembers which of them belong to the current
 * behaviour state. FluzzState calls in here: entering a state sets the hand animation, an action
 * key starts a whole set, and leaving the state clears that set. For tracked animations two lists
 * run side by side, the track entries that the completion check reads and the callbacks that later
 * fade the parts out. The pet is held weakly, so calls made after it is gone do nothing. Facing is
 * separate from the states' sets and is derived from the body's movement.
 */
#include "fluzz/fluzz_animation.h"

#include "fluzz/fluzz.h"
#include "fluzz/fluzz_part_component.h"
#include "fluzz/fluzz_state.h"
#include "service/fluzz_action_service.h"
#include "utils/log.h"

namespace fluzz {

void FluzzAnimation::setAnimation(const QString& name, bool loop, FluzzPartType partType, bool addTracks) {
  auto fluzz = _fluzz.lock();
  if (!fluzz) return;
  FluzzPartComponent* part = fluzz->getPartComponentByType(partType);
  if (!part || !part->drawable()) return;
  // A name made only of spaces counts as blank, so the part goes on playing what it has.
  if (QString(name).remove(QLatin1Char(' ')).isEmpty()) return;
  const std::string animationName = name.toStdString();
  const auto* animation = part->drawable()->data().findAnimation(animationName);
  if (!animation) return;
  auto entry = part->drawable()->animationState().setAnimation(0, *animation, loop);
  if (!addTracks) return;
  _trackedEntries.push_back(std::move(entry));
  // The callback outlives this call, and the part may be removed before the state ends. Holding it
  // weakly turns a late clear into a no-op instead of a use of a dead part.
  std::weak_ptr<Component> weakPart = part->weak_from_this();
  _clearers.push_back([weakPart](float mix) {
    if (auto p = std::static_pointer_cast<FluzzPartComponent>(weakPart.lock()); p && p->drawable())
      p->drawable()->animationState().setEmptyAnimations(mix);
  });
}

// None of these loops is tracked, so isAllAnimationComplete does not wait for them. The part types
// here are also disjoint from those in setExtraAnimations, so clearing a state's set leaves
// clothing and accessories playing.
void FluzzAnimation::setBaseAnimations() {
  auto fluzz = _fluzz.lock();
  if (!fluzz) return;
  const FluzzInfo& info = fluzz->info();
  using T = FluzzPartType;
  setAnimation(info.faceDecorationAnim, true, T::mask);
  setAnimation(info.fluzzAccTopAnim, true, T::fluzzAccTop);
  setAnimation(info.fluzzAccBotAnim, true, T::fluzzAccBot);
  setAnimation(info.fluzzAccBodyAnim, true, T::fluzzAccBody);
  setAnimation(info.rightHandItemAnim, true, T::propR);
  setAnimation(info.backAnim, true, T::back);
  setAnimation(info.clothesAnim, true, T::clothes);
  setAnimation(info.hatAnim, true, T::hat);
}

std::optional<FluzzAction> FluzzAnimation::setExtraAnimations(const QString& actionKey) {
  auto fluzz = _fluzz.lock();
  if (!fluzz) return std::nullopt;
  auto action = fluzz->actionService().getAction(actionKey);
  if (!action) return std::nullopt;
  fluzz->updateNormalTriggerAchievement(*action);
  // The pet may have been dropped by what the achievement report set off.
  if (_fluzz.expired()) return action;
  using T = FluzzPartType;
  const std::pair<const PartAnimation*, T> pairs[] = {
      {&action->body, T::body},        {&action->face, T::face},        {&action->mood, T::mood},
      {&action->effectTop, T::efxTop}, {&action->effectBot, T::efxBot}, {&action->talk, T::charTalk},
      {&action->appear, T::efxAppear}, {&action->food, T::food},        {&action->poo, T::poo},
      {&action->talk, T::charTalk},
  };
  // Each animation that starts is tracked, which ties it to the state until clearTrackAnimation
  // runs.
  for (const auto& [animation, type] : pairs) setAnimation(animation->animation, animation->loop, type, true);
  return action;
}

// The callbacks are moved to a local list first, so anything tracked while they run lands in the
// fresh member list and does not disturb the loop.
void FluzzAnimation::clearTrackAnimation() {
  auto clearers = std::move(_clearers);
  _clearers.clear();
  _trackedEntries.clear();
  for (auto& clear : clearers) clear(kClearMixSeconds);
}

// An empty track counts as complete, but a missing pet, part or skeleton counts as not complete.
bool FluzzAnimation::isAnimationComplete(FluzzPartType partType) const {
  auto fluzz = _fluzz.lock();
  if (!fluzz) return false;
  FluzzPartComponent* part = fluzz->getPartComponentByType(partType);
  if (!part || !part->drawable()) return false;
  auto entry = part->drawable()->animationState().getCurrent(0);
  return !entry || entry->isComplete();
}

// With nothing tracked this is true at once, for instance when every name in the action set was
// blank or unknown to its part.
bool FluzzAnimation::isAllAnimationComplete() const {
  for (const auto& entry : _trackedEntries)
    if (!entry->isComplete()) return false;
  return true;
}

void FluzzAnimation::showHandAnimation() {
  auto fluzz = _fluzz.lock();
  if (!fluzz) return;
  // The hand pose is wanted only when the pet's part list contains an item for the right hand.
  bool holdsItem = false;
  for (const auto& part : fluzz->parts()) holdsItem = holdsItem || part.type == FluzzPartType::propR;
  if (!holdsItem) return;
  auto* body = fluzz->bodySkeletonDrawable();
  if (!body) return;
  if (!body->animationState().trySetAnimation(1, "hand_prop_r_01", true))
    logConsole(QStringLiteral("hand_prop_r_01 missing in ") + fluzz->info().body);
}

// Untracked, so the hat stays hidden after the state ends, until another animation is set on the
// hat's track 0.
void FluzzAnimation::hideHatAnimation() {
  setAnimation(QStringLiteral("hide_all"), true, FluzzPartType::hat);
}

void FluzzAnimation::showHatAnimation() {
  setAnimation(QStringLiteral("animation"), true, FluzzPartType::hat);
}

// Sets the flag that placement() reads for mirroring. Parts with a "flip_h" animation also switch
// animation: "animation" when facing left, "flip_h" when facing right.
void FluzzAnimation::applyFacing(Fluzz& fluzz, bool left) {
  for (FluzzPartComponent* part : fluzz.partComponents()) {
    part->facesLeft = left;
    if (part->hasFlipH() && part->drawable())
      part->drawable()->animationState().setAnimationByName(0, left ? "animation" : "flip_h", true);
  }
}

void FluzzAnimation::updateFace() {
  auto fluzz = _fluzz.lock();
  if (!fluzz || !fluzz->body()) return;
  const auto state = fluzz->currentState();
  if (!state) return;
  switch (state->kind()) {
    case StateKind::stackA1:
    case StateKind::stackA2:
    case StateKind::stackB1:
    case StateKind::stackB2:
      return;
    // While dragged, the direction comes from the change in position since the last sample, not
    // from the velocity. Going from x = 4.0 to 4.5 gives a positive difference, so the pet faces
    // right; an unchanged x keeps the facing.
    case StateKind::drag: {
      const double x = fluzz->body()->GetPosition().x;
      if (x == _lastDragX) return;
      const bool left = !(x - _lastDragX > 0);
      _lastDragX = x;
      applyFacing(*fluzz, left);
      return;
    }
    default: {
      const float vx = fluzz->body()->GetLinearVelocity().x;
      // Without horizontal speed there is no direction to follow, so the last facing stays.
      if (vx == 0) return;
      applyFacing(*fluzz, vx < 0);
      return;
    }
  }
}

}  // namespace fluzz
