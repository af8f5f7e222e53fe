/*
 * Turns keyed animation data into the pose of a skeleton at a given time. Animation prepares its
 * timelines once on construction, then on each apply wraps the time for looping and hands it to
 * them. Curve timelines find the last key at or before that time, evaluate the curve to the next
 * key, and blend the result into bones, slots or constraints by alpha. Bezier curves are solved
 * through tables built during preparation, so a frame usually costs a lookup and one Newton step.
 * Attachment, draw order and event timelines switch or fire at keys instead of interpolating.
 */
#include "skeleton/animation.h"

#include <algorithm>
#include <cmath>

#include "skeleton/skeleton.h"

namespace fluzz::skeleton {

namespace {

float lerp(float from, float to, float alpha) {
  return from + (to - from) * alpha;
}

}  // namespace

namespace {

// The curve's time, in units of the span between the keys, as a polynomial of the curve
// parameter s: x(s) = c3 s³ + c2 s² + c1 s (control points 0, p1, p2, 1).
struct CurveTime {
  // With p1 = 0.25 and p2 = 0.75 the coefficients are c1 = 0.75, c2 = 0.75 and c3 = -0.5. They add
  // up to 1, so x(1) = 1, and x(0.5) = 0.375 + 0.1875 - 0.0625 = 0.5.
  float c1, c2, c3;
  CurveTime(float c1, float c2, float c3) : c1(c1), c2(c2), c3(c3) {}
  // The control times cx1 and cx2 are absolute, so they are shifted by t0 and scaled into the
  // span's units here. The inverse span must be finite, which is why callers rule out spans
  // without length first.
  CurveTime(const CurveSegment& curve, float t0, float inverseSpan) {
    const float p1 = (curve.cx1 - t0) * inverseSpan, p2 = (curve.cx2 - t0) * inverseSpan;
    c1 = 3 * p1;
    c2 = 3 * (p2 - 2 * p1);
    c3 = 1 + 3 * (p1 - p2);
  }
  float error(float s, float u) const { return ((c3 * s + c2) * s + c1) * s - u; }
  float slope(float s) const { return (3 * c3 * s + 2 * c2) * s + c1; }

  // s with x(s) = u (x rises for well-formed curves), from a first guess: Newton's method kept
  // inside a shrinking bracket. Seldom needed per frame: kept out of the evaluation's line.
  [[gnu::noinline]] float solve(float u, float s) const {
    // x(0) = 0 and x(1) = 1, so a u within 0..1 has its solution inside this bracket. The loop is
    // bounded: if the tolerance is not met after 16 rounds, the last estimate is returned.
    float lo = 0, hi = 1;
    for (int i = 0; i < 16; ++i) {
      const float err = error(s, u);
      if (std::fabs(err) <= 1e-6f) break;
      if (err > 0)
        hi = s;
      else
        lo = s;
      const float d = slope(s);
      // A zero slope gives no Newton step; choosing lo makes the following test fail on purpose,
      // so the step becomes a bisection.
      float next = d != 0 ? s - err / d : lo;
      // Written as a negation so that a NaN step is replaced by the midpoint as well as one that
      // leaves the bracket.
      if (!(next > lo && next < hi)) next = (lo + hi) / 2;
      s = next;
    }
    return s;
  }
};

// The curve parameter where x reaches u, from the tabulated parameters: from the table one
// Newton step; the bracketed search only if that is not yet exact (near a vertical tangent).
[[gnu::always_inline]] inline float tabulatedParameter(const CurveTime& x, const float* table, float u) {
  const float at = (u > 0 ? (u < 1 ? u : 1) : 0) * kCurveTableSteps;  // a NaN time reads entry 0
  // At u = 1 the scaled position equals kCurveTableSteps; the cap keeps j + 1 on the last of the
  // kCurveTableSteps + 1 entries.
  const int j = std::min(static_cast<int>(at), kCurveTableSteps - 1);
  float s = table[j] + (table[j + 1] - table[j]) * (at - static_cast<float>(j));
  const float d = x.slope(s);
  // The Newton step is taken only where x rises, since a zero or negative slope would divide by
  // zero or step the wrong way. The clamp keeps s on the curve's 0..1 range.
  if (d > 0) s = std::clamp(s - x.error(s, u) / d, 0.0f, 1.0f);
  if (!(std::fabs(x.error(s, u)) <= 1e-6f)) s = x.solve(u, s);
  return s;
}

// evaluateCurve, inlined where timelines sample their keys.
[[gnu::always_inline]] inline float evaluate(const CurveSegment& curve, float t0, float v0, float t1,
                                             float v1, float time, const float* tables) {
  // Both branches yield the same parameter s: one from the table, the other by searching from
  // scratch. Passing null tables, or a curve whose table is -1, is therefore valid and only
  // slower.
  float s;
  if (tables && curve.table >= 0 && curve.type == CurveType::Bezier && t1 > t0) {
    // The table starts with 1 / (t1 - t0) and x's coefficients, then the parameters.
    const float* header = tables + curve.table;
    s = tabulatedParameter({header[1], header[2], header[3]}, header + kCurveTableHeader,
                           (time - t0) * header[0]);
  } else {
    // This has to precede the division below: keys at the same time would give an infinite inverse
    // span. Such a span holds v0, like a stepped one.
    if (curve.type == CurveType::Stepped || t1 <= t0) return v0;
    const float inverseSpan = 1 / (t1 - t0);
    const float u = (time - t0) * inverseSpan;  // 0..1 between the keys
    if (curve.type == CurveType::Linear) return v0 + (v1 - v0) * u;
    s = CurveTime(curve, t0, inverseSpan).solve(u, u);
  }
  // The value cubic has the absolute control values v0, cy1, cy2 and v1. For 10, 10, 20, 20 this
  // gives d1 = 0, d2 = 30 and d3 = -20, so s = 0.5 yields ((-10 + 30) * 0.5 + 0) * 0.5 + 10 = 15.
  const float d1 = 3 * (curve.cy1 - v0), d2 = 3 * (v0 - 2 * curve.cy1 + curve.cy2);
  const float d3 = v1 - v0 + 3 * (curve.cy1 - curve.cy2);
  return ((d3 * s + d2) * s + d1) * s + v0;
}

// The value at `time` of the span from the key at t0 with value v0 (the same numbers as
// evaluate, with what the curve and keys give computed ahead). `parameters`: curveTables.
[[gnu::always_inline]] inline float evaluateSpan(const CurveSpan& span, const float* parameters, float t0,
                                                 float v0, float time) {
  if (span.type == CurveType::Stepped) return v0;
  const float u = (time - t0) * span.inverseSpan;
  if (span.type == CurveType::Linear) return v0 + span.d1 * u;
  const float s = tabulatedParameter({span.c1, span.c2, span.c3}, parameters + span.parameters, u);
  return ((span.d3 * s + span.d2) * s + span.d1) * s + v0;
}

}  // namespace

float evaluateCurve(const CurveSegment& curve, float t0, float v0, float t1, float v1, float time,
                    const float* tables) {
  return evaluate(curve, t0, v0, t1, v1, time, tables);
}

// Curves are laid out key by key, valueCount per key, and those between two keys are visited. Each
// Bezier curve appends a header and its parameters to the shared vector and remembers an offset,
// not a pointer, because the vector may reallocate while it grows. The tables are cleared first,
// so offsets from an earlier call no longer apply.
void tabulateCurves(std::vector<CurveSegment>& curves, int valueCount, const std::vector<float>& times,
                    std::vector<float>& tables) {
  tables.clear();
  for (size_t k = 0; k + 1 < times.size(); ++k) {
    const float t0 = times[k], t1 = times[k + 1];
    for (int i = 0; i < valueCount; ++i) {
      CurveSegment& curve = curves[k * static_cast<size_t>(valueCount) + static_cast<size_t>(i)];
      curve.table = -1;
      // The negated comparison also rejects times that are NaN. The curve keeps table = -1, which
      // sends evaluate down its path without a table.
      if (curve.type != CurveType::Bezier || !(t1 > t0)) continue;
      const float inverseSpan = 1 / (t1 - t0);
      const CurveTime x(curve, t0, inverseSpan);
      curve.table = static_cast<int32_t>(tables.size());
      // These four floats are the header, so kCurveTableHeader must match their number and the
      // readers must use the same order.
      for (float v : {inverseSpan, x.c1, x.c2, x.c3}) tables.push_back(v);
      float s = 0;
      for (int j = 0; j <= kCurveTableSteps; ++j) {
        const float u = static_cast<float>(j) / kCurveTableSteps;
        // x rises, so the parameter for this u is not below the previous one; starting from the
        // larger of that and u gives the search a close guess.
        s = x.solve(u, j == 0 ? 0 : std::max(s, u));
        tables.push_back(s);
      }
    }
  }
}

namespace {

// Timeline::keyBefore, inlined where curve timelines sample their keys.
[[gnu::always_inline]] inline int lastKeyAtOrBefore(const std::vector<float>& times, float time) {
  // Times must be ascending. The result is -1 before the first key, and among keys with equal
  // times the last one wins. For times 0, 0.5 and 1, a time of 0.5 counts two keys and returns
  // index 1.
  const size_t n = times.size();
  if (n <= 16) {
    // Few keys (the usual case): count those at or before time, without branches.
    int count = 0;
    for (size_t i = 0; i < n; ++i) count += times[i] <= time ? 1 : 0;
    return count - 1;
  }
  const auto it = std::upper_bound(times.begin(), times.end(), time);
  return static_cast<int>(it - times.begin()) - 1;
}

}  // namespace

int Timeline::keyBefore(float time) const {
  return lastKeyAtOrBefore(times, time);
}

// Must run again after a change to times, values or curves, because sampling reads the precomputed
// tables and spans. The spans are built in a local vector and stored only when complete; on an
// early return _spans stays empty and sampleInline falls back to evaluate.
void CurveTimeline::prepare() {
  tabulateCurves(curves, valueCount, times, curveTables);
  _spans.clear();
  const size_t n = static_cast<size_t>(valueCount), keys = times.size();
  // A whole timeline has a value and a curve for each key and component, the last key included,
  // although that key's curves start no span.
  if (values.size() != keys * n || curves.size() != keys * n) return;  // not a whole timeline
  std::vector<CurveSpan> spans(curves.size());
  for (size_t k = 0; k + 1 < keys; ++k) {
    const float t0 = times[k], t1 = times[k + 1];
    for (size_t i = 0; i < n; ++i) {
      const size_t at = k * n + i;
      const CurveSegment& curve = curves[at];
      CurveSpan& span = spans[at];
      // These entries keep their default-constructed CurveSpan, so that default must read as
      // stepped for evaluateSpan to hold the key's value.
      if (curve.type == CurveType::Stepped || t1 <= t0) continue;
      if (curve.type == CurveType::Bezier && curve.table < 0) return;  // times that do not compare
      const float v0 = values[at], v1 = values[at + n];
      span.type = curve.type;
      span.inverseSpan = 1 / (t1 - t0);
      if (curve.type == CurveType::Linear) {
        // evaluateSpan multiplies d1 by u for a linear span, so the plain difference is stored,
        // without the factor 3 of the Bezier form.
        span.d1 = v1 - v0;
        continue;
      }
      const float* header = curveTables.data() + curve.table;
      // Points past the header straight at the tabulated parameters, whereas curve.table points at
      // the header itself.
      span.parameters = curve.table + kCurveTableHeader;
      span.c1 = header[1];
      span.c2 = header[2];
      span.c3 = header[3];
      span.d1 = 3 * (curve.cy1 - v0);
      span.d2 = 3 * (v0 - 2 * curve.cy1 + curve.cy2);
      span.d3 = v1 - v0 + 3 * (curve.cy1 - curve.cy2);
    }
  }
  _spans = std::move(spans);
}

// A positive Count fixes the number of components at compile time; otherwise valueCount is used.
// `out` needs room for that many floats. Before the first key the result is false and `out` is
// untouched, so callers leave the pose as it is.
template <int Count>
bool CurveTimeline::sampleInline(float time, float* out) const {
  const int k = lastKeyAtOrBefore(times, time);
  if (k < 0) return false;
  const size_t n = Count > 0 ? static_cast<size_t>(Count) : static_cast<size_t>(valueCount);
  const size_t first = static_cast<size_t>(k) * n;
  const float* from = values.data() + first;  // then the next key's values
  // At or after the last key there is no next key to blend towards, so its values are held.
  if (static_cast<size_t>(k) + 1 >= times.size()) {
    for (size_t i = 0; i < n; ++i) out[i] = from[i];
    return true;
  }
  // (In locals: the stores to `out` could otherwise alias them.)
  const float t0 = times[static_cast<size_t>(k)];
  if (!_spans.empty()) {
    const CurveSpan* span = _spans.data() + first;
    const float* parameters = curveTables.data();
    for (size_t i = 0; i < n; ++i) out[i] = evaluateSpan(span[i], parameters, t0, from[i], time);
    return true;
  }
  const float t1 = times[static_cast<size_t>(k) + 1];
  const CurveSegment* segment = curves.data() + first;
  const float* tables = curveTables.data();
  // The next key's values follow directly after this key's, hence from[n + i].
  for (size_t i = 0; i < n; ++i) out[i] = evaluate(segment[i], t0, from[i], t1, from[n + i], time, tables);
  return true;
}

bool CurveTimeline::sample(float time, float* out) const {
  return sampleInline(time, out);
}

namespace {

// What each bone timeline kind animates: one or two channels, each a pose field with its setup
// value, combined by adding (rotation, translation, shear) or multiplying (scale).
struct BoneChannel {
  // Pointers to members let one loop in BoneTimeline::pose serve the different channels.
  float Bone::*pose;
  float BoneData::*setup;
  Property property;
  bool multiply;
};
// Kinds with one channel repeat it to fill the array; loops stop at count, so the copy is not
// read.
struct BoneKindInfo {
  int count;
  BoneChannel channels[2];
};

// The kind is used directly as an index, so a new BoneTimeline::Kind needs its entry at the
// matching position in the table.
const BoneKindInfo& boneKindInfo(BoneTimeline::Kind kind) {
  using P = Property;
  static const BoneChannel rotate{&Bone::rotation, &BoneData::rotation, P::Rotate, false};
  static const BoneChannel x{&Bone::x, &BoneData::x, P::TranslateX, false};
  static const BoneChannel y{&Bone::y, &BoneData::y, P::TranslateY, false};
  static const BoneChannel scaleX{&Bone::scaleX, &BoneData::scaleX, P::ScaleX, true};
  static const BoneChannel scaleY{&Bone::scaleY, &BoneData::scaleY, P::ScaleY, true};
  static const BoneChannel shearX{&Bone::shearX, &BoneData::shearX, P::ShearX, false};
  static const BoneChannel shearY{&Bone::shearY, &BoneData::shearY, P::ShearY, false};
  // In the order of BoneTimeline::Kind.
  static const BoneKindInfo infos[] = {
      {1, {rotate, rotate}}, {2, {x, y}},           {1, {x, x}},           {1, {y, y}},
      {2, {scaleX, scaleY}}, {1, {scaleX, scaleX}}, {1, {scaleY, scaleY}}, {2, {shearX, shearY}},
      {1, {shearX, shearX}}, {1, {shearY, shearY}},
  };
  return infos[static_cast<int>(kind)];
}

}  // namespace

BoneTimeline::BoneTimeline(Kind kind, int bone)
    : CurveTimeline(boneKindInfo(kind).count), kind(kind), bone(bone) {}

// Blends from the bone's current pose towards the keyed one, so timelines applied earlier show
// through when alpha is below 1. Keyed values are relative to the setup pose. Animation::apply
// calls this directly for bone timelines.
void BoneTimeline::pose(Skeleton& skeleton, float time, float alpha) const {
  float v[2];
  if (!(valueCount == 1 ? sampleInline<1>(time, v) : sampleInline<2>(time, v))) return;
  Bone& b = skeleton.bones()[bone];
  const BoneData& s = b.data();
  if (kind == Kind::Rotate) {
    const float target = s.rotation + v[0];
    if (alpha >= 1) {
      b.rotation = target;
    } else {
      float diff = target - b.rotation;
      // Brings the difference into -180 up to but not including 180. From 170 to -170 it is -340;
      // floor(-160 / 360) is -1, so it becomes 20, and half alpha gives 180 instead of turning
      // back through 0.
      diff -= 360 * std::floor((diff + 180) / 360);  // shortest way round
      b.rotation += diff * alpha;
    }
    return;
  }
  const BoneKindInfo& info = boneKindInfo(kind);
  for (int i = 0; i < info.count; ++i) {
    const BoneChannel& ch = info.channels[i];
    // A setup scale of 2 keyed with 1.5 aims at 3, while a setup x of 10 keyed with 5 aims at 15.
    const float target = ch.multiply ? s.*ch.setup * v[i] : s.*ch.setup + v[i];
    b.*ch.pose = lerp(b.*ch.pose, target, alpha);
  }
}

void BoneTimeline::apply(Skeleton& skeleton, float, float time, float alpha, EventSink*) const {
  pose(skeleton, time, alpha);
}

// A two-axis kind reports the same ids as the two single-axis kinds, so an overlap between them
// can be found by id.
void BoneTimeline::propertyIds(std::vector<uint64_t>& out) const {
  const BoneKindInfo& info = boneKindInfo(kind);
  for (int i = 0; i < info.count; ++i) out.push_back(propertyId(info.channels[i].property, bone));
}

// The counts are the light colour's components, plus three for the dark colour in the kinds ending
// in 2. The largest, 7, sets the size of the buffer in apply.
SlotColorTimeline::SlotColorTimeline(Kind kind, int slot)
    : CurveTimeline(kind == Kind::Rgba    ? 4
                    : kind == Kind::Rgb   ? 3
                    : kind == Kind::Rgba2 ? 7
                    : kind == Kind::Rgb2  ? 6
                                          : 1),
      kind(kind),
      slot(slot) {}

// Keyed colours are absolute, unlike bone values: the blend goes from the slot's current colour
// straight to the key without using the setup colour.
void SlotColorTimeline::apply(Skeleton& skeleton, float, float time, float alpha, EventSink*) const {
  float v[7];
  if (!sample(time, v)) return;
  Slot& s = skeleton.slotList()[slot];
  Color& c = s.color;
  if (kind == Kind::Alpha) {
    c.a = lerp(c.a, v[0], alpha);
    return;
  }
  c.r = lerp(c.r, v[0], alpha);
  c.g = lerp(c.g, v[1], alpha);
  c.b = lerp(c.b, v[2], alpha);
  const bool hasAlpha = kind == Kind::Rgba || kind == Kind::Rgba2;
  if (hasAlpha) c.a = lerp(c.a, v[3], alpha);
  if (kind == Kind::Rgba2 || kind == Kind::Rgb2) {
    // The dark colour follows the light one, so it starts at index 4 when alpha is keyed and at 3
    // when it is not.
    const float* d = v + (hasAlpha ? 4 : 3);
    Color& k = s.darkColor;
    k.r = lerp(k.r, d[0], alpha);
    k.g = lerp(k.g, d[1], alpha);
    k.b = lerp(k.b, d[2], alpha);
  }
}

void SlotColorTimeline::propertyIds(std::vector<uint64_t>& out) const {
  if (kind != Kind::Alpha) out.push_back(propertyId(Property::Rgb, slot));
  if (kind == Kind::Rgba || kind == Kind::Alpha || kind == Kind::Rgba2)
    out.push_back(propertyId(Property::Alpha, slot));
  if (kind == Kind::Rgba2 || kind == Kind::Rgb2) out.push_back(propertyId(Property::Rgb2, slot));
}

void IkConstraintTimeline::apply(Skeleton& skeleton, float, float time, float alpha, EventSink*) const {
  float v[2];
  if (!sample(time, v)) return;
  IkConstraint& c = skeleton.ikConstraints()[static_cast<size_t>(constraint)];
  c.mix = lerp(c.mix, v[0], alpha);
  c.softness = lerp(c.softness, v[1], alpha);
  // The bend direction and the two flags cannot be interpolated, so they switch to the key's
  // values once it has at least half the weight. The key index cannot be -1 here because sample
  // has already succeeded.
  if (alpha >= 0.5f) {
    const size_t k = static_cast<size_t>(keyBefore(time));
    c.bendDirection = bendDirections[k];
    c.compress = compress[k] != 0;
    c.stretch = stretch[k] != 0;
  }
}

void IkConstraintTimeline::propertyIds(std::vector<uint64_t>& out) const {
  out.push_back(propertyId(Property::IkConstraint, constraint));
}

void TransformConstraintTimeline::apply(Skeleton& skeleton, float, float time, float alpha,
                                        EventSink*) const {
  float v[6];
  if (!sample(time, v)) return;
  TransformConstraint& c = skeleton.transformConstraints()[static_cast<size_t>(constraint)];
  c.mixRotate = lerp(c.mixRotate, v[0], alpha);
  c.mixX = lerp(c.mixX, v[1], alpha);
  c.mixY = lerp(c.mixY, v[2], alpha);
  c.mixScaleX = lerp(c.mixScaleX, v[3], alpha);
  c.mixScaleY = lerp(c.mixScaleY, v[4], alpha);
  c.mixShearY = lerp(c.mixShearY, v[5], alpha);
}

void TransformConstraintTimeline::propertyIds(std::vector<uint64_t>& out) const {
  out.push_back(propertyId(Property::TransformConstraint, constraint));
}

// Position and spacing are sampled as one value and mix as three; the buffer fits the largest
// kind.
void PathConstraintTimeline::apply(Skeleton& skeleton, float, float time, float alpha, EventSink*) const {
  float v[3];
  if (!sample(time, v)) return;
  PathConstraint& c = skeleton.pathConstraints()[static_cast<size_t>(constraint)];
  switch (kind) {
    case Kind::Position:
      c.position = lerp(c.position, v[0], alpha);
      break;
    case Kind::Spacing:
      c.spacing = lerp(c.spacing, v[0], alpha);
      break;
    case Kind::Mix:
      c.mixRotate = lerp(c.mixRotate, v[0], alpha);
      c.mixX = lerp(c.mixX, v[1], alpha);
      c.mixY = lerp(c.mixY, v[2], alpha);
      break;
  }
}

void PathConstraintTimeline::propertyIds(std::vector<uint64_t>& out) const {
  const Property p = kind == Kind::Position  ? Property::PathPosition
                     : kind == Kind::Spacing ? Property::PathSpacing
                                             : Property::PathMix;
  out.push_back(propertyId(p, constraint));
}

// An attachment cannot be blended, so alpha is ignored and the key's attachment is set at any
// weight.
void AttachmentTimeline::apply(Skeleton& skeleton, float, float time, float, EventSink*) const {
  const int k = keyBefore(time);
  if (k < 0) return;
  const int name = names[k];
  skeleton.slotList()[slot].setAttachment(skeleton.getAttachment(slot, name), name);
}

void AttachmentTimeline::propertyIds(std::vector<uint64_t>& out) const {
  out.push_back(propertyId(Property::Attachment, slot));
}

void DeformTimeline::apply(Skeleton& skeleton, float, float time, float alpha, EventSink*) const {
  Slot& s = skeleton.slotList()[slot];
  const Attachment* shown = s.attachment();
  if (!shown || !hasVertices(shown->type)) return;
  // The slot may show a different attachment from the one keyed here. Offsets apply only if the
  // shown one takes its deformation from this timeline's attachment; otherwise the vertex counts
  // need not match. The cast relies on the hasVertices test above.
  if (static_cast<const VertexAttachment*>(shown)->deformSource != attachment) return;
  const int k = keyBefore(time);
  if (k < 0) return;
  const size_t n = static_cast<size_t>(attachment->deformLength());
  // A buffer of another size cannot be blended with, so blending starts from zero offsets. A
  // buffer of the right size keeps its contents as the start of the blend.
  if (s.deform.size() != n) s.deform.assign(n, 0.0f);
  const std::vector<float>& from = offsets[k];
  if (k + 1 >= static_cast<int>(times.size())) {
    for (size_t i = 0; i < n; ++i) s.deform[i] = lerp(s.deform[i], from[i], alpha);
    return;
  }
  const std::vector<float>& to = offsets[k + 1];
  // One curve drives all the vertices: evaluated between the values 0 and 1, it gives the fraction
  // p of the way to the next key. With p = 0.25, an offset going from 4 to 8 becomes 5.
  const float p = evaluate(curves[k], times[k], 0, times[k + 1], 1, time, curveTables.data());
  for (size_t i = 0; i < n; ++i) s.deform[i] = lerp(s.deform[i], lerp(from[i], to[i], p), alpha);
}

void DeformTimeline::propertyIds(std::vector<uint64_t>& out) const {
  out.push_back(propertyId(Property::Deform, slot));
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float, float time, float, EventSink*) const {
  const int k = keyBefore(time);
  if (k < 0) return;
  auto& order = skeleton.drawOrder();
  auto& slotList = skeleton.slotList();
  const std::vector<int>& keyed = orders[k];
  // An empty key means the slots' own order. Otherwise entry i is the index of the slot drawn at
  // position i, so {2, 0, 1} draws slot 2 first; a key that is not empty must cover the whole draw
  // order.
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = &slotList[keyed.empty() ? i : static_cast<size_t>(keyed[i])];
}

void DrawOrderTimeline::propertyIds(std::vector<uint64_t>& out) const {
  out.push_back(propertyId(Property::DrawOrder, 0));
}

void EventTimeline::apply(Skeleton&, float lastTime, float time, float, EventSink* sink) const {
  if (!sink) return;
  for (size_t i = 0; i < times.size(); ++i) {
    // The interval excludes lastTime and includes time, so consecutive calls that pass on the
    // previous time do not fire a key twice. A lastTime of -1 lets a key at time 0 fire.
    if (times[i] > lastTime && times[i] <= time) sink->fire(events[i]);
  }
}

void EventTimeline::propertyIds(std::vector<uint64_t>& out) const {
  out.push_back(propertyId(Property::Event, 0));
}

// Takes ownership of the timelines and prepares them before they are sampled. _boneTimelines runs
// parallel to _timelines, with null for other kinds, so apply needs no cast per frame. The ids are
// sorted and made unique because hasProperty uses a binary search.
Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : _name(std::move(name)), _timelines(std::move(timelines)), _duration(duration) {
  for (const auto& t : _timelines) {
    t->prepare();
    t->propertyIds(_properties);
    _boneTimelines.push_back(dynamic_cast<const BoneTimeline*>(t.get()));
  }
  std::sort(_properties.begin(), _properties.end());
  _properties.erase(std::unique(_properties.begin(), _properties.end()), _properties.end());
}

bool Animation::hasProperty(uint64_t id) const {
  return std::binary_search(_properties.begin(), _properties.end(), id);
}

void Animation::apply(Skeleton& skeleton, float lastTime, float time, bool loop, float alpha,
                      EventSink* events) const {
  const float d = _duration;
  const bool wraps = loop && d > 0;
  // With a duration of 2, a looping time of 5 poses at 1, and a time of exactly 2 poses at 0.
  // Without looping, a time beyond the end is passed on and the curve timelines hold their last
  // key.
  const float poseTime = wraps ? std::fmod(time, d) : time;
  for (size_t i = 0; i < _timelines.size(); ++i) {
    if (const BoneTimeline* bone = _boneTimelines[i]) {
      bone->pose(skeleton, poseTime, alpha);
      continue;
    }
    const Timeline* t = _timelines[i].get();
    if (t->firesEvents()) {
      if (!events) continue;
      if (!wraps) {
        // Without wrapping, the times are already local to the animation and go through unchanged.
        t->apply(skeleton, lastTime, time, alpha, events);
      } else if (lastTime < 0) {
        // A negative lastTime means nothing has been played yet; starting from -1 includes events
        // keyed at 0.
        t->apply(skeleton, -1, poseTime, alpha, events);
      } else {
        const float lastLocal = std::fmod(lastTime, d);
        // The interval crosses the end of a loop, so it is fired in two parts, the tail before the
        // restart. With a duration of 2, going from 1.5 to 2.5 fires events after 1.5 up to 2,
        // then those from 0 to 0.5. A single call would have its end before its start and fire
        // nothing.
        if (std::floor(lastTime / d) < std::floor(time / d)) {
          t->apply(skeleton, lastLocal, d, alpha, events);
          t->apply(skeleton, -1, poseTime, alpha, events);
        } else {
          t->apply(skeleton, lastLocal, poseTime, alpha, events);
        }
      }
      continue;
    }
    t->apply(skeleton, lastTime, poseTime, alpha, events);
  }
}

}  // namespace fluzz::skeleton
