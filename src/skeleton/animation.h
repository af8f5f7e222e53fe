#pragma once

// Animations and their timelines. A timeline poses one property of one bone or slot (or the
// draw order, or fires events) from key frames; times are in seconds from the animation start.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fluzz::skeleton {

class Skeleton;
struct VertexAttachment;

struct EventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  std::string audioPath;
  float volume = 1;
  float balance = 0;
};

// A key-frame event as authored: the event's defaults overridden by the key's values.
struct Event {
  const EventData* data = nullptr;
  float time = 0;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  float volume = 1;
  float balance = 0;
};

// Receives the events an animation passes over while it is applied.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void fire(const Event& event) = 0;
};

enum class CurveType : uint8_t { Linear, Stepped, Bezier };

// The curve from one key to the next for one value. For Bézier curves cx1, cx2 are absolute
// times (seconds) and cy1, cy2 absolute values.
struct CurveSegment {
  CurveType type = CurveType::Linear;
  float cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  // Bézier: offset of its parameter table in the owning timeline's curveTables, -1 = none.
  int32_t table = -1;
};

// Bézier parameters tabulated per curve: the curve parameter at kCurveTableSteps + 1 evenly
// spaced times between the keys, a start close enough that one Newton step is exact. Each
// table starts with kCurveTableHeader numbers: 1 / (t1 - t0) and the time polynomial's
// coefficients c1, c2, c3 (time in units of the span = c3 s³ + c2 s² + c1 s).
constexpr int kCurveTableSteps = 16;
constexpr int kCurveTableHeader = 4;

// Value at `time` of the curve between keys (t0, v0) and (t1, v1); t0 <= time <= t1. `tables`
// holds the parameter tables the segment refers to (null: solve without them).
float evaluateCurve(const CurveSegment& curve, float t0, float v0, float t1, float v1, float time,
                    const float* tables = nullptr);

// Tabulates every Bézier segment of `curves` (valueCount per key, from key k to k + 1) into
// `tables` and records the offsets in the segments.
void tabulateCurves(std::vector<CurveSegment>& curves, int valueCount, const std::vector<float>& times,
                    std::vector<float>& tables);

// What a timeline animates; two timelines with the same property id conflict when mixed.
enum class Property : uint32_t {
  Rotate,
  TranslateX,
  TranslateY,
  ScaleX,
  ScaleY,
  ShearX,
  ShearY,
  Rgb,
  Alpha,
  Attachment,
  Deform,
  DrawOrder,
  Event,
  Rgb2,
  IkConstraint,
  TransformConstraint,
  PathPosition,
  PathSpacing,
  PathMix
};
inline uint64_t propertyId(Property p, int target) {
  return (static_cast<uint64_t>(p) << 32) | static_cast<uint32_t>(target);
}

class Timeline {
 public:
  virtual ~Timeline() = default;
  // Poses the skeleton at `time`, blending the timeline's value into the current pose by alpha
  // (0..1). Discrete timelines (attachment, draw order) ignore alpha. Event timelines report the
  // events in (lastTime, time] to `events` (may be null). Times before the first key leave the
  // pose unchanged.
  virtual void apply(Skeleton& skeleton, float lastTime, float time, float alpha,
                     EventSink* events) const = 0;
  virtual void propertyIds(std::vector<uint64_t>& out) const = 0;
  float lastKeyTime() const { return times.empty() ? 0 : times.back(); }
  // Precomputes what evaluation needs (curve tables); called once, when the animation is built.
  virtual void prepare() {}
  // Event timelines are applied over a time range rather than at a time.
  bool firesEvents() const { return _firesEvents; }

  std::vector<float> times;  // key times, ascending

 protected:
  // Index of the last key at or before time; -1 before the first key.
  int keyBefore(float time) const;
  bool _firesEvents = false;
};

// What evaluating one value between two keys needs, gathered in one place from the keys, the
// curve and its parameter table when the timeline is prepared.
struct CurveSpan {
  CurveType type = CurveType::Stepped;  // also Stepped between keys at the same time
  int32_t parameters = 0;               // Bézier: offset of the tabulated parameters in curveTables
  float inverseSpan = 0;                // 1 / (t1 - t0)
  float c1 = 0, c2 = 0, c3 = 0;         // Bézier: time in units of the span as c3 s³ + c2 s² + c1 s
  // Bézier: value = ((d3 s + d2) s + d1) s + v0; linear: d1 = v1 - v0.
  float d1 = 0, d2 = 0, d3 = 0;
};

// A timeline of `valueCount` numbers per key (values[key * valueCount + i]) with one curve per key
// and value describing the way to the next key.
class CurveTimeline : public Timeline {
 public:
  explicit CurveTimeline(int valueCount) : valueCount(valueCount) {}
  // Writes the values at `time` to out[0..valueCount); false before the first key.
  bool sample(float time, float* out) const;
  void prepare() override;

  int valueCount;
  std::vector<float> values;
  std::vector<CurveSegment> curves;
  std::vector<float> curveTables;

 protected:
  // sample, inlined into the bone timelines (most of a frame's timelines); defined in
  // animation.cpp, for the timelines there. Count: the number of values when the caller knows
  // it (0: valueCount).
  template <int Count = 0>
  [[gnu::always_inline]] inline bool sampleInline(float time, float* out) const;

 private:
  // One per curve, built by prepare(); empty before.
  std::vector<CurveSpan> _spans;
};

// rotate / translate(x|y) / scale(x|y) / shear(x|y) of one bone. Rotation, translation and shear
// values are added to the setup pose; scale values multiply it.
class BoneTimeline : public CurveTimeline {
 public:
  enum class Kind { Rotate, Translate, TranslateX, TranslateY, Scale, ScaleX, ScaleY, Shear, ShearX, ShearY };
  BoneTimeline(Kind kind, int bone);
  void apply(Skeleton& skeleton, float lastTime, float time, float alpha, EventSink* events) const override;
  void propertyIds(std::vector<uint64_t>& out) const override;
  Kind kind;
  int bone;

 private:
  friend class Animation;
  // apply, inlined where an animation applies its timelines (most of them are bone timelines).
  [[gnu::always_inline]] inline void pose(Skeleton& skeleton, float time, float alpha) const;
};

// rgba / rgb / alpha of one slot, values 0..1. The two-colour kinds also key the slot's dark
// colour: rgba2 holds r, g, b, a, dark r, dark g, dark b per key; rgb2 r, g, b, dark r, g, b.
class SlotColorTimeline : public CurveTimeline {
 public:
  enum class Kind { Rgba, Rgb, Alpha, Rgba2, Rgb2 };
  SlotColorTimeline(Kind kind, int slot);
  void apply(Skeleton& skeleton, float lastTime, float time, float alpha, EventSink* events) const override;
  void propertyIds(std::vector<uint64_t>& out) const override;
  Kind kind;
  int slot;
};

// mix and softness of one IK constraint (curved); its bend direction, compress and stretch hold
// from key to key and switch when the timeline is applied with alpha of at least one half.
class IkConstraintTimeline : public CurveTimeline {
 public:
  explicit IkConstraintTimeline(int constraint) : CurveTimeline(2), constraint(constraint) {}
  void apply(Skeleton& skeleton, float lastTime, float time, float alpha, EventSink* events) const override;
  void propertyIds(std::vector<uint64_t>& out) const override;
  int constraint;  // index into SkeletonData::ikConstraints()
  std::vector<int8_t> bendDirections;
  std::vector<uint8_t> compress, stretch;
};

// The six mixes of one transform constraint: rotate, x, y, scale x, scale y, shear y.
class TransformConstraintTimeline : public CurveTimeline {
 public:
  explicit TransformConstraintTimeline(int constraint) : CurveTimeline(6), constraint(constraint) {}
  void apply(Skeleton& skeleton, float lastTime, float time, float alpha, EventSink* events) const override;
  void propertyIds(std::vector<uint64_t>& out) const override;
  int constraint;  // index into SkeletonData::transformConstraints()
};

// A path constraint's position, spacing, or mixes (rotate, x, y).
class PathConstraintTimeline : public CurveTimeline {
 public:
  enum class Kind { Position, Spacing, Mix };
  PathConstraintTimeline(Kind kind, int constraint)
      : CurveTimeline(kind == Kind::Mix ? 3 : 1), kind(kind), constraint(constraint) {}
  void apply(Skeleton& skeleton, float lastTime, float time, float alpha, EventSink* events) const override;
  void propertyIds(std::vector<uint64_t>& out) const override;
  Kind kind;
  int constraint;  // index into SkeletonData::pathConstraints()
};

class AttachmentTimeline : public Timeline {
 public:
  explicit AttachmentTimeline(int slot) : slot(slot) {}
  void apply(Skeleton& skeleton, float lastTime, float time, float alpha, EventSink* events) const override;
  void propertyIds(std::vector<uint64_t>& out) const override;
  int slot;
  std::vector<int> names;  // interned placeholder name per key, -1 = empty slot
};

// Vertex offsets added to a vertex attachment's setup vertices (or bind positions when
// weighted) while the slot shows it (or a linked mesh deformed by it): meshes, paths, clipping
// polygons and bounding boxes. One curve per key, in percent 0..1.
class DeformTimeline : public Timeline {
 public:
  DeformTimeline(int slot, const VertexAttachment* attachment) : slot(slot), attachment(attachment) {}
  void apply(Skeleton& skeleton, float lastTime, float time, float alpha, EventSink* events) const override;
  void propertyIds(std::vector<uint64_t>& out) const override;
  void prepare() override { tabulateCurves(curves, 1, times, curveTables); }
  int slot;
  const VertexAttachment* attachment;
  std::vector<std::vector<float>> offsets;  // per key, deformLength() floats
  std::vector<CurveSegment> curves;
  std::vector<float> curveTables;
};

class DrawOrderTimeline : public Timeline {
 public:
  void apply(Skeleton& skeleton, float lastTime, float time, float alpha, EventSink* events) const override;
  void propertyIds(std::vector<uint64_t>& out) const override;
  std::vector<std::vector<int>> orders;  // per key: slot indices in drawing order; empty = setup order
};

class EventTimeline : public Timeline {
 public:
  EventTimeline() { _firesEvents = true; }
  void apply(Skeleton& skeleton, float lastTime, float time, float alpha, EventSink* events) const override;
  void propertyIds(std::vector<uint64_t>& out) const override;
  std::vector<Event> events;  // one per key
};

class Animation {
 public:
  Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);
  const std::string& name() const { return _name; }
  float duration() const { return _duration; }  // seconds
  const std::vector<std::unique_ptr<Timeline>>& timelines() const { return _timelines; }
  bool hasProperty(uint64_t id) const;

  // Poses the skeleton at `time` (seconds; wrapped when loop) over its current pose with alpha.
  // Events in (lastTime, time] go to `events` when not null; lastTime < 0 means "from the start".
  void apply(Skeleton& skeleton, float lastTime, float time, bool loop, float alpha, EventSink* events) const;

 private:
  std::string _name;
  std::vector<std::unique_ptr<Timeline>> _timelines;
  // Per timeline: the bone timeline it is, else null (applied without a virtual call).
  std::vector<const BoneTimeline*> _boneTimelines;
  std::vector<uint64_t> _properties;  // sorted
  float _duration;
};

}  // namespace fluzz::skeleton
