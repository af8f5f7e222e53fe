#include "skeleton/skeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "skeleton/draw_list.h"
#include "skeleton/skeleton_error.h"

namespace fluzz::skeleton {

namespace {
constexpr float kDegRad = std::numbers::pi_v<float> / 180.0f;

// The world transform of `bone` with local matrix (la lb; lc ld) at (localX, localY) in its
// parent's frame: the parent's matrix times the local one. The parent's values are read into
// locals first, as the stores could otherwise alias them.
inline void placeInParent(Bone& bone, const Bone& parent, float la, float lb, float lc, float ld,
                          float localX, float localY) {
  const float pa = parent.a, pb = parent.b, pc = parent.c, pd = parent.d;
  const float px = parent.worldX, py = parent.worldY;
  bone.worldX = pa * localX + pb * localY + px;
  bone.worldY = pc * localX + pd * localY + py;
  bone.a = pa * la + pb * lc;
  bone.b = pa * lb + pb * ld;
  bone.c = pc * la + pd * lc;
  bone.d = pc * lb + pd * ld;
}
constexpr float kRadDeg = 180.0f / std::numbers::pi_v<float>;

// The parent's scale and shear without its rotation, as the noRotationOrReflection mode keeps
// them: the parent matrix (skeleton scale sx, sy removed) as rotation(prx) * diag(n, |det| / n)
// expressed back in unrotated axes.
void noRotationFrame(float pa, float pb, float pc, float pd, float sx, float sy, float& ma, float& mb,
                     float& mc, float& md) {
  const float qa = sx != 0 ? pa / sx : 0, qb = sx != 0 ? pb / sx : 0;
  const float qc = sy != 0 ? pc / sy : 0, qd = sy != 0 ? pd / sy : 0;
  const float n2 = qa * qa + qc * qc;
  float prx, m0, m1;
  if (n2 > 0.0001f) {
    const float n = std::sqrt(n2);
    prx = std::atan2(qc, qa);
    m0 = n;
    m1 = std::fabs(qa * qd - qb * qc) / n;
  } else {
    prx = std::numbers::pi_v<float> / 2 - std::atan2(qd, qb);
    m0 = 0;
    m1 = std::sqrt(qb * qb + qd * qd);
  }
  const float cp = std::cos(prx), sp = std::sin(prx);
  // P = R(prx) * diag(m0, m1) * R(-prx)
  ma = cp * cp * m0 + sp * sp * m1;
  mb = cp * sp * (m0 - m1);
  mc = mb;
  md = sp * sp * m0 + cp * cp * m1;
}

// Degrees in (-180, 180].
float wrapDegrees(float deg) {
  return deg - 360 * std::ceil(deg / 360 - 0.5f);
}

float sign(float v) {
  return v < 0 ? -1.0f : 1.0f;
}
}  // namespace

void Bone::updateWorldTransformFromApplied(const Skeleton& skeleton) {
  updateAppliedIfStale(skeleton);
  placeFromApplied(skeleton);
}

void Bone::placeFromApplied(const Skeleton& skeleton) {
  if (!_parent || _data->inherit != Inherit::Normal || ashearX != 0 || ashearY != 0) {
    worldFromAppliedPose(skeleton);
    return;
  }
  // Most bones: the general case (worldFromAppliedPose) reduced to a normal child without shear.
  // Nothing but the angle is held across the sine and cosine, which would otherwise keep every
  // input in memory around the call.
  const float rx = (arotation + ashearX) * kDegRad;
  const float cosX = std::cos(rx), sinX = std::sin(rx);
  const float la = cosX * ascaleX, lb = -sinX * ascaleY, lc = sinX * ascaleX, ld = cosX * ascaleY;
  placeInParent(*this, *_parent, la, lb, lc, ld, ax, ay);
}

void Bone::worldFromAppliedPose(const Skeleton& skeleton) {
  // Local matrix: x axis at rotation + shearX, y axis at rotation + 90 + shearY. Without shear
  // the y axis is the x axis turned by 90 degrees, which saves a sine and a cosine. (Inputs are
  // read into locals first: the stores below could otherwise alias them.)
  const float rotation = arotation, shearX = ashearX, shearY = ashearY;
  const float scaleX = ascaleX, scaleY = ascaleY, localX = ax, localY = ay;
  const float rx = (rotation + shearX) * kDegRad;
  const float cosX = std::cos(rx), sinX = std::sin(rx);
  float cosY, sinY;
  if (shearX == 0 && shearY == 0) {
    cosY = -sinX;
    sinY = cosX;
  } else {
    const float ry = (rotation + 90 + shearY) * kDegRad;
    cosY = std::cos(ry);
    sinY = std::sin(ry);
  }
  const float la = cosX * scaleX, lb = cosY * scaleY, lc = sinX * scaleX, ld = sinY * scaleY;

  if (_parent && _data->inherit == Inherit::Normal) {
    placeInParent(*this, *_parent, la, lb, lc, ld, localX, localY);
    return;
  }

  const float sx = skeleton.scaleX;
  const float sy = skeleton.scaleY;
  if (!_parent) {
    a = la * sx;
    b = lb * sx;
    c = lc * sy;
    d = ld * sy;
    worldX = ax * sx + skeleton.x;
    worldY = ay * sy + skeleton.y;
    return;
  }

  const Bone& p = *_parent;
  const float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
  worldX = pa * ax + pb * ay + p.worldX;
  worldY = pc * ax + pd * ay + p.worldY;

  switch (_data->inherit) {
    case Inherit::Normal: {
      a = pa * la + pb * lc;
      b = pa * lb + pb * ld;
      c = pc * la + pd * lc;
      d = pc * lb + pd * ld;
      return;
    }
    case Inherit::OnlyTranslation: {
      a = la;
      b = lb;
      c = lc;
      d = ld;
      break;
    }
    case Inherit::NoRotationOrReflection: {
      float ma, mb, mc, md;
      noRotationFrame(pa, pb, pc, pd, sx, sy, ma, mb, mc, md);
      a = ma * la + mb * lc;
      b = ma * lb + mb * ld;
      c = mc * la + md * lc;
      d = mc * lb + md * ld;
      break;
    }
    case Inherit::NoScale:
    case Inherit::NoScaleOrReflection: {
      // Direction of the bone's rotated x axis in the parent's world, at unit length; y axis at
      // +90 degrees (or -90 when the parent reflects and reflection is inherited).
      const float cr = std::cos(arotation * kDegRad), sr = std::sin(arotation * kDegRad);
      float za = (pa * cr + pb * sr) / (sx != 0 ? sx : 1);
      float zc = (pc * cr + pd * sr) / (sy != 0 ? sy : 1);
      const float len = std::sqrt(za * za + zc * zc);
      if (len > 0.00001f) {
        za /= len;
        zc /= len;
      } else {
        za = 1;
        zc = 0;
      }
      float s = 1;
      if (_data->inherit == Inherit::NoScale && ((pa * pd - pb * pc < 0) != ((sx < 0) != (sy < 0)))) s = -1;
      const float r = std::atan2(zc, za) + std::numbers::pi_v<float> / 2;
      const float zb = std::cos(r) * s, zd = std::sin(r) * s;
      const float na = std::cos(ashearX * kDegRad) * ascaleX;
      const float nb = std::cos((90 + ashearY) * kDegRad) * ascaleY;
      const float nc = std::sin(ashearX * kDegRad) * ascaleX;
      const float nd = std::sin((90 + ashearY) * kDegRad) * ascaleY;
      a = za * na + zb * nc;
      b = za * nb + zb * nd;
      c = zc * na + zd * nc;
      d = zc * nb + zd * nd;
      break;
    }
  }
  a *= sx;
  b *= sx;
  c *= sy;
  d *= sy;
}

void Bone::rotationFrame(const Skeleton& skeleton, float& fa, float& fb, float& fc, float& fd) const {
  const float sx = skeleton.scaleX, sy = skeleton.scaleY;
  if (!_parent || _data->inherit == Inherit::OnlyTranslation) {
    fa = sx;
    fb = 0;
    fc = 0;
    fd = sy;
    return;
  }
  const Bone& p = *_parent;
  if (_data->inherit == Inherit::NoRotationOrReflection) {
    float ma, mb, mc, md;
    noRotationFrame(p.a, p.b, p.c, p.d, sx, sy, ma, mb, mc, md);
    fa = ma * sx;
    fb = mb * sx;
    fc = mc * sy;
    fd = md * sy;
    return;
  }
  fa = p.a;
  fb = p.b;
  fc = p.c;
  fd = p.d;
}

void Bone::updateAppliedFromWorld(const Skeleton& skeleton) {
  _appliedStale = false;
  // Position: world = P * (x, y) + parent origin, with P the parent's full matrix (all modes).
  float pa = skeleton.scaleX, pb = 0, pc = 0, pd = skeleton.scaleY;
  float ox = skeleton.x, oy = skeleton.y;
  if (_parent) {
    pa = _parent->a;
    pb = _parent->b;
    pc = _parent->c;
    pd = _parent->d;
    ox = _parent->worldX;
    oy = _parent->worldY;
  }
  const float pdet = pa * pd - pb * pc;
  if (std::fabs(pdet) > 1e-12f) {
    const float dx = worldX - ox, dy = worldY - oy;
    ax = (pd * dx - pb * dy) / pdet;
    ay = (pa * dy - pc * dx) / pdet;
  }
  // Axes: world = F * local.
  float fa, fb, fc, fd;
  rotationFrame(skeleton, fa, fb, fc, fd);
  const float fdet = fa * fd - fb * fc;
  if (std::fabs(fdet) < 1e-12f) return;
  const float ia = fd / fdet, ib = -fb / fdet, ic = -fc / fdet, id = fa / fdet;
  const float la = ia * a + ib * c, lb = ia * b + ib * d;
  const float lc = ic * a + id * c, ld = ic * b + id * d;
  ashearX = 0;
  arotation = std::atan2(lc, la) * kRadDeg;
  ascaleX = std::sqrt(la * la + lc * lc);
  const float det = la * ld - lb * lc;
  const float len = std::sqrt(lb * lb + ld * ld);
  // A negative y scale points the y axis away from rotation + 90 + shearY.
  ascaleY = det < 0 ? -len : len;
  const float yAngle = det < 0 ? std::atan2(-ld, -lb) : std::atan2(ld, lb);
  ashearY = len > 0 ? wrapDegrees(yAngle * kRadDeg - arotation - 90) : 0;
}

float Bone::worldRotationX() const {
  return std::atan2(c, a) * kRadDeg;
}
float Bone::worldScaleX() const {
  return std::sqrt(a * a + c * c);
}
float Bone::worldScaleY() const {
  return std::sqrt(b * b + d * d);
}

void Slot::setAttachment(const Attachment* attachment, int name) {
  _attachmentName = attachment ? name : -1;
  if (attachment == _attachment) return;
  _attachment = attachment;
  deform.clear();
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {
  const auto& boneData = _data->bones();
  _bones.reserve(boneData.size());
  for (const BoneData& bd : boneData) {
    _bones.emplace_back(bd, bd.parent >= 0 ? &_bones[bd.parent] : nullptr);
  }
  _slots.reserve(_data->slotList().size());
  for (const SlotData& sd : _data->slotList()) _slots.emplace_back(sd, _bones[sd.bone]);
  _drawOrder.reserve(_slots.size());
  for (Slot& s : _slots) _drawOrder.push_back(&s);
  _ik.reserve(_data->ikConstraints().size());
  for (const IkConstraintData& c : _data->ikConstraints()) _ik.emplace_back(c);
  _transform.reserve(_data->transformConstraints().size());
  for (const TransformConstraintData& c : _data->transformConstraints()) _transform.emplace_back(c);
  _path.reserve(_data->pathConstraints().size());
  for (const PathConstraintData& c : _data->pathConstraints()) _path.emplace_back(c);
  _pathMeasures.resize(_path.size());
  cacheSetupAttachments();
  setSlotsToSetupPose();
  updateWorldTransform();
}

IkConstraint* Skeleton::findIkConstraint(std::string_view name) {
  for (IkConstraint& c : _ik)
    if (c.data->name == name) return &c;
  return nullptr;
}

PathConstraint* Skeleton::findPathConstraint(std::string_view name) {
  for (PathConstraint& c : _path)
    if (c.data->name == name) return &c;
  return nullptr;
}

TransformConstraint* Skeleton::findTransformConstraint(std::string_view name) {
  for (TransformConstraint& c : _transform)
    if (c.data->name == name) return &c;
  return nullptr;
}

Bone* Skeleton::findBone(std::string_view name) {
  for (Bone& b : _bones)
    if (b.name() == name) return &b;
  return nullptr;
}

const Bone* Skeleton::findBone(std::string_view name) const {
  return const_cast<Skeleton*>(this)->findBone(name);
}

Slot* Skeleton::findSlot(std::string_view name) {
  for (Slot& s : _slots)
    if (s.name() == name) return &s;
  return nullptr;
}

const Attachment* Skeleton::getAttachment(int slot, int placeholder) const {
  if (placeholder < 0) return nullptr;
  if (_skin) {
    if (const Attachment* a = _skin->find(slot, placeholder)) return a;
  }
  const Skin* def = _data->defaultSkin();
  return def ? def->find(slot, placeholder) : nullptr;
}

void Skeleton::cacheSetupAttachments() {
  for (IkConstraint& c : _ik)
    c.active = !c.data->skinRequired || (_skin && _skin->hasConstraint(c.data->name));
  for (TransformConstraint& c : _transform)
    c.active = !c.data->skinRequired || (_skin && _skin->hasConstraint(c.data->name));
  for (PathConstraint& c : _path)
    c.active = !c.data->skinRequired || (_skin && _skin->hasConstraint(c.data->name));
  _setupAttachments.resize(_slots.size());
  for (size_t i = 0; i < _slots.size(); ++i) {
    _setupAttachments[i] = getAttachment(static_cast<int>(i), _slots[i].data().attachmentName);
  }
}

void Skeleton::setSkin(const Skin* skin) {
  if (skin == _skin) return;
  if (skin) {
    if (_skin) {
      for (Slot& slot : _slots) {
        const int name = slot.attachmentName();
        if (name < 0 || !slot.attachment()) continue;
        if (_skin->find(slot.data().index, name) != slot.attachment()) continue;
        if (const Attachment* a = skin->find(slot.data().index, name)) slot.setAttachment(a, name);
      }
    } else {
      for (Slot& slot : _slots) {
        const int name = slot.data().attachmentName;
        if (name < 0) continue;
        const Attachment* a = skin->find(slot.data().index, name);
        if (!a) {
          const Skin* def = _data->defaultSkin();
          a = def ? def->find(slot.data().index, name) : nullptr;
        }
        if (a) slot.setAttachment(a, name);
      }
    }
  }
  _skin = skin;
  cacheSetupAttachments();
}

void Skeleton::setSkinByName(std::string_view name) {
  const Skin* skin = _data->findSkin(name);
  if (!skin) throw SkeletonError(_data->fileName() + ": no skin named '" + std::string(name) + "'");
  setSkin(skin);
}

void Skeleton::setToSetupPose() {
  setBonesToSetupPose();
  setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
  for (Bone& b : _bones) b.setToSetupPose();
  for (IkConstraint& c : _ik) c.setToSetupPose();
  for (TransformConstraint& c : _transform) c.setToSetupPose();
  for (PathConstraint& c : _path) c.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
  for (size_t i = 0; i < _slots.size(); ++i) {
    Slot& slot = _slots[i];
    _drawOrder[i] = &slot;
    slot.color = slot.data().color;
    slot.darkColor = slot.data().darkColor;
    slot.setAttachment(_setupAttachments[i], slot.data().attachmentName);
    slot.deform.clear();
  }
}

void Skeleton::updateWorldTransform() {
  // (The local pose becomes the applied one; the world transform follows from it here, inlined.)
  for (Bone& b : _bones) {
    b.copyLocalToApplied();
    b.placeFromApplied(*this);
  }
  for (const ConstraintStep& step : _data->constraintSteps()) {
    if (step.kind == ConstraintStep::Kind::Ik) {
      const IkConstraint& c = _ik[static_cast<size_t>(step.index)];
      if (!c.active) continue;
      applyIk(c);
    } else if (step.kind == ConstraintStep::Kind::Transform) {
      const TransformConstraint& c = _transform[static_cast<size_t>(step.index)];
      if (!c.active) continue;
      applyTransform(c);
    } else {
      const PathConstraint& c = _path[static_cast<size_t>(step.index)];
      if (!c.active) continue;
      applyPath(c);
    }
    for (int i : step.descendants) _bones[static_cast<size_t>(i)].updateWorldTransformFromApplied(*this);
  }
}

namespace {

float xAxisAngle(const Bone& b) {
  return std::atan2(b.c, b.a) * kRadDeg;
}

// Turns the bone's world axes by the angle whose cosine and sine are given, about its origin.
void turnWorld(Bone& bone, float cs, float sn) {
  const float na = cs * bone.a - sn * bone.c, nc = sn * bone.a + cs * bone.c;
  const float nb = cs * bone.b - sn * bone.d, nd = sn * bone.b + cs * bone.d;
  bone.a = na;
  bone.b = nb;
  bone.c = nc;
  bone.d = nd;
}

// Turns the bone's world axes by `degrees` about its origin.
void turnWorld(Bone& bone, float degrees) {
  turnWorld(bone, std::cos(degrees * kDegRad), std::sin(degrees * kDegRad));
}

// Bone::updateWorldTransformFromApplied when a solver knows the cosine and sine of the bone's
// applied rotation (plus its x shear): a bone without shear that takes its parent's transform in
// full is placed without working them out again from the angle.
[[gnu::always_inline]] inline void placeTurned(Bone& bone, const Skeleton& skeleton, float cs, float sn) {
  const Bone* parent = bone.parent();
  if (!parent || bone.data().inherit != Inherit::Normal || bone.ashearX != 0 || bone.ashearY != 0 ||
      bone.appliedStale()) {
    bone.updateWorldTransformFromApplied(skeleton);
    return;
  }
  const float sx = bone.ascaleX, sy = bone.ascaleY;
  placeInParent(bone, *parent, cs * sx, -sn * sy, sn * sx, cs * sy, bone.ax, bone.ay);
}

// Blends an applied rotation from `from` towards `to` by mix, the short way round.
float mixRotation(float from, float to, float mix) {
  return from + wrapDegrees(to - from) * mix;
}

// A bone's rotation frame F (Bone::rotationFrame) maps the space its rotation turns in to world
// space. Writes F^-1 * (wx - bone origin, wy - bone origin); false when F is singular.
[[gnu::always_inline]] inline bool toRotationFrame(const Bone& bone, const Skeleton& skeleton, float wx,
                                                   float wy, float& fx, float& fy) {
  float fa, fb, fc, fd;
  if (const Bone* parent = bone.parent(); parent && bone.data().inherit == Inherit::Normal) {
    // (Bone::rotationFrame for most bones: the parent's matrix.)
    fa = parent->a;
    fb = parent->b;
    fc = parent->c;
    fd = parent->d;
  } else {
    bone.rotationFrame(skeleton, fa, fb, fc, fd);
  }
  const float det = fa * fd - fb * fc;
  if (!(std::fabs(det) > 1e-12f)) return false;
  const float dx = wx - bone.worldX, dy = wy - bone.worldY;
  fx = (fd * dx - fb * dy) / det;
  fy = (fa * dy - fc * dx) / det;
  return true;
}

// Squared distance from the parent's origin to the child's tip, in the parent's rotation frame,
// as a function of the child's x-axis angle phi in the parent's local space:
//   h(phi) = |C + L K (cos phi, sin phi)|^2 = h0 + b cos phi + g sin phi + e cos 2phi + f sin 2phi
// with K the parent's local axes without their rotation (scale and shear), C = K * child origin
// and L the child's length times its x scale.
struct TipDistance {
  float h0 = 0, b = 0, g = 0, e = 0, f = 0;
  float value(float phi) const {
    return h0 + b * std::cos(phi) + g * std::sin(phi) + e * std::cos(2 * phi) + f * std::sin(2 * phi);
  }
  float slope(float phi) const {
    return -b * std::sin(phi) + g * std::cos(phi) - 2 * e * std::sin(2 * phi) + 2 * f * std::cos(2 * phi);
  }
  float curvature(float phi) const {
    return -b * std::cos(phi) - g * std::sin(phi) - 4 * e * std::cos(2 * phi) - 4 * f * std::sin(2 * phi);
  }
  // True when the child's reach is a circle (the parent's axes are orthogonal and equally
  // scaled): then the closed form of the triangle applies.
  bool circular() const { return std::fabs(e) + std::fabs(f) <= 1e-6f * (std::fabs(h0) + 1e-12f); }
};

constexpr int kIkSamples = 32;

// The angle where h is largest (sign +1) or smallest (sign -1): the best of kIkSamples samples,
// refined by Newton steps on the slope.
float extremeAngle(const TipDistance& h, float sign) {
  constexpr float step = 2 * std::numbers::pi_v<float> / kIkSamples;
  float best = 0, bestValue = sign * h.value(0);
  for (int i = 1; i < kIkSamples; ++i) {
    const float v = sign * h.value(i * step);
    if (v > bestValue) {
      bestValue = v;
      best = i * step;
    }
  }
  for (int i = 0; i < 6; ++i) {
    const float c = h.curvature(best);
    if (!(sign * c < 0)) break;  // not near the extreme any more
    const float next = best - h.slope(best) / c;
    if (std::fabs(next - best) > step) break;
    best = next;
  }
  return best;
}

// The root of h(phi) = d2 between a and b (h - d2 changes sign there): bisection until the
// bracket is small, then Newton steps.
float rootBetween(const TipDistance& h, float d2, float a, float b) {
  float fa = h.value(a) - d2;
  for (int i = 0; i < 6; ++i) {
    const float m = (a + b) / 2, fm = h.value(m) - d2;
    if ((fm < 0) == (fa < 0)) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  }
  float x = (a + b) / 2;
  for (int i = 0; i < 4; ++i) {
    const float s = h.slope(x);
    if (s == 0) break;
    const float next = x - (h.value(x) - d2) / s;
    if (!(next >= a - (b - a) && next <= b + (b - a))) break;
    x = next;
  }
  return x;
}

}  // namespace

void Skeleton::applyIk(const IkConstraint& ik) {
  const IkConstraintData& data = *ik.data;
  const Bone& target = _bones[static_cast<size_t>(data.target)];
  const float mix = ik.mix;
  if (mix == 0) return;

  // Both solvers work in the rotation frame of the (first) bone, where turning its rotation
  // turns everything below it rigidly, whatever scale and shear its ancestors have.
  if (data.bones.size() == 1) {
    Bone& bone = _bones[static_cast<size_t>(data.bones[0])];
    bone.updateAppliedIfStale(*this);
    float tx, ty;
    if (!toRotationFrame(bone, *this, target.worldX, target.worldY, tx, ty)) return;
    // The bone's x axis points at rotation + shearX in that frame (half a turn more when its
    // x scale is negative).
    const float goal = std::atan2(ty, tx) * kRadDeg - bone.ashearX - (bone.ascaleX < 0 ? 180.0f : 0.0f);
    bone.arotation = mixRotation(bone.arotation, goal, mix);
    // Scale along the bone so that its tip reaches the target.
    const float length = bone.data().length * std::fabs(bone.ascaleX);
    const float dist = std::sqrt(tx * tx + ty * ty);
    if (length > 1e-4f && ((ik.compress && dist < length) || (ik.stretch && dist > length))) {
      const float s = (dist / length - 1) * mix + 1;
      bone.ascaleX *= s;
      if (data.uniform) bone.ascaleY *= s;
    }
    if (mix == 1 && dist > 0 && bone.ascaleX >= 0) {
      // The rotation points the bone's x axis at the target: its cosine and sine are known.
      placeTurned(bone, *this, tx / dist, ty / dist);
    } else {
      bone.updateWorldTransformFromApplied(*this);
    }
    return;
  }

  Bone& parent = _bones[static_cast<size_t>(data.bones[0])];
  Bone& child = _bones[static_cast<size_t>(data.bones[1])];
  parent.updateAppliedIfStale(*this);
  child.updateAppliedIfStale(*this);
  float tx, ty;
  if (!toRotationFrame(parent, *this, target.worldX, target.worldY, tx, ty)) return;
  float d = std::sqrt(tx * tx + ty * ty);
  if (d < 1e-4f) return;

  // K: the parent's local axes without their rotation.
  float k00 = parent.ascaleX, k10 = 0, k01 = 0, k11 = parent.ascaleY;
  if (parent.ashearX != 0 || parent.ashearY != 0) {
    const float shx = parent.ashearX * kDegRad, shy = parent.ashearY * kDegRad;
    k00 = std::cos(shx) * parent.ascaleX;
    k10 = std::sin(shx) * parent.ascaleX;
    k01 = -std::sin(shy) * parent.ascaleY;
    k11 = std::cos(shy) * parent.ascaleY;
  }
  const float cx = k00 * child.ax + k01 * child.ay, cy = k10 * child.ax + k11 * child.ay;
  const float length = child.data().length * child.ascaleX;
  // h(phi) = |C|^2 + 2 L (K^T C) . u + L^2 u^T (K^T K) u, u = (cos phi, sin phi).
  const float g00 = k00 * k00 + k10 * k10, g01 = k00 * k01 + k10 * k11, g11 = k01 * k01 + k11 * k11;
  const float p0 = k00 * cx + k10 * cy, p1 = k01 * cx + k11 * cy;
  TipDistance h;
  h.h0 = cx * cx + cy * cy + length * length * (g00 + g11) / 2;
  h.b = 2 * length * p0;
  h.g = 2 * length * p1;
  h.e = length * length * (g00 - g11) / 2;
  h.f = length * length * g01;
  if (std::fabs(length) < 1e-6f || h.h0 < 1e-8f) return;

  // Farthest and nearest reach of the tip from the parent's origin.
  // (Circular: farthest at psi and nearest half a turn on; psi is found when it is needed.)
  float farPhi = 0, nearPhi = 0, reach, nearest;
  const bool circular = h.circular();
  const float amplitude = std::hypot(h.b, h.g);  // circular: h = h0 + amplitude cos(phi - psi)
  const auto psi = [&] { return std::atan2(h.g, h.b); };
  if (circular) {
    reach = std::sqrt(h.h0 + amplitude);
    nearest = std::sqrt(std::max(0.0f, h.h0 - amplitude));
  } else {
    farPhi = extremeAngle(h, 1);
    nearPhi = extremeAngle(h, -1);
    reach = std::sqrt(std::max(0.0f, h.value(farPhi)));
    nearest = std::sqrt(std::max(0.0f, h.value(nearPhi)));
  }

  const float softness = ik.softness;
  if (softness > 0 && d > reach - softness) {
    // Past reach − softness the effective distance follows a parabola that leaves with slope 1
    // and flattens to full reach at reach + softness.
    const float over = std::min(d - (reach - softness), 2 * softness);
    d = reach - softness + over - over * over / (4 * softness);
  }

  // The child's angle: where the tip is at distance d, on the side the bend direction asks for
  // (positive: counter-clockwise from the parent-to-child line in the rotation frame). bendSide
  // takes the cosine and sine of phi and is positive on the counter-clockwise side.
  const auto bendSide = [&](float cp, float sp) {
    const float ex = length * (k00 * cp + k01 * sp);
    const float ey = length * (k10 * cp + k11 * sp);
    return cx * ey - cy * ex;
  };
  const float d2 = d * d;
  float phi, cp = 0, sp = 0;  // cp, sp: cosine and sine of phi when already known
  bool known = false;
  if (d >= reach) {
    phi = circular ? psi() : farPhi;
  } else if (d <= nearest) {
    phi = circular ? psi() + std::numbers::pi_v<float> : nearPhi;
  } else if (circular) {
    // phi = psi ± spread: cosines and sines by the angle sum, without more trigonometry.
    const float cs = std::clamp((d2 - h.h0) / amplitude, -1.0f, 1.0f), sn = std::sqrt(1 - cs * cs);
    const float cosPsi = h.b / amplitude, sinPsi = h.g / amplitude;
    cp = cosPsi * cs - sinPsi * sn;
    sp = sinPsi * cs + cosPsi * sn;
    const bool other = (bendSide(cp, sp) < 0) != (ik.bendDirection < 0);
    if (other) {
      cp = cosPsi * cs + sinPsi * sn;
      sp = sinPsi * cs - cosPsi * sn;
    }
    if (mix == 1) {
      phi = std::atan2(sp, cp);  // the child is placed from cp and sp (below): its angle is theirs
    } else {
      const float spread = std::acos(cs);
      phi = psi() + (other ? -spread : spread);
    }
    known = true;
  } else {
    // An elliptic reach can meet the circle of radius d up to four times: take, of every
    // crossing, the one bent furthest towards the asked side (with one crossing per side, as
    // in nearly uniform frames, simply the one on that side).
    constexpr float step = 2 * std::numbers::pi_v<float> / kIkSamples;
    float best = -std::numeric_limits<float>::infinity();
    phi = farPhi;
    float previous = h.value(0) - d2;
    for (int i = 1; i <= kIkSamples; ++i) {
      const float next = h.value(i * step) - d2;
      if ((previous < 0) != (next < 0)) {
        const float root = rootBetween(h, d2, (i - 1) * step, i * step);
        const float cr = std::cos(root), sr = std::sin(root);
        const float ex = length * (k00 * cr + k01 * sr), ey = length * (k10 * cr + k11 * sr);
        const float side =
            bendSide(cr, sr) / std::sqrt(ex * ex + ey * ey) * static_cast<float>(ik.bendDirection);
        if (side > best) {
          best = side;
          phi = root;
        }
      }
      previous = next;
    }
  }

  // Turn the parent so that the tip's direction from its origin is the target's.
  if (!known) {
    cp = std::cos(phi);
    sp = std::sin(phi);
  }
  const float vx = cx + length * (k00 * cp + k01 * sp);
  const float vy = cy + length * (k10 * cp + k11 * sp);
  // Fully mixed, the parent's rotation turns the tip's direction v onto the target's t and the
  // child's is phi: their cosines and sines are known.
  const float dot = vx * tx + vy * ty, cross = vx * ty - vy * tx;
  const float turn = std::sqrt(dot * dot + cross * cross);
  const bool placed = mix == 1 && turn > 0;
  const float parentGoal =
      (placed ? std::atan2(cross, dot) : std::atan2(ty, tx) - std::atan2(vy, vx)) * kRadDeg;
  const float childFrom = child.arotation;
  parent.arotation = mixRotation(parent.arotation, parentGoal, mix);
  child.arotation = mixRotation(childFrom, phi * kRadDeg - child.ashearX, mix);
  if (ik.stretch && softness == 0 && d > reach && reach > 1e-4f) {
    const float s = (d / reach - 1) * mix + 1;
    parent.ascaleX *= s;
    if (data.uniform) parent.ascaleY *= s;
  }
  if (placed) {
    placeTurned(parent, *this, dot / turn, cross / turn);
    placeTurned(child, *this, cp, sp);
  } else {
    parent.updateWorldTransformFromApplied(*this);
    child.updateWorldTransformFromApplied(*this);
  }
  if (child.data().inherit != Inherit::Normal) {
    // The solution above takes the child's axes from the parent's; one that keeps less of
    // them is aimed at the target from where the parent put it, in its own rotation frame.
    float fx, fy;
    if (toRotationFrame(child, *this, target.worldX, target.worldY, fx, fy)) {
      const float goal = std::atan2(fy, fx) * kRadDeg - child.ashearX - (child.ascaleX < 0 ? 180.0f : 0.0f);
      child.arotation = mixRotation(childFrom, goal, mix);
      child.updateWorldTransformFromApplied(*this);
    }
  }
}

void Skeleton::applyTransform(const TransformConstraint& tc) {
  const TransformConstraintData& data = *tc.data;
  const Bone& t = _bones[static_cast<size_t>(data.target)];
  if (data.local) {
    _bones[static_cast<size_t>(data.target)].updateAppliedIfStale(*this);
    for (int index : data.bones) {
      Bone& bone = _bones[static_cast<size_t>(index)];
      bone.updateAppliedIfStale(*this);
      if (data.relative) {
        bone.arotation += (t.arotation + data.offsetRotation) * tc.mixRotate;
        bone.ax += (t.ax + data.offsetX) * tc.mixX;
        bone.ay += (t.ay + data.offsetY) * tc.mixY;
        bone.ascaleX *= (t.ascaleX - 1 + data.offsetScaleX) * tc.mixScaleX + 1;
        bone.ascaleY *= (t.ascaleY - 1 + data.offsetScaleY) * tc.mixScaleY + 1;
        bone.ashearY += (t.ashearY + data.offsetShearY) * tc.mixShearY;
      } else {
        bone.arotation = mixRotation(bone.arotation, t.arotation + data.offsetRotation, tc.mixRotate);
        bone.ax += (t.ax + data.offsetX - bone.ax) * tc.mixX;
        bone.ay += (t.ay + data.offsetY - bone.ay) * tc.mixY;
        bone.ascaleX += (t.ascaleX + data.offsetScaleX - bone.ascaleX) * tc.mixScaleX;
        bone.ascaleY += (t.ascaleY + data.offsetScaleY - bone.ascaleY) * tc.mixScaleY;
        bone.ashearY = mixRotation(bone.ashearY, t.ashearY + data.offsetShearY, tc.mixShearY);
      }
      bone.updateWorldTransformFromApplied(*this);
    }
    return;
  }

  // World space. A reflecting target turns its offsets the other way.
  const float reflect = sign(t.a * t.d - t.b * t.c);
  const float targetRotation = xAxisAngle(t);
  const float targetScaleX = std::hypot(t.a, t.c), targetScaleY = std::hypot(t.b, t.d);
  const float targetShear = wrapDegrees((std::atan2(t.d, t.b) - std::atan2(t.c, t.a)) * kRadDeg);
  const float pointX = t.a * data.offsetX + t.b * data.offsetY + t.worldX;
  const float pointY = t.c * data.offsetX + t.d * data.offsetY + t.worldY;
  for (int index : data.bones) {
    Bone& bone = _bones[static_cast<size_t>(index)];
    if (tc.mixRotate != 0) {
      const float r =
          data.relative
              ? (targetRotation + data.offsetRotation * reflect) * tc.mixRotate
              : wrapDegrees(targetRotation + data.offsetRotation * reflect - xAxisAngle(bone)) * tc.mixRotate;
      turnWorld(bone, r);
    }
    if (data.relative) {
      bone.worldX += pointX * tc.mixX;
      bone.worldY += pointY * tc.mixY;
    } else {
      bone.worldX += (pointX - bone.worldX) * tc.mixX;
      bone.worldY += (pointY - bone.worldY) * tc.mixY;
    }
    // Scales one world axis (ux, uy) towards the target's length of that axis.
    const auto scaleAxis = [&](float& ux, float& uy, float targetScale, float offset, float mix) {
      const float len = std::hypot(ux, uy);
      if (mix == 0 || len < 1e-6f) return;
      const float wanted = data.relative ? len * ((targetScale - 1 + offset) * mix + 1)
                                         : len + (targetScale + offset - len) * mix;
      ux *= wanted / len;
      uy *= wanted / len;
    };
    scaleAxis(bone.a, bone.c, targetScaleX, data.offsetScaleX, tc.mixScaleX);
    scaleAxis(bone.b, bone.d, targetScaleY, data.offsetScaleY, tc.mixScaleY);
    if (tc.mixShearY != 0) {
      // The angle from the x axis to the y axis (90 without shear).
      const float xAngle = std::atan2(bone.c, bone.a) * kRadDeg;
      const float yAngle = std::atan2(bone.d, bone.b) * kRadDeg;
      const float shear = wrapDegrees(yAngle - xAngle);
      const float r = data.relative ? (targetShear - 90 + data.offsetShearY) * tc.mixShearY
                                    : wrapDegrees(targetShear + data.offsetShearY - shear) * tc.mixShearY;
      const float len = std::hypot(bone.b, bone.d);
      const float y = (yAngle + r) * kDegRad;
      bone.b = std::cos(y) * len;
      bone.d = std::sin(y) * len;
    }
    bone.updateAppliedFromWorld(*this);
  }
}

namespace {

// Each curve of a constant-speed path is measured as this many chords; a distance inside a chord
// maps linearly to the curve parameter there, so points always lie on the curve itself.
constexpr int kCurveChords = 10;

// Curve c of a path runs from point vertex 3c + 1 through handles 3c + 2 and 3c + 3 to point
// 3c + 4 (the last of a closed path back to vertex 1). As a polynomial of its parameter t:
// B(t) = ((k3 t + k2) t + k1) t + k0 per axis, eight numbers per curve (x then y for k0..k3).
constexpr int kCurveCoefficients = 8;

[[gnu::always_inline]] inline void curveCoefficients(const float* w, int n, int c, float* out) {
  const int i = 3 * c + 1;
  const float *p0 = w + static_cast<ptrdiff_t>(i) * 2, *p1 = p0 + 2, *p2 = p0 + 4, *p3 = p0 + 6;
  if (i + 3 >= n) {  // the last curve of a closed path
    const auto at = [&](int k) { return w + static_cast<ptrdiff_t>(i + k < n ? i + k : i + k - n) * 2; };
    p1 = at(1);
    p2 = at(2);
    p3 = at(3);
  }
  for (int axis = 0; axis < 2; ++axis) {
    out[axis] = p0[axis];
    out[2 + axis] = 3 * (p1[axis] - p0[axis]);
    out[4 + axis] = 3 * (p0[axis] - 2 * p1[axis] + p2[axis]);
    out[6 + axis] = p3[axis] - p0[axis] + 3 * (p1[axis] - p2[axis]);
  }
}

struct CurvePoint {
  float x, y, dx, dy;
};

// Point of a curve (its coefficients `k`) at t in [0, 1] and, when asked, its direction there.
CurvePoint curvePoint(const float* k, float t, bool derivative) {
  CurvePoint out;
  out.x = ((k[6] * t + k[4]) * t + k[2]) * t + k[0];
  out.y = ((k[7] * t + k[5]) * t + k[3]) * t + k[1];
  if (!derivative) {
    out.dx = 1;
    out.dy = 0;
    return out;
  }
  out.dx = (3 * k[6] * t + 2 * k[4]) * t + k[2];
  out.dy = (3 * k[7] * t + 2 * k[5]) * t + k[3];
  if (out.dx * out.dx + out.dy * out.dy < 1e-12f) {
    // The curve stops there (a handle on its point): it moves along the first derivative that
    // does not vanish, the second (reversed at the far end, where the curve arrives) or third.
    const float sign = t < 0.5f ? 1.0f : -1.0f;
    out.dx = sign * (6 * k[6] * t + 2 * k[4]);
    out.dy = sign * (6 * k[7] * t + 2 * k[5]);
    if (out.dx * out.dx + out.dy * out.dy < 1e-12f) {
      out.dx = k[6];
      out.dy = k[7];
    }
  }
  return out;
}

// Unit vector along (x, y); (1, 0) for a zero vector (an angle of 0).
void normalize(float& x, float& y) {
  const float len = std::sqrt(x * x + y * y);
  if (len > 0) {
    const float inverse = 1 / len;
    x *= inverse;
    y *= inverse;
  } else {
    x = 1;
    y = 0;
  }
}

}  // namespace

bool Skeleton::posePath(PathMeasure& measure, const Slot& slot, const PathAttachment& path, bool& moved,
                        bool& reshaped) {
  moved = false;
  reshaped = measure.posed != &path || measure.deform != slot.deform;
  if (measure.placerOf != &path) {
    // The bone that places every vertex: the slot's bone, or the one bone every vertex of a
    // weighted path is weighted to.
    measure.placerOf = &path;
    measure.placer = slot.data().bone;
    if (path.weighted()) {
      const std::vector<int>& bones = path.bones;
      const size_t n = static_cast<size_t>(path.vertexCount);
      measure.placer = bones.size() == n * 2 && n > 0 ? bones[1] : -1;
      for (size_t k = 0; k < n && measure.placer >= 0; ++k) {
        if (bones[k * 2] != 1 || bones[k * 2 + 1] != measure.placer) measure.placer = -1;
      }
    }
  }
  float pose[6] = {};
  if (measure.placer >= 0) {
    const Bone& b = _bones[static_cast<size_t>(measure.placer)];
    pose[0] = b.a;
    pose[1] = b.b;
    pose[2] = b.c;
    pose[3] = b.d;
    pose[4] = b.worldX;
    pose[5] = b.worldY;
    // (A NaN in the pose never compares equal, so such a path is posed every frame.)
    if (!reshaped && std::equal(pose, pose + 6, measure.pose)) return !measure.curves.empty();
  }
  moved = true;
  measure.world.clear();
  int n;
  if (measure.placer >= 0 && path.weighted()) {
    // Every vertex weighted to the placer alone: computeWorldVertices's sum of influences
    // (0 plus the one), without finding each vertex's bones.
    const Bone& b = _bones[static_cast<size_t>(measure.placer)];
    const float a = b.a, bb = b.b, c = b.c, d = b.d, x = b.worldX, y = b.worldY;
    n = path.vertexCount;
    measure.world.resize(static_cast<size_t>(n) * 2);
    float* o = measure.world.data();
    const float* v = path.vertices.data();
    const float* offsets = slot.deform.data();
    const bool deformed =
        !slot.deform.empty() && slot.deform.size() == static_cast<size_t>(path.deformLength());
    for (int k = 0; k < n; ++k) {
      float bx = v[k * 3], by = v[k * 3 + 1];
      const float w = v[k * 3 + 2];
      if (deformed) {
        bx += offsets[k * 2];
        by += offsets[k * 2 + 1];
      }
      o[k * 2] = 0.0f + (a * bx + bb * by + x) * w;
      o[k * 2 + 1] = 0.0f + (c * bx + d * by + y) * w;
    }
  } else {
    n = computeWorldVertices(*this, slot, path, measure.world);
  }
  const int curves = path.closed ? n / 3 : n / 3 - 1;
  measure.curves.resize(static_cast<size_t>(std::max(curves, 0)) * kCurveCoefficients);
  for (int c = 0; c < curves; ++c)
    curveCoefficients(measure.world.data(), n, c,
                      measure.curves.data() + static_cast<ptrdiff_t>(c) * kCurveCoefficients);
  measure.posed = &path;
  std::copy(pose, pose + 6, measure.pose);
  if (reshaped) measure.deform.assign(slot.deform.begin(), slot.deform.end());
  return curves >= 1;
}

const Bone* Skeleton::carriedShape(const Slot& slot, const PathAttachment& path,
                                   std::vector<float>& shape) const {
  const size_t n = static_cast<size_t>(path.vertexCount);
  if (n == 0) return nullptr;
  const float* v = path.vertices.data();
  size_t stride = 2;  // floats per vertex
  const Bone* carrier = &slot.bone();
  if (path.weighted()) {
    // Every vertex must have one bone, the same for all, at a weight of exactly 1 (which places
    // it as if it were fixed to that bone).
    const std::vector<int>& bones = path.bones;
    if (bones.size() != n * 2) return nullptr;
    const int index = bones[1];
    for (size_t k = 0; k < n; ++k) {
      if (bones[k * 2] != 1 || bones[k * 2 + 1] != index || v[k * 3 + 2] != 1) return nullptr;
    }
    carrier = &_bones[static_cast<size_t>(index)];
    stride = 3;
  }
  shape.resize(n * 2);
  const bool deformed =
      !slot.deform.empty() && slot.deform.size() == static_cast<size_t>(path.deformLength());
  if (deformed) {
    const float* d = slot.deform.data();
    const float x0 = v[0] + d[0], y0 = v[1] + d[1];
    for (size_t k = 0; k < n; ++k) {
      shape[k * 2] = v[k * stride] + d[k * 2] - x0;
      shape[k * 2 + 1] = v[k * stride + 1] + d[k * 2 + 1] - y0;
    }
  } else {
    for (size_t k = 0; k < n; ++k) {
      shape[k * 2] = v[k * stride] - v[0];
      shape[k * 2 + 1] = v[k * stride + 1] - v[1];
    }
  }
  return carrier;
}

void Skeleton::measureCurves(PathMeasure& measure, const Slot& slot, const PathAttachment& path, int n,
                             int curves, bool reshaped) {
  // Lengths do not change when the whole path moves, or turns with the bone that carries it:
  // measure the shape relative to its first vertex (in that bone's space), and only when that
  // differs from the last frame's. A carried shape depends on the attachment and its deform
  // alone: while they stay, it is the shape measured last.
  const size_t floats = static_cast<size_t>(n) * 2;
  const bool kept =
      !reshaped && measure.carried && measure.curveLengths.size() == static_cast<size_t>(curves);
  const Bone* carrier =
      kept ? &_bones[static_cast<size_t>(measure.carrier)] : carriedShape(slot, path, _pathShape);
  // The carrier's matrix M = R K, with R a rotation and K = (r0 r1; 0 r2) what M does besides
  // turning, lengthens the shape's chords as M does.
  float axes[3] = {};
  if (carrier) {
    const float a = carrier->a, b = carrier->b, c = carrier->c, d = carrier->d;
    const float r0 = std::sqrt(a * a + c * c);
    if (r0 > 0) {
      axes[0] = r0;
      axes[1] = (a * b + c * d) / r0;
      axes[2] = (a * d - b * c) / r0;
    } else {
      carrier = nullptr;
    }
  }
  if (!carrier) {
    const float* w = measure.world.data();
    _pathShape.resize(floats);
    for (size_t i = 0; i < floats; ++i) _pathShape[i] = w[i] - w[i & 1];
  }
  bool same = (kept && carrier) || (measure.carried == (carrier != nullptr) && measure.shape == _pathShape &&
                                    measure.curveLengths.size() == static_cast<size_t>(curves));
  if (same && carrier) {
    // The axes of a bone that turns differ from frame to frame by float rounding; lengths that
    // differ by as little are the same lengths.
    const float* m = measure.axes;
    const float tolerance = (std::fabs(m[0]) + std::fabs(m[1]) + std::fabs(m[2])) * (1.0f / (1 << 21));
    for (int i = 0; i < 3; ++i) same = same && std::fabs(axes[i] - m[i]) <= tolerance;
  }
  if (same) return;
  if (!(kept && carrier)) measure.shape.assign(_pathShape.begin(), _pathShape.end());
  measure.carried = carrier != nullptr;
  measure.carrier = carrier ? static_cast<int>(carrier - _bones.data()) : -1;
  std::copy(axes, axes + 3, measure.axes);
  measure.curveLengths.resize(static_cast<size_t>(curves));
  measure.chords.resize(static_cast<size_t>(curves) * kCurveChords);
  // The shape as the carrier's axes stretch it (without turning it).
  const float* v = measure.shape.data();
  if (carrier) {
    _pathShape.resize(floats);
    for (size_t i = 0; i < floats; i += 2) {
      _pathShape[i] = axes[0] * v[i] + axes[1] * v[i + 1];
      _pathShape[i + 1] = axes[2] * v[i + 1];
    }
    v = _pathShape.data();
  }
  float total = 0;
  for (int c = 0; c < curves; ++c) {
    float k[kCurveCoefficients];
    curveCoefficients(v, n, c, k);
    float prevX = 0, prevY = 0, along = 0;  // relative to the curve's start
    float* chords = measure.chords.data() + static_cast<ptrdiff_t>(c) * kCurveChords;
    for (int j = 1; j <= kCurveChords; ++j) {
      const float t = static_cast<float>(j) * (1.0f / kCurveChords);
      const float x = ((k[6] * t + k[4]) * t + k[2]) * t;
      const float y = ((k[7] * t + k[5]) * t + k[3]) * t;
      along += std::sqrt((x - prevX) * (x - prevX) + (y - prevY) * (y - prevY));
      chords[j - 1] = along;
      prevX = x;
      prevY = y;
    }
    total += along;
    measure.curveLengths[static_cast<size_t>(c)] = total;
  }
}

namespace {

// s on a closed path of length total that is not yet in [0, total): on the lap it falls in.
float lapDistance(float s, float total) {
  if (s >= total) s -= total;
  if (s < 0) s += total;
  if (!(s >= 0 && s < total)) {  // more than one lap away
    s = std::fmod(s, total);
    if (s < 0) s += total;
  }
  return s;
}

}  // namespace

Skeleton::PathSample Skeleton::beyondPath(const std::vector<float>& world, float s, float total) {
  // Before the start the path goes on straight from its first point away from the handle after
  // it, reversed; past the end straight on from its last point's handle before it.
  const float* w = world.data();
  const int n = static_cast<int>(world.size() / 2);
  const int from = s < 0 ? 2 : n - 3, to = s < 0 ? 1 : n - 2;
  const float* p = w + static_cast<ptrdiff_t>(to) * 2;
  float dx = s < 0 ? w[from * 2] - p[0] : p[0] - w[from * 2];
  float dy = s < 0 ? w[from * 2 + 1] - p[1] : p[1] - w[from * 2 + 1];
  normalize(dx, dy);
  const float beyond = s < 0 ? s : s - total;
  return {p[0] + dx * beyond, p[1] + dy * beyond, dx, dy};
}

void Skeleton::samplePath(const PathAttachment& path, const PathMeasure& measure, size_t samples,
                          bool tangents) {
  const float* lengths = measure.curveLengths.data();
  const int curves = static_cast<int>(measure.curveLengths.size());
  const float total = lengths[curves - 1];
  const float* distances = _pathDistances.data();
  _pathSamples.resize(samples);
  int c = 0, k = 0;  // curve and chord of the last sample, where the next search starts
  for (size_t i = 0; i < samples; ++i) {
    float s = distances[i];
    const bool tangent = tangents || i == 0 || s == distances[i - 1];
    PathSample& out = _pathSamples[i];
    if (path.closed) {
      if (!(s >= 0 && s < total)) s = lapDistance(s, total);
    } else if (s < 0 || s > total) {
      out = beyondPath(measure.world, s, total);
      continue;
    }
    // The curve holding s: the first whose end lies at or past it.
    const int previous = c;
    while (c > 0 && lengths[c - 1] >= s) --c;
    while (c < curves - 1 && lengths[c] < s) ++c;
    const float start = c == 0 ? 0 : lengths[c - 1];
    float t;
    if (!path.constantSpeed) {
      const float span = lengths[c] - start;
      t = span > 0 ? (s - start) / span : 0;
    } else {
      // Chord k of curve c ends kCurveChords * c + k into the chord lengths (from the curve's
      // start); the first that ends at or past s holds it. The search starts at the last
      // sample's chord, or at the near end of a curve further on or back.
      const float* chords = measure.chords.data() + static_cast<ptrdiff_t>(c) * kCurveChords;
      const float local = s - start;
      if (c != previous) k = c > previous ? 0 : kCurveChords - 1;
      while (k > 0 && chords[k - 1] >= local) --k;
      while (k < kCurveChords - 1 && chords[k] < local) ++k;
      const float from = k == 0 ? 0 : chords[k - 1];
      const float chord = chords[k] - from;
      t = (static_cast<float>(k) + (chord > 0 ? (local - from) / chord : 0)) * (1.0f / kCurveChords);
    }
    const CurvePoint p = curvePoint(measure.curves.data() + static_cast<ptrdiff_t>(c) * kCurveCoefficients,
                                    std::clamp(t, 0.0f, 1.0f), tangent);
    out = {p.x, p.y, p.dx, p.dy};
    if (tangent) normalize(out.dirX, out.dirY);
  }
}

void Skeleton::applyPath(const PathConstraint& pc) {
  const PathConstraintData& data = *pc.data;
  const Slot& slot = _slots[static_cast<size_t>(data.target)];
  const Attachment* attachment = slot.attachment();
  if (!attachment || attachment->type != AttachmentType::Path) return;
  if (pc.mixRotate == 0 && pc.mixX == 0 && pc.mixY == 0) return;
  const auto& path = static_cast<const PathAttachment&>(*attachment);

  // The posed path: world vertices, and the length up to the end of each curve, measured along
  // the posed curves (constant speed) or taken from the setup pose.
  PathMeasure& measure = _pathMeasures[static_cast<size_t>(&pc - _path.data())];
  bool moved, reshaped;
  if (!posePath(measure, slot, path, moved, reshaped)) return;
  const int n = static_cast<int>(measure.world.size() / 2);
  const int curves = static_cast<int>(measure.curves.size() / kCurveCoefficients);
  // Lengths given in skeleton units (fixed positions and spacings, setup curve lengths) become
  // world units with the skeleton's scale, so that scaling a skeleton scales its pose.
  const float units = std::sqrt(std::fabs(scaleX * scaleY));
  if (path.constantSpeed) {
    // (Lengths measured for the same world vertices hold.)
    if (moved) measureCurves(measure, slot, path, n, curves, reshaped);
  } else {
    measure.shape.clear();
    measure.curveLengths.resize(static_cast<size_t>(curves));
    for (size_t c = 0; c < measure.curveLengths.size(); ++c)
      measure.curveLengths[c] = path.lengths[c] * units;
  }
  const float total = measure.curveLengths.back();
  if (!(total > 0)) return;

  // Distance along the path of every bone, and in the chain modes of the point after the last
  // one. A bone's own spacing is in its units: its length (plus spacing) or the fixed spacing
  // scaled by its world x scale; percent and proportional spacing are fractions of the path.
  using P = PathConstraintData;
  const size_t count = data.bones.size();
  const bool tangents = data.rotateMode == P::RotateMode::Tangent;
  const bool chainScale = data.rotateMode == P::RotateMode::ChainScale;
  _pathBoneLengths.resize(count);
  _pathDistances.resize(count + 1);
  // Percent spacing needs no bone lengths (nor does the rotation unless it scales the bones).
  const bool lengths = data.spacingMode != P::SpacingMode::Percent || chainScale;
  float lengthSum = 0;
  for (size_t i = 0; lengths && i < count; ++i) {
    const Bone& bone = _bones[static_cast<size_t>(data.bones[i])];
    const float setup = bone.data().length;
    const float length = setup < 1e-5f ? 0 : setup * std::sqrt(bone.a * bone.a + bone.c * bone.c);
    _pathBoneLengths[i] = length;
    lengthSum += length;
  }
  const float spacing = pc.spacing;
  float s = data.positionMode == P::PositionMode::Percent ? pc.position * total : pc.position * units;
  for (size_t i = 0; i < count; ++i) {
    _pathDistances[i] = s;
    const float setup = _bones[static_cast<size_t>(data.bones[i])].data().length;
    const float length = _pathBoneLengths[i];
    switch (data.spacingMode) {
      case P::SpacingMode::Length:
        s += setup < 1e-5f ? spacing * units : (setup + spacing) * length / setup;
        break;
      case P::SpacingMode::Fixed:
        s += setup < 1e-5f ? spacing * units : spacing * length / setup;
        break;
      case P::SpacingMode::Percent:
        s += spacing * total;
        break;
      case P::SpacingMode::Proportional:
        s += lengthSum > 0 ? spacing * total * length / lengthSum : 0;
        break;
    }
  }
  _pathDistances[count] = s;

  // In chain mode without a rotation offset each bone after the first starts where the one
  // before it ends (as turned), so the chain stays joined; otherwise at its own path point. The
  // rotation offset turns the other way when the path's bone reflects.
  const bool tip = data.rotateMode == P::RotateMode::Chain && data.offsetRotation == 0;
  const Bone& pathBone = slot.bone();
  const float offset =
      data.offsetRotation * kDegRad * sign(pathBone.a * pathBone.d - pathBone.b * pathBone.c);
  const float offsetCos = std::cos(offset), offsetSin = std::sin(offset);
  if (count == 0) return;
  // The path's point for every distance (and its direction where it is needed: everywhere in
  // tangent mode, else at the first point and where a point coincides with the one before).
  samplePath(path, measure, tangents ? count : count + 1, tangents);
  const PathSample* samples = _pathSamples.data();
  float startX = samples[0].x, startY = samples[0].y;
  for (size_t i = 0; i < count; ++i) {
    Bone& bone = _bones[static_cast<size_t>(data.bones[i])];
    bone.worldX += (startX - bone.worldX) * pc.mixX;
    bone.worldY += (startY - bone.worldY) * pc.mixY;
    // The direction the bone should point: the tangent here, or towards the next point (the
    // tangent there when it coincides with this one).
    float ux = samples[i].dirX, uy = samples[i].dirY, nextX = startX, nextY = startY;
    if (!tangents) {
      const bool touching = _pathDistances[i + 1] == _pathDistances[i];
      const PathSample& next = samples[i + 1];
      nextX = next.x;
      nextY = next.y;
      const float dx = next.x - startX, dy = next.y - startY;
      const float dist = std::sqrt(dx * dx + dy * dy);
      if (touching) {
        ux = next.dirX;
        uy = next.dirY;
      } else if (dist > 0) {
        const float inverse = 1 / dist;
        ux = dx * inverse;
        uy = dy * inverse;
      } else {
        ux = 1;
        uy = 0;
      }
      if (chainScale && _pathBoneLengths[i] != 0) {
        const float f = (dist / _pathBoneLengths[i] - 1) * pc.mixRotate + 1;
        bone.a *= f;
        bone.c *= f;
      }
    } else if (i + 1 < count) {
      nextX = samples[i + 1].x;
      nextY = samples[i + 1].y;
    }
    if (pc.mixRotate > 0) {
      // Turn from the bone's x axis to the wanted direction (plus the offset); a zero x axis
      // counts as pointing along world x (or against it when it is a negative zero).
      const float xLen = std::sqrt(bone.a * bone.a + bone.c * bone.c);
      float xx = std::signbit(bone.a) ? -1.0f : 1.0f, xy = 0;
      if (xLen > 0) {
        const float inverse = 1 / xLen;
        xx = bone.a * inverse;
        xy = bone.c * inverse;
      }
      if (!tip) {
        if (offset != 0) {
          const float ox = ux * offsetCos - uy * offsetSin;
          uy = ux * offsetSin + uy * offsetCos;
          ux = ox;
        }
      } else {
        // The next bone starts at this one's tip once turned (partly, by the mix).
        const float length = bone.data().length * xLen;
        nextX += (length * ux - (nextX - startX)) * pc.mixRotate;
        nextY += (length * uy - (nextY - startY)) * pc.mixRotate;
      }
      float cs = xx * ux + xy * uy, sn = xx * uy - xy * ux;
      if (pc.mixRotate < 1) {
        const float r = std::atan2(sn, cs) * pc.mixRotate;
        cs = std::cos(r);
        sn = std::sin(r);
      }
      turnWorld(bone, cs, sn);
    }
    startX = nextX;
    startY = nextY;
    bone.markAppliedStale();
  }
}

}  // namespace fluzz::skeleton
