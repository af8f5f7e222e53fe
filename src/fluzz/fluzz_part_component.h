#pragma once

// One skeleton part of a pet (body, face, hat, bubble, ...), drawn in the pet's frame: the body
// with its origin half the pet's height below the body centre, every other part at its parent
// bone of the body skeleton, turned by the bone rotations. Skeletons are authored facing left;
// `facesLeft` false mirrors the part (never the speech bubble, so its text stays readable).

#include <QRectF>
#include <QTransform>
#include <memory>

#include "model/fluzz_part.h"
#include "my_game/component.h"
#include "skeleton/skeleton_drawable.h"

namespace fluzz {

class FluzzPartComponent : public Component {
 public:
  explicit FluzzPartComponent(FluzzPart part) : _part(std::move(part)) {}

  const FluzzPart& part() const { return _part; }
  skeleton::SkeletonDrawable* drawable() const { return _drawable.get(); }
  // The pet's body part (this part itself for the body). Kept even when the body leaves the pet
  // (a leaving pet's effect stays placed on the body's last pose).
  FluzzPartComponent* bodyComponent() const {
    return _part.type == FluzzPartType::body ? const_cast<FluzzPartComponent*>(this) : _bodyComponent.get();
  }
  void setBodyComponent(std::shared_ptr<FluzzPartComponent> body) {
    if (_part.type != FluzzPartType::body) _bodyComponent = std::move(body);
  }
  bool facesLeft = true;
  // Whether the skeleton has a "flip_h" animation (looked up once at load).
  bool hasFlipH() const { return _hasFlipH; }

  // Loads the skeleton of (part name, part type) from the unpacked archive, at scale 0.03.
  QCoro::Task<> onLoad() override;
  // Advances the animation and poses the skeleton, when the pet asks for it at this step
  // (Fluzz::posesPartsThisStep), by the time of the steps since it last did.
  void update(double dt) override;
  // Whether the last update posed the skeleton (it only adds the step's time otherwise).
  bool posedAtLastUpdate() const { return _posedAtLastUpdate; }
  // Step time the pet kept for this part while not visiting it (see Fluzz::updateTree); only
  // for a part that posed at the pet's last posing step, whose own count is then empty.
  void takeHeldSeconds(double seconds) { _unposedSeconds = seconds; }
  // After every part of the pet has updated (attached parts follow this frame's body pose):
  // builds the next picture (draw list, where the part is drawn, the box it covers) beside the
  // shown one. The pet decides when (Fluzz::prepareDrawing), and whether the next picture is
  // shown (showPrepared) or the shown one kept.
  void preparePicture();
  // How far (world units, in the pet's frame) any vertex of the prepared picture lies from
  // where the shown picture has it; infinity when the two differ in anything else (parts,
  // textures, colours, draw order) or nothing has been shown yet, 0 when nothing was prepared.
  double preparedMove() const;
  // The prepared picture becomes the one rendered.
  void showPrepared();
  void render(QPainter& painter) override;

  // Body skeleton data height × 0.03 (world units).
  double bodyHeight() const;
  double getBodyRadians() const;
  double getItemRadians() const;
  double getParentBoneRadians() const;

  // Where the skeleton is drawn in the pet's frame (world units, y down), and the box it
  // covered at the last update in that frame (empty when it draws nothing).
  QTransform placement() const;
  // Of the shown picture: placement() when it was prepared, its box, and its draw list's stamp
  // (see DrawList::stamp).
  const QTransform& framePlacement() const { return _shown.placement; }
  const QRectF& frameBox() const { return _shown.box; }
  uint64_t poseStamp() const { return _shown.stamp; }

 private:
  // World rotation of a body-skeleton bone in radians, y down (0 when missing).
  double boneRadians(const skeleton::Bone* bone) const;
  // The body skeleton's bones this part hangs on (null when missing), looked up by name once per
  // body skeleton: placement() runs for every part at every drawn frame.
  struct BodyBones {
    const skeleton::Skeleton* skeleton = nullptr;
    const skeleton::Bone* body = nullptr;
    const skeleton::Bone* propR = nullptr;
    const skeleton::Bone* parent = nullptr;
  };
  const BodyBones& bodyBones() const;

  FluzzPart _part;
  std::unique_ptr<skeleton::SkeletonDrawable> _drawable;
  std::shared_ptr<FluzzPartComponent> _bodyComponent;  // null for the body itself
  bool _hasFlipH = false;
  struct Picture {
    skeleton::DrawList list;
    QTransform placement;
    QRectF box;
    uint64_t stamp = 0;
    bool made = false;
  };
  Picture _shown, _prepared;
  mutable BodyBones _bodyBones;
  double _unposedSeconds = 0;  // step time the skeleton has not been advanced by yet
  bool _posed = false;         // posed at least once since it loaded
  bool _posedAtLastUpdate = false;
};

}  // namespace fluzz
