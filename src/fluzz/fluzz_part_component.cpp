/*
 * Loads one part's skeleton, poses it over time and turns each pose into a picture that can be
 * drawn. Time flows through update() into the skeleton, preparePicture() captures the pose and its
 * placement in _prepared, and showPrepared() makes that the _shown picture, which is all render()
 * reads. Placement reads the body part's live bones, so a picture prepared before the body has
 * updated would hang on an older pose. Until loading finishes _drawable is null, and updating,
 * preparing and rendering do nothing.
 */
#include "fluzz/fluzz_part_component.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "api/document_spine_loader.h"
#include "fluzz/fluzz.h"
#include "notifier/game_config_notify.h"
#include "skeleton/painter_renderer.h"

namespace fluzz {

namespace {
constexpr double kDegToRad = M_PI / 180.0;
}

QCoro::Task<> FluzzPartComponent::onLoad() {
  auto& loader = DocumentSpineLoader::instance();
  const QString atlas = co_await loader.getAtlasPath(_part.name, _part.type);
  const QString json = co_await loader.getJsonPath(_part.name, _part.type);
  _drawable = loader.loadSkeletonDrawable(atlas, json);
  const auto scale = static_cast<float>(GameConfigNotify::instance().spineScale());
  _drawable->skeleton().setScale(scale, scale);
  _drawable->skeleton().updateWorldTransform();
  _hasFlipH = _drawable->data().findAnimation("flip_h") != nullptr;
}

double FluzzPartComponent::bodyHeight() const {
  const FluzzPartComponent* body = bodyComponent();
  if (!body || !body->_drawable) return 0;
  return body->_drawable->data().height() * GameConfigNotify::instance().spineScale();
}

double FluzzPartComponent::boneRadians(const skeleton::Bone* bone) const {
  // The skeleton's y axis points up; on screen it points down, which turns angles around.
  return bone ? -bone->worldRotationX() * kDegToRad : 0;
}

// The cache is keyed on the body's skeleton pointer: while the body has none, key and bones stay
// null, and the first call after it loads does the lookups.
const FluzzPartComponent::BodyBones& FluzzPartComponent::bodyBones() const {
  const FluzzPartComponent* body = bodyComponent();
  const skeleton::Skeleton* skeleton = body && body->_drawable ? &body->_drawable->skeleton() : nullptr;
  if (_bodyBones.skeleton != skeleton) {
    _bodyBones = {skeleton, nullptr, nullptr, nullptr};
    if (skeleton) {
      _bodyBones.body = skeleton->findBone("body");
      _bodyBones.propR = skeleton->findBone("prop_r");
      if (!_part.parentBone.isEmpty()) _bodyBones.parent = skeleton->findBone(_part.parentBone.toStdString());
    }
  }
  return _bodyBones;
}

double FluzzPartComponent::getBodyRadians() const {
  return _part.type == FluzzPartType::body ? 0 : boneRadians(bodyBones().body);
}

double FluzzPartComponent::getItemRadians() const {
  return _part.type == FluzzPartType::propR ? boneRadians(bodyBones().propR) : 0;
}

double FluzzPartComponent::getParentBoneRadians() const {
  return boneRadians(bodyBones().parent);
}

// QTransform calls act on points in reverse order: a part is turned about its own origin, moved to
// its bone, then mirrored. With h = 4 and a bone at (2, 3), the origin lands at (2, -1), or (-2,
// -1) when facing right; charTalk stays at x = 2.
QTransform FluzzPartComponent::placement() const {
  const double h = bodyHeight();
  const double mirror = facesLeft ? 1.0 : -1.0;
  QTransform t;
  if (_part.type == FluzzPartType::body) {
    t.translate(0, h / 2);
    t.scale(mirror, 1);
    return t;
  }
  double bx = 0, by = 0;
  if (const auto* bone = bodyBones().parent) {
    bx = bone->worldX;
    by = -bone->worldY;
  }
  if (_part.type != FluzzPartType::charTalk) t.scale(mirror, 1);
  t.translate(bx, by + h / 2);
  const double radians = getBodyRadians() + getItemRadians() + getParentBoneRadians();
  if (radians != 0) t.rotateRadians(radians);
  return t;
}

void FluzzPartComponent::update(double dt) {
  _posedAtLastUpdate = false;
  if (!_drawable) return;
  _unposedSeconds += dt;
  // A part that joined a calm pet between its drawn frames shows its animation from the first.
  if (const auto* pet = dynamic_cast<const Fluzz*>(parent()); _posed && pet && !pet->posesPartsThisStep()) {
    return;
  }
  _posed = true;
  _posedAtLastUpdate = true;
  // Skipped steps are made up here: after two skipped steps of 0.02 s, the third advances the
  // skeleton by 0.06 s and empties the count.
  _drawable->update(static_cast<float>(std::exchange(_unposedSeconds, 0.0)));
}

void FluzzPartComponent::preparePicture() {
  if (!_drawable) return;
  Picture& p = _prepared;
  p.list.clear();
  skeleton::buildDrawList(_drawable->skeleton(), p.list);
  p.stamp = p.list.stamp();
  p.placement = placement();
  p.made = true;
  const auto b = p.list.bounds();
  if (b.empty()) {
    p.box = QRectF();
  } else {
    // Draw-list space is y up.
    p.box = p.placement.mapRect(QRectF(b.x, -(b.y + b.height), b.width, b.height));
  }
}

double FluzzPartComponent::preparedMove() const {
  if (!_prepared.made) return 0;
  // The loop below takes its bounds from the shown list alone, so it relies on this check for
  // lists that match.
  if (!_shown.made || !_prepared.list.sameButPositions(_shown.list))
    return std::numeric_limits<double>::infinity();
  const QTransform &was = _shown.placement, &now = _prepared.placement;
  const std::vector<float>&a = _shown.list.positions, &b = _prepared.list.positions;
  double most = 0;
  for (size_t i = 0; i + 1 < a.size(); i += 2) {
    // Draw-list space is y up.
    const QPointF d = now.map(QPointF(b[i], -b[i + 1])) - was.map(QPointF(a[i], -a[i + 1]));
    // The larger axis counts, not the diagonal: a vertex shifted by (3, 4) gives 4.
    most = std::max({most, std::abs(d.x()), std::abs(d.y())});
  }
  return most;
}

void FluzzPartComponent::showPrepared() {
  if (!_prepared.made) return;
  // Swapping hands the old picture's buffers to the next preparePicture(); clearing `made` keeps a
  // second call from bringing that old picture back.
  std::swap(_shown, _prepared);
  _prepared.made = false;
}

void FluzzPartComponent::render(QPainter& painter) {
  if (!_drawable || _shown.box.isEmpty()) return;
  // The world transform alone is set and put back (a full save and restore of the painter's
  // state costs more than drawing a small part).
  const QTransform world = painter.worldTransform();
  // The left factor applies first: part to pet frame, then the painter's own transform.
  painter.setWorldTransform(_shown.placement * world);
  skeleton::drawSkeleton(painter, _shown.list, *_drawable->assets().textures, false);
  painter.setWorldTransform(world);
}

}  // namespace fluzz
