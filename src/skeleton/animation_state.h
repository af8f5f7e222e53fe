#pragma once

// Plays animations on a skeleton over time, in tracks, with mixing between them.
//
// Each frame: update(dt), apply(skeleton), then Skeleton::updateWorldTransform(). apply() poses
// the skeleton from its setup pose: track 0 first, higher tracks over it with their alpha.
// Listener calls (start, interrupt, end, complete, dispose and key-frame events) are queued while
// the state changes and delivered at the end of update() and apply(), so a listener may change
// the state; changes it makes are delivered in the same pass.

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "skeleton/animation.h"
#include "skeleton/skeleton_data.h"

namespace fluzz::skeleton {

class Skeleton;
class TrackEntry;
using TrackEntryPtr = std::shared_ptr<TrackEntry>;

enum class EventType { Start, Interrupt, End, Complete, Dispose, Event };

// `event` is set for EventType::Event only.
using AnimationStateListener = std::function<void(EventType type, TrackEntry& entry, const Event* event)>;

// One animation playing (or queued) on a track. Handles stay valid after the entry is disposed;
// a disposed entry no longer changes.
class TrackEntry {
 public:
  const Animation& animation() const { return *_animation; }
  int trackIndex() const { return _trackIndex; }
  bool loop() const { return _loop; }
  void setLoop(bool loop) { _loop = loop; }
  // Seconds since the entry became current (grows past the duration; looping wraps only the
  // animation time).
  float trackTime() const { return _trackTime; }
  void setTrackTime(float t) { _trackTime = t; }
  // Seconds to wait before starting: for a queued entry, measured on the previous entry's track
  // time.
  float delay() const { return _delay; }
  float mixDuration() const { return _mixDuration; }
  void setMixDuration(float seconds) { _mixDuration = seconds; }
  float mixTime() const { return _mixTime; }
  float alpha() const { return _alpha; }
  void setAlpha(float alpha) { _alpha = alpha; }
  float timeScale() const { return _timeScale; }
  void setTimeScale(float s) { _timeScale = s; }
  // True once the track time has reached the animation's duration (for a looping entry: after
  // its first full loop).
  bool isComplete() const { return _trackTime >= _animation->duration(); }
  bool isDisposed() const { return _disposed; }
  // The entry this one is mixing from, and the entry queued after it (or null).
  const TrackEntryPtr& mixingFrom() const { return _mixingFrom; }
  const TrackEntryPtr& next() const { return _next; }
  // Called before the state's listeners for this entry's events. Cleared after dispose.
  void setListener(AnimationStateListener listener) { _listener = std::move(listener); }

 private:
  friend class AnimationState;
  const Animation* _animation = nullptr;
  int _trackIndex = 0;
  bool _loop = false;
  bool _disposed = false;
  float _trackTime = 0;
  float _lastApplied = -1;  // track time at the last apply, -1 = never applied
  float _delay = 0;
  float _mixDuration = 0;
  float _mixTime = 0;
  float _alpha = 1;
  float _timeScale = 1;
  TrackEntryPtr _mixingFrom;
  TrackEntryPtr _next;
  AnimationStateListener _listener;
};

class AnimationState : private EventSink {
 public:
  explicit AnimationState(std::shared_ptr<const SkeletonData> data);
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;
  ~AnimationState() override;

  const SkeletonData& data() const { return *_data; }

  // Mix duration (seconds) used when an animation replaces another on a track; 0 by default.
  void setDefaultMix(float seconds) { _defaultMix = seconds; }
  void setMix(std::string_view from, std::string_view to, float seconds);

  // Replaces the track's current entry (mixing from it) and drops any queued entries.
  TrackEntryPtr setAnimation(int track, const Animation& animation, bool loop);
  // By name; throws SkeletonError when the skeleton has no such animation.
  TrackEntryPtr setAnimationByName(int track, std::string_view name, bool loop);
  // By name; returns null and changes nothing when the skeleton has no such animation.
  TrackEntryPtr trySetAnimation(int track, std::string_view name, bool loop);

  // Queues after the track's last entry. delay <= 0: start at the end of that entry's duration
  // (or current loop) minus the mix duration, plus delay. On an empty track: like setAnimation,
  // starting after delay seconds.
  TrackEntryPtr addAnimation(int track, const Animation& animation, bool loop, float delay);
  TrackEntryPtr addAnimationByName(int track, std::string_view name, bool loop, float delay);

  // Fades the track to the lower tracks / setup pose over `mix` seconds, then empties it.
  TrackEntryPtr setEmptyAnimation(int track, float mix);
  TrackEntryPtr addEmptyAnimation(int track, float mix, float delay);
  void setEmptyAnimations(float mix);

  // Stops at once (end and dispose for every entry of the track).
  void clearTrack(int track);
  void clearTracks();

  // The track's current entry, or null.
  TrackEntryPtr getCurrent(int track) const;
  int trackCount() const { return static_cast<int>(_tracks.size()); }
  // No entry on any track (nothing playing, mixing or queued): apply() poses the setup pose.
  bool isIdle() const;

  // State listeners get every entry's events; returns an id for removeListener.
  int addListener(AnimationStateListener listener);
  void removeListener(int id);

  float timeScale() const { return _timeScale; }
  void setTimeScale(float s) { _timeScale = s; }

  // Advances every track by dt seconds.
  void update(float dt);
  // Poses the skeleton; returns false when no track applied anything.
  bool apply(Skeleton& skeleton);

  // The animation used by setEmptyAnimation: no timelines, duration 0.
  static const Animation& emptyAnimation();

 private:
  struct Queued {
    EventType type;
    TrackEntryPtr entry;
    const Event* event;
  };

  void fire(const Event& event) override;
  void queue(EventType type, const TrackEntryPtr& entry, const Event* event = nullptr);
  void drain();
  TrackEntryPtr newEntry(int track, const Animation& animation, bool loop, const TrackEntry* last);
  TrackEntryPtr& trackSlot(int track);
  void disposeQueued(TrackEntry& entry);
  void endChain(TrackEntryPtr entry);
  void updateMixingFrom(TrackEntry& to, float dt);
  void applyMixingFrom(TrackEntry& to, Skeleton& skeleton, float alpha);
  void queueCompletion(const TrackEntryPtr& entry);
  static float mixOf(const TrackEntry& to);
  static float poseTime(const TrackEntry& entry);

  std::shared_ptr<const SkeletonData> _data;
  std::vector<TrackEntryPtr> _tracks;
  std::vector<Queued> _queue;
  std::vector<std::pair<int, AnimationStateListener>> _listeners;
  std::map<std::pair<const Animation*, const Animation*>, float> _mixes;
  float _defaultMix = 0;
  float _timeScale = 1;
  int _nextListenerId = 1;
  bool _draining = false;
  bool _listenersRemoved = false;
  TrackEntryPtr _firing;  // entry whose key-frame events are being collected
};

}  // namespace fluzz::skeleton
