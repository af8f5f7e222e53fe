/*
 * Plays animations on numbered tracks, with cross-fades, queued follow-ups and notifications to
 * listeners. A track slot holds the current entry, which links to the entries it is still fading
 * from and to the ones waiting after it. update() moves the clocks, starts waiting entries and
 * ends finished fades; apply() then poses the skeleton from those clocks and remembers how far it
 * got. Calls that change tracks only queue notifications, and listeners hear them when the next
 * update() or apply() drains the queue.
 */
#include "skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

#include "skeleton/skeleton.h"
#include "skeleton/skeleton_error.h"

namespace fluzz::skeleton {

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {
  _queue.reserve(32);
  _tracks.reserve(4);
}

AnimationState::~AnimationState() = default;

// One shared instance, because update() recognises it by address. It has no timelines, so whatever
// it replaces simply fades out.
const Animation& AnimationState::emptyAnimation() {
  static const Animation empty("<empty>", {}, 0);
  return empty;
}

// The pair is directed: a mix from walk to run says nothing about run to walk. Entries read the
// table when they are created, so a later change does not reach those already set or queued.
void AnimationState::setMix(std::string_view from, std::string_view to, float seconds) {
  const Animation* a = _data->findAnimation(from);
  const Animation* b = _data->findAnimation(to);
  if (!a || !b) {
    throw SkeletonError(_data->fileName() + ": no animation named '" + std::string(a ? to : from) + "'");
  }
  _mixes[{a, b}] = seconds;
}

// Growing the vector invalidates references returned earlier, so hold one only while no other
// track can be added. Asking for track 5 first also creates empty slots 0 to 4.
TrackEntryPtr& AnimationState::trackSlot(int track) {
  if (track < 0) throw SkeletonError("track index must not be negative");
  if (static_cast<size_t>(track) >= _tracks.size()) _tracks.resize(static_cast<size_t>(track) + 1);
  return _tracks[static_cast<size_t>(track)];
}

TrackEntryPtr AnimationState::newEntry(int track, const Animation& animation, bool loop,
                                       const TrackEntry* last) {
  auto e = std::make_shared<TrackEntry>();
  e->_animation = &animation;
  e->_trackIndex = track;
  e->_loop = loop;
  if (last) {
    const auto it = _mixes.find({last->_animation, &animation});
    e->_mixDuration = it != _mixes.end() ? it->second : _defaultMix;
  }
  return e;
}

// The queue shares ownership of the entry, so it outlives its removal from the track until
// delivery. The event is kept by address and must stay valid until the queue is drained.
void AnimationState::queue(EventType type, const TrackEntryPtr& entry, const Event* event) {
  _queue.push_back({type, entry, event});
  if (type == EventType::Dispose) entry->_disposed = true;
}

// Called back from within Animation::apply; _firing names the entry being applied at that moment.
void AnimationState::fire(const Event& event) {
  queue(EventType::Event, _firing, &event);
}

// Waiting entries never started, so they get Dispose without End.
void AnimationState::disposeQueued(TrackEntry& entry) {
  TrackEntryPtr next = std::move(entry._next);
  entry._next = nullptr;
  while (next) {
    queue(EventType::Dispose, next);
    TrackEntryPtr after = std::move(next->_next);
    next->_next = nullptr;
    next = std::move(after);
  }
}

// Walks from the given entry to the oldest one it fades from, unlinking as it goes; each gets End,
// then Dispose.
void AnimationState::endChain(TrackEntryPtr entry) {
  while (entry) {
    queue(EventType::End, entry);
    queue(EventType::Dispose, entry);
    TrackEntryPtr from = std::move(entry->_mixingFrom);
    entry->_mixingFrom = nullptr;
    entry = std::move(from);
  }
}

TrackEntryPtr AnimationState::setAnimation(int track, const Animation& animation, bool loop) {
  TrackEntryPtr& slot = trackSlot(track);
  TrackEntryPtr current = slot;
  TrackEntryPtr entry = newEntry(track, animation, loop, current.get());
  if (current) {
    disposeQueued(*current);
    queue(EventType::Interrupt, current);
    if (current->_lastApplied < 0) {
      // Replaced before it was ever shown: nothing to mix from but what it was mixing from.
      entry->_mixingFrom = std::move(current->_mixingFrom);
      current->_mixingFrom = nullptr;
      endChain(current);
    } else {
      // Setting D over C, which fades from B, which fades from A, ends A and leaves D, C and B.
      entry->_mixingFrom = current;
      // Replacing an entry every frame while mixes are running would otherwise grow the chain
      // without bound; the oldest entries end (their weight is nearly gone by then).
      if (TrackEntry* from = current->_mixingFrom.get(); from && from->_mixingFrom) {
        TrackEntryPtr oldest = std::move(from->_mixingFrom);
        from->_mixingFrom = nullptr;
        endChain(std::move(oldest));
      }
    }
  }
  slot = entry;
  queue(EventType::Start, entry);
  return entry;
}

TrackEntryPtr AnimationState::setAnimationByName(int track, std::string_view name, bool loop) {
  const Animation* a = _data->findAnimation(name);
  if (!a) throw SkeletonError(_data->fileName() + ": no animation named '" + std::string(name) + "'");
  return setAnimation(track, *a, loop);
}

TrackEntryPtr AnimationState::trySetAnimation(int track, std::string_view name, bool loop) {
  const Animation* a = _data->findAnimation(name);
  return a ? setAnimation(track, *a, loop) : nullptr;
}

TrackEntryPtr AnimationState::addAnimation(int track, const Animation& animation, bool loop, float delay) {
  TrackEntryPtr& slot = trackSlot(track);
  if (!slot) {
    TrackEntryPtr e = setAnimation(track, animation, loop);
    // With nothing to follow, the entry becomes current at once and the delay counts down in
    // update(); until it runs out, apply() skips the track.
    e->_delay = std::max(0.0f, delay);
    return e;
  }
  TrackEntry* last = slot.get();
  while (last->_next) last = last->_next.get();
  TrackEntryPtr entry = newEntry(track, animation, loop, last);
  // A delay above zero is a time on the previous entry's clock. Zero or less counts from the end
  // of its current loop, less the mix, so that the fade finishes there: duration 2, looping at
  // time 5, ends at 6, and a mix of 0.2 gives 5.8.
  if (delay <= 0) {
    const float d = last->_animation->duration();
    const float end = last->_loop && d > 0 ? d * (1 + std::floor(last->_trackTime / d)) : d;
    delay += end - entry->_mixDuration;
  }
  entry->_delay = std::max(0.0f, delay);
  last->_next = entry;
  return entry;
}

TrackEntryPtr AnimationState::addAnimationByName(int track, std::string_view name, bool loop, float delay) {
  const Animation* a = _data->findAnimation(name);
  if (!a) throw SkeletonError(_data->fileName() + ": no animation named '" + std::string(name) + "'");
  return addAnimation(track, *a, loop, delay);
}

TrackEntryPtr AnimationState::setEmptyAnimation(int track, float mix) {
  TrackEntryPtr e = setAnimation(track, emptyAnimation(), false);
  e->_mixDuration = mix;
  return e;
}

TrackEntryPtr AnimationState::addEmptyAnimation(int track, float mix, float delay) {
  TrackEntryPtr e = addAnimation(track, emptyAnimation(), false, delay);
  // addAnimation() subtracted the mix from the table, so put that back and subtract the requested
  // one: an end at 2 with a table mix of 0.2 gave 1.8, and a mix of 0.5 makes it 1.5.
  if (delay <= 0 && e->_delay > 0) e->_delay = std::max(0.0f, e->_delay + e->_mixDuration - mix);
  e->_mixDuration = mix;
  return e;
}

void AnimationState::setEmptyAnimations(float mix) {
  for (size_t i = 0; i < _tracks.size(); ++i) {
    if (_tracks[i]) setEmptyAnimation(static_cast<int>(i), mix);
  }
}

// Cuts off without a fade: the next apply() starts from the setup pose and no longer finds the
// entry. An index out of range is ignored.
void AnimationState::clearTrack(int track) {
  if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return;
  TrackEntryPtr current = std::move(_tracks[static_cast<size_t>(track)]);
  _tracks[static_cast<size_t>(track)] = nullptr;
  if (!current) return;
  disposeQueued(*current);
  endChain(std::move(current));
}

void AnimationState::clearTracks() {
  for (size_t i = 0; i < _tracks.size(); ++i) clearTrack(static_cast<int>(i));
  _tracks.clear();
}

TrackEntryPtr AnimationState::getCurrent(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return nullptr;
  return _tracks[static_cast<size_t>(track)];
}

int AnimationState::addListener(AnimationStateListener listener) {
  _listeners.emplace_back(_nextListenerId, std::move(listener));
  return _nextListenerId++;
}

void AnimationState::removeListener(int id) {
  for (auto& [lid, fn] : _listeners) {
    if (lid == id) {
      lid = 0;  // compacted after delivery; removing while delivering must not shift the list
      fn = nullptr;
      _listenersRemoved = true;
    }
  }
  if (!_draining && _listenersRemoved) {
    std::erase_if(_listeners, [](const auto& l) { return l.first == 0; });
    _listenersRemoved = false;
  }
}

// A listener may call update() or apply(), which come back here; the nested call returns at once
// and the outer loop delivers what was added, in order.
void AnimationState::drain() {
  if (_draining) return;
  _draining = true;
  for (size_t i = 0; i < _queue.size(); ++i) {
    const Queued q = _queue[i];  // listeners may append to the queue
    if (q.entry->_listener) {
      // A copy, so that a listener may replace itself.
      const AnimationStateListener own = q.entry->_listener;
      own(q.type, *q.entry, q.event);
    }
    for (size_t k = 0; k < _listeners.size(); ++k) {
      if (_listeners[k].first == 0) continue;
      // Copied because the listener may add others, moving the vector's storage, or remove itself
      // while it runs.
      const AnimationStateListener fn = _listeners[k].second;
      fn(q.type, *q.entry, q.event);
    }
    // Dispose is the entry's last notification. Dropping the listener also breaks the cycle when
    // it captured a pointer to its own entry.
    if (q.type == EventType::Dispose) q.entry->_listener = nullptr;
  }
  _queue.clear();
  if (_listenersRemoved) {
    std::erase_if(_listeners, [](const auto& l) { return l.first == 0; });
    _listenersRemoved = false;
  }
  _draining = false;
}

// Progress of the fade into this entry, 0 to 1: 0.1 s into a 0.4 s mix gives 0.25. Testing the
// duration first avoids dividing by zero.
float AnimationState::mixOf(const TrackEntry& to) {
  if (!to._mixingFrom || to._mixDuration <= 0) return 1;
  return std::min(1.0f, to._mixTime / to._mixDuration);
}

float AnimationState::poseTime(const TrackEntry& e) {
  const float d = e._animation->duration();
  return e._loop && d > 0 ? std::fmod(e._trackTime, d) : e._trackTime;
}

// The mix clock runs on dt alone, while the outgoing entry's own clock also follows its time
// scale. A mix of zero length ends on the first update.
void AnimationState::updateMixingFrom(TrackEntry& to, float dt) {
  TrackEntry* from = to._mixingFrom.get();
  if (!from) return;
  updateMixingFrom(*from, dt);
  from->_trackTime += dt * from->_timeScale;
  to._mixTime += dt;
  if (to._mixTime >= to._mixDuration) {
    TrackEntryPtr ended = std::move(to._mixingFrom);
    to._mixingFrom = nullptr;
    endChain(std::move(ended));
  }
}

void AnimationState::update(float dt) {
  dt *= _timeScale;
  for (size_t i = 0; i < _tracks.size(); ++i) {
    TrackEntryPtr current = _tracks[i];
    if (!current) continue;
    float delta = dt * current->_timeScale;
    updateMixingFrom(*current, dt);
    if (current->_delay > 0) {
      current->_delay -= delta;
      if (current->_delay > 0) continue;
      // Time left over after the delay is played: a delay of 0.1 and a step of 0.25 start the
      // entry at 0.15.
      delta = -current->_delay;
      current->_delay = 0;
    }
    current->_trackTime += delta;
    if (TrackEntryPtr next = current->_next; next && current->_trackTime >= next->_delay) {
      // The overshoot carries over, so the start does not depend on frame length: reaching 2.05
      // with a delay of 2 starts the next entry at 0.05.
      next->_trackTime = current->_trackTime - next->_delay;
      next->_delay = 0;
      current->_next = nullptr;
      next->_mixingFrom = current;
      next->_mixTime = 0;
      _tracks[i] = next;
      // An entry still waiting behind the empty animation keeps the track alive, since it is
      // started from here.
      queue(EventType::Start, next);
    } else if (current->_animation == &emptyAnimation() && !current->_mixingFrom && !current->_next) {
      // Faded out completely: the track is empty now.
      _tracks[i] = nullptr;
      endChain(current);
    }
  }
  drain();
}

// Compares the last applied time with the current one, so it must run before _lastApplied is moved
// on. With a loop of 2 s, going from 3.9 to 4.1 crosses a boundary and completes; a step across
// several loops still reports one completion.
void AnimationState::queueCompletion(const TrackEntryPtr& e) {
  const float d = e->_animation->duration();
  const float last = e->_lastApplied;
  const float now = e->_trackTime;
  bool complete;
  if (e->_loop && d > 0) {
    complete = std::floor(std::max(last, 0.0f) / d) < std::floor(now / d);
  } else {
    complete = last < d && now >= d;
  }
  if (complete) queue(EventType::Complete, e);
}

void AnimationState::applyMixingFrom(TrackEntry& to, Skeleton& skeleton, float alpha) {
  const TrackEntryPtr& from = to._mixingFrom;
  // Oldest first, so that newer entries are blended over older ones.
  if (from->_mixingFrom) applyMixingFrom(*from, skeleton, alpha);
  const float weight = alpha * mixOf(*from);
  const float m = mixOf(to);
  const float time = poseTime(*from);
  for (const auto& t : from->_animation->timelines()) {
    if (t->firesEvents()) continue;
    // Properties the new animation also sets cross-fade (it is applied over this one with m);
    // the others fade out with 1 - m.
    // A timeline's first property stands for all of it (x and y of a translate, for example).
    static thread_local std::vector<uint64_t> ids;
    // The buffer is shared by all calls on this thread; that works because the recursion above is
    // over before it is filled.
    ids.clear();
    t->propertyIds(ids);
    // With m at 0.25 and full weight, a property both animations set is posed fully here and then
    // covered by a quarter; one only the old animation sets is applied at 0.75.
    const bool keyed = !ids.empty() && to._animation->hasProperty(ids.front());
    t->apply(skeleton, from->_lastApplied, time, keyed ? weight : weight * (1 - m), nullptr);
  }
  queueCompletion(from);
  from->_lastApplied = from->_trackTime;
}

// An entry still waiting out its delay counts as activity here, although apply() does not pose it.
bool AnimationState::isIdle() const {
  for (const TrackEntryPtr& entry : _tracks)
    if (entry) return false;
  return true;
}

bool AnimationState::apply(Skeleton& skeleton) {
  // Blending needs the same base every frame; without the reset, partial weights would pile up on
  // the previous pose. It happens even when no track is applied and the result is false.
  skeleton.setToSetupPose();
  bool applied = false;
  for (size_t i = 0; i < _tracks.size(); ++i) {
    const TrackEntryPtr current = _tracks[i];
    if (!current || current->_delay > 0) continue;
    applied = true;
    const float alpha = current->_alpha;
    // The outgoing chain goes first because the current animation is blended over it. Tracks
    // follow the same rule: higher indices are applied over lower ones.
    if (current->_mixingFrom) applyMixingFrom(*current, skeleton, alpha);
    _firing = current;
    current->_animation->apply(skeleton, current->_lastApplied, current->_trackTime, current->_loop,
                               alpha * mixOf(*current), this);
    _firing = nullptr;
    queueCompletion(current);
    current->_lastApplied = current->_trackTime;
  }
  drain();
  return applied;
}

}  // namespace fluzz::skeleton
