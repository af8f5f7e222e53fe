#include "skeleton/skeleton.h"

#include <cmath>
#include <numbers>

#include "skeleton/skeleton_error.h"

namespace fluzz::skeleton {

namespace {
constexpr float kDegRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadDeg = 180.0f / std::numbers::pi_v<float>;
}  // namespace

void Bone::setToSetupPose() {
  const BoneData& d0 = *_data;
  x = d0.x;
  y = d0.y;
  rotation = d0.rotation;
  scaleX = d0.scaleX;
  scaleY = d0.scaleY;
  shearX = d0.shearX;
  shearY = d0.shearY;
}

void Bone::updateWorldTransform(const Skeleton& skeleton) {
  const float sx = skeleton.scaleX;
  const float sy = skeleton.scaleY;
  const float rx = (rotation + shearX) * kDegRad;
  const float ry = (rotation + 90 + shearY) * kDegRad;

  // Local matrix: x axis at rotation + shearX, y axis at rotation + 90 + shearY. Without shear
  // the y axis is the x axis turned by 90 degrees, which saves a sine and a cosine.
  const float cosX = std::cos(rx), sinX = std::sin(rx);
  float cosY, sinY;
  if (shearX == 0 && shearY == 0) {
    cosY = -sinX;
    sinY = cosX;
  } else {
    cosY = std::cos(ry);
    sinY = std::sin(ry);
  }
  const float la = cosX * scaleX, lb = cosY * scaleY, lc = sinX * scaleX, ld = sinY * scaleY;

  if (!_parent) {
    a = la * sx;
    b = lb * sx;
    c = lc * sy;
    d = ld * sy;
    worldX = x * sx + skeleton.x;
    worldY = y * sy + skeleton.y;
    return;
  }

  const Bone& p = *_parent;
  const float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
  worldX = pa * x + pb * y + p.worldX;
  worldY = pc * x + pd * y + p.worldY;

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
      // The parent's scale and shear without its rotation: its matrix (skeleton scale removed)
      // as rotation(prx) * diag(n, |det| / n) expressed back in unrotated axes.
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
      const float ma = cp * cp * m0 + sp * sp * m1;
      const float mb = cp * sp * (m0 - m1);
      const float mc = mb;
      const float md = sp * sp * m0 + cp * cp * m1;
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
      const float cr = std::cos(rotation * kDegRad), sr = std::sin(rotation * kDegRad);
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
      const float na = std::cos(shearX * kDegRad) * scaleX;
      const float nb = std::cos((90 + shearY) * kDegRad) * scaleY;
      const float nc = std::sin(shearX * kDegRad) * scaleX;
      const float nd = std::sin((90 + shearY) * kDegRad) * scaleY;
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
  cacheSetupAttachments();
  setSlotsToSetupPose();
  updateWorldTransform();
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
  for (Bone& b : _bones) b.updateWorldTransform(*this);
}

}  // namespace fluzz::skeleton
