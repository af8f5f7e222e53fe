#pragma once

// A posable instance of SkeletonData. Cheap to create; many skeletons share one data object.
// Poses are in the format's space (y up, degrees counter-clockwise).

#include <memory>
#include <string_view>
#include <vector>

#include "skeleton/skeleton_data.h"

namespace fluzz::skeleton {

// A bone's current local pose (set by animations) and its world transform, valid after
// Skeleton::updateWorldTransform. World = (a b; c d) * local + (worldX, worldY).
class Bone {
 public:
  Bone(const BoneData& data, Bone* parent) : _data(&data), _parent(parent) { setToSetupPose(); }

  const BoneData& data() const { return *_data; }
  const std::string& name() const { return _data->name; }
  Bone* parent() const { return _parent; }
  // (Inline, as the two below: every frame runs them for every bone.)
  void setToSetupPose() {
    const BoneData& d0 = *_data;
    x = d0.x;
    y = d0.y;
    rotation = d0.rotation;
    scaleX = d0.scaleX;
    scaleY = d0.scaleY;
    shearX = d0.shearX;
    shearY = d0.shearY;
  }
  // Computes the world transform from the local pose and the parent's world transform (which
  // must be up to date) and the skeleton's position and scale; the applied pose becomes a copy
  // of the local pose.
  void updateWorldTransform(const Skeleton& skeleton) {
    copyLocalToApplied();
    updateWorldTransformFromApplied(skeleton);
  }
  // The same from the applied pose (the local pose as constraints changed it).
  void updateWorldTransformFromApplied(const Skeleton& skeleton);
  // Sets the applied pose from the current world transform (after a constraint moved the bone
  // in world space), so that recomputing the world transform gives it back. Exact for the
  // normal, onlyTranslation and noRotationOrReflection modes; the noScale modes are treated as
  // normal here.
  void updateAppliedFromWorld(const Skeleton& skeleton);
  // A constraint set the world transform directly: the applied pose is derived from it only
  // when something needs it (updateAppliedIfStale), which most frames nothing does.
  void markAppliedStale() { _appliedStale = true; }
  void updateAppliedIfStale(const Skeleton& skeleton) {
    if (_appliedStale) updateAppliedFromWorld(skeleton);
  }
  bool appliedStale() const { return _appliedStale; }

  // World rotation of the bone's x axis in degrees, counter-clockwise (y up).
  float worldRotationX() const;
  float worldScaleX() const;
  float worldScaleY() const;

  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  // The pose the world transform was computed from: the local pose, changed by constraints.
  // After a path constraint moved the bone, up to date only after updateAppliedIfStale.
  float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
  float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

  // The matrix that turns the bone's local axes into world axes (parent matrix, or what the
  // inheritance mode keeps of it, with the skeleton's scale): the frame its rotation turns in.
  void rotationFrame(const Skeleton& skeleton, float& fa, float& fb, float& fc, float& fd) const;

 private:
  friend class Skeleton;
  void copyLocalToApplied() {
    _appliedStale = false;
    ax = x;
    ay = y;
    arotation = rotation;
    ascaleX = scaleX;
    ascaleY = scaleY;
    ashearX = shearX;
    ashearY = shearY;
  }
  // updateWorldTransformFromApplied once the applied pose is current.
  [[gnu::always_inline]] inline void placeFromApplied(const Skeleton& skeleton);
  // updateWorldTransformFromApplied in every inheritance mode, once the applied pose is current.
  void worldFromAppliedPose(const Skeleton& skeleton);

  const BoneData* _data;
  Bone* _parent;
  bool _appliedStale = false;
};

class Slot {
 public:
  Slot(const SlotData& data, Bone& bone) : _data(&data), _bone(&bone) {}
  const SlotData& data() const { return *_data; }
  const std::string& name() const { return _data->name; }
  Bone& bone() const { return *_bone; }
  const Attachment* attachment() const { return _attachment; }
  int attachmentName() const { return _attachmentName; }
  // Shows `attachment` (null = nothing) under placeholder `name`; clears the deform offsets
  // when the attachment changes.
  void setAttachment(const Attachment* attachment, int name);

  Color color;
  // Dark colour of the two-colour tint (alpha unused); black = plain tint.
  Color darkColor = {0, 0, 0, 1};
  // Deform offsets of the shown mesh; empty = none.
  std::vector<float> deform;

 private:
  const SlotData* _data;
  Bone* _bone;
  const Attachment* _attachment = nullptr;
  int _attachmentName = -1;
};

// The posable state of an IK constraint: its setup values, changed by animations.
struct IkConstraint {
  explicit IkConstraint(const IkConstraintData& d) : data(&d) { setToSetupPose(); }
  void setToSetupPose() {
    mix = data->mix;
    softness = data->softness;
    bendDirection = data->bendDirection;
    compress = data->compress;
    stretch = data->stretch;
  }
  const IkConstraintData* data;
  float mix = 1, softness = 0;
  int bendDirection = 1;
  bool compress = false, stretch = false;
  bool active = true;  // false while a skin-required constraint's skin is not shown
};

struct TransformConstraint {
  explicit TransformConstraint(const TransformConstraintData& d) : data(&d) { setToSetupPose(); }
  void setToSetupPose() {
    mixRotate = data->mixRotate;
    mixX = data->mixX;
    mixY = data->mixY;
    mixScaleX = data->mixScaleX;
    mixScaleY = data->mixScaleY;
    mixShearY = data->mixShearY;
  }
  const TransformConstraintData* data;
  float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
  bool active = true;
};

struct PathConstraint {
  explicit PathConstraint(const PathConstraintData& d) : data(&d) { setToSetupPose(); }
  void setToSetupPose() {
    position = data->position;
    spacing = data->spacing;
    mixRotate = data->mixRotate;
    mixX = data->mixX;
    mixY = data->mixY;
  }
  const PathConstraintData* data;
  float position = 0, spacing = 0, mixRotate = 1, mixX = 1, mixY = 1;
  bool active = true;
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  const SkeletonData& data() const { return *_data; }
  const std::shared_ptr<const SkeletonData>& sharedData() const { return _data; }

  // Bones in data order (every parent before its children).
  std::vector<Bone>& bones() { return _bones; }
  const std::vector<Bone>& bones() const { return _bones; }
  std::vector<Slot>& slotList() { return _slots; }
  const std::vector<Slot>& slotList() const { return _slots; }
  // Slots in drawing order, back to front.
  std::vector<Slot*>& drawOrder() { return _drawOrder; }
  const std::vector<Slot*>& drawOrder() const { return _drawOrder; }

  std::vector<IkConstraint>& ikConstraints() { return _ik; }
  std::vector<TransformConstraint>& transformConstraints() { return _transform; }
  IkConstraint* findIkConstraint(std::string_view name);
  TransformConstraint* findTransformConstraint(std::string_view name);
  std::vector<PathConstraint>& pathConstraints() { return _path; }
  PathConstraint* findPathConstraint(std::string_view name);

  Bone* findBone(std::string_view name);
  const Bone* findBone(std::string_view name) const;
  Slot* findSlot(std::string_view name);

  // Applies the skin; see the format's rule: slots showing an attachment of the old skin switch
  // to the same placeholder of the new one; with no previous skin the setup attachments are
  // shown. Null = no skin (only "default").
  void setSkin(const Skin* skin);
  // The first skin with that name; throws SkeletonError when there is none.
  void setSkinByName(std::string_view name);
  const Skin* skin() const { return _skin; }
  // The attachment for (slot, placeholder) in the current skin, else in the default skin.
  const Attachment* getAttachment(int slot, int placeholder) const;

  void setToSetupPose();
  // Bones and constraints back to their setup values.
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  // World transforms of every bone, then the IK and transform constraints in their order, each
  // followed by the bones below the ones it moved.
  void updateWorldTransform();

  float x = 0, y = 0;  // position of the root in world units
  float scaleX = 1, scaleY = 1;
  void setScale(float sx, float sy) {
    scaleX = sx;
    scaleY = sy;
  }
  Color color;

 private:
  void cacheSetupAttachments();
  void applyIk(const IkConstraint& constraint);
  void applyTransform(const TransformConstraint& constraint);
  void applyPath(const PathConstraint& constraint);
  // A point of the posed path and the unit direction of the path there.
  struct PathSample {
    float x = 0, y = 0, dirX = 1, dirY = 0;
  };
  // What a path constraint measured of its path: the shape it measured, the length up to the
  // end of each curve and, at constant speed, the lengths along each curve's chords from its
  // start. Kept between frames. The shape is the vertices relative to the first one: in the
  // space of the one bone that carries them all, with that bone's axes without their rotation
  // (`axes`, see carriedShape), so that a path that only moves and turns with its bone keeps its
  // lengths; or, when several bones carry it (`carried` false), in world space.
  //
  // With it the posed path: its world vertices and each curve's polynomial, posed from the
  // attachment `posed` with the deform `deform`. When one bone alone places every vertex
  // (`placer`, found once per attachment), the path is posed anew only when that bone's world
  // transform (`pose`), the attachment or its deform differ from the frame it was posed for.
  struct PathMeasure {
    std::vector<float> shape, curveLengths, chords;
    bool carried = false;
    int carrier = -1;  // the bone index of the carrier, when carried
    float axes[3] = {};
    std::vector<float> world, curves;
    const PathAttachment* placerOf = nullptr;  // the attachment `placer` was found for
    int placer = -1;                           // bone index, -1 = none
    const PathAttachment* posed = nullptr;     // null = not posed yet
    float pose[6] = {};
    std::vector<float> deform;
  };
  // Poses the path shown in `slot` into measure.world and measure.curves unless it lies where it
  // lay in the last frame (then `moved` is false; `reshaped`: the attachment or its deform
  // changed); false when it has no curve.
  bool posePath(PathMeasure& measure, const Slot& slot, const PathAttachment& path, bool& moved,
                bool& reshaped);
  // Measures the curves of the path whose world vertices are in measure.world unless its shape is
  // unchanged (when not `reshaped`, a carried shape is the one measured last).
  void measureCurves(PathMeasure& measure, const Slot& slot, const PathAttachment& path, int vertexCount,
                     int curves, bool reshaped);
  // The bone that alone carries every vertex of the path (the slot's bone when it is not
  // weighted, else the bone that every vertex is weighted to in full), with the path's vertices
  // (deformed) in that bone's space relative to the first one in `shape`; null when there is none.
  const Bone* carriedShape(const Slot& slot, const PathAttachment& path, std::vector<float>& shape) const;
  // The points at the first `samples` distances of _pathDistances along the path whose world
  // vertices, curves and lengths applyPath has just measured, into _pathSamples; open paths
  // go on straight past their ends, closed ones wrap. Directions are left at (1, 0) except with
  // `tangents`, at the first point and at a point at the same distance as the one before.
  void samplePath(const PathAttachment& path, const PathMeasure& measure, size_t samples, bool tangents);
  // The point at distance s before the start (s < 0) or past the end (s > total) of the open
  // path whose world vertices are `world`.
  static PathSample beyondPath(const std::vector<float>& world, float s, float total);

  std::shared_ptr<const SkeletonData> _data;
  std::vector<Bone> _bones;
  std::vector<const Attachment*> _setupAttachments;  // per slot, for the current skin
  std::vector<Slot> _slots;
  std::vector<Slot*> _drawOrder;
  std::vector<IkConstraint> _ik;
  std::vector<TransformConstraint> _transform;
  std::vector<PathConstraint> _path;
  // Scratch space of the path constraints, kept between frames so that a frame allocates
  // nothing: the bones' world lengths, their distances along the path and the path's points
  // there, and the shape of a path being measured.
  std::vector<float> _pathBoneLengths, _pathDistances, _pathShape;
  std::vector<PathSample> _pathSamples;
  std::vector<PathMeasure> _pathMeasures;  // per path constraint
  const Skin* _skin = nullptr;
};

}  // namespace fluzz::skeleton
