#pragma once

// Setup data of a skeleton (bones, slots, skins, attachments, events, animations) read from the
// skeleton JSON format. Immutable once loaded and shared by every Skeleton built from it.
//
// Coordinates are in the format's own space: y up, angles in degrees counter-clockwise, lengths in
// skeleton units multiplied by the scale given at load.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "skeleton/animation.h"
#include "skeleton/atlas.h"

namespace fluzz::skeleton {

// How a bone takes over its parent's world transform.
enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

struct BoneData {
  int index = 0;
  std::string name;
  int parent = -1;  // index of the parent bone, -1 for a root
  float length = 0;
  float x = 0, y = 0, rotation = 0;
  float scaleX = 1, scaleY = 1;
  float shearX = 0, shearY = 0;
  Inherit inherit = Inherit::Normal;
};

struct SlotData {
  int index = 0;
  std::string name;
  int bone = 0;
  Color color;
  // Two-colour tint: the dark colour (alpha unused), black when the file gives none.
  Color darkColor = {0, 0, 0, 1};
  bool hasDarkColor = false;
  int attachmentName = -1;  // interned placeholder name of the setup attachment, -1 = none
  BlendMode blend = BlendMode::Normal;
};

enum class AttachmentType { Region, Mesh, BoundingBox, Point, Clipping, Path };

// Attachments of these types are VertexAttachments (and can be deformed).
inline bool hasVertices(AttachmentType t) {
  return t == AttachmentType::Mesh || t == AttachmentType::Path || t == AttachmentType::Clipping ||
         t == AttachmentType::BoundingBox;
}

struct Attachment {
  explicit Attachment(AttachmentType t) : type(t) {}
  virtual ~Attachment() = default;
  AttachmentType type;
  std::string name;  // the attachment's own name
  std::string path;  // atlas region name
};

// A textured rectangle fixed to its slot's bone.
struct RegionAttachment : Attachment {
  RegionAttachment() : Attachment(AttachmentType::Region) {}
  const AtlasRegion* region = nullptr;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
  Color color;
  // Corners of the packed image in bone space (x, y pairs), in the order top-left, top-right,
  // bottom-right, bottom-left of the unrotated image.
  float corners[8] = {};
  // Page pixel positions of the same corners.
  float uvs[8] = {};
};

// An attachment made of vertices fixed to bones. Unweighted: `vertices` holds bone-space x, y
// per vertex (the slot's bone). Weighted: `bones` holds, per vertex, a count followed by that
// many bone indices, and `vertices` holds (bindX, bindY, weight) for each of those bones.
struct VertexAttachment : Attachment {
  explicit VertexAttachment(AttachmentType t) : Attachment(t) {}
  int vertexCount = 0;
  std::vector<float> vertices;
  std::vector<int> bones;
  // The attachment whose deform keys apply to this one (itself, or the parent of a linked mesh).
  const VertexAttachment* deformSource = this;

  bool weighted() const { return !bones.empty(); }
  // Number of floats a deform key holds: 2 per vertex, or 2 per bone influence when weighted.
  int deformLength() const {
    return weighted() ? static_cast<int>(vertices.size() / 3 * 2) : static_cast<int>(vertices.size());
  }
};

// A textured triangle mesh.
struct MeshAttachment : VertexAttachment {
  MeshAttachment() : VertexAttachment(AttachmentType::Mesh) {}
  const AtlasRegion* region = nullptr;
  std::vector<float> uvs;  // page pixel positions, 2 per vertex
  std::vector<uint16_t> triangles;
  int hullLength = 0;
  Color color;
};

// A chain of cubic Bézier curves that path constraints place bones along. Every point of the
// path has three vertices: the handle before it, the point, the handle after it (x, y each).
struct PathAttachment : VertexAttachment {
  PathAttachment() : VertexAttachment(AttachmentType::Path) {}
  // Setup-pose length from the start up to the end of each curve (skeleton units, scaled at
  // load). Without constant speed these, not the posed curves, turn distances into curve
  // parameters.
  std::vector<float> lengths;
  bool closed = false;  // a last curve runs from the last point back to the first
  // Distances along the path are measured along the posed curves (arc length); otherwise a
  // distance maps linearly to the parameter of the curve it falls in.
  bool constantSpeed = true;
};

// A clipping polygon, which masks the slots from its own up to `endSlot` (read, deformed and
// posed; the renderers do not clip yet), or a bounding-box polygon.
struct PolygonAttachment : VertexAttachment {
  explicit PolygonAttachment(AttachmentType t) : VertexAttachment(t) {}
  int endSlot = -1;  // clipping only: the last slot clipped, -1 = to the end of the draw order
};

// Attachments we read but do not draw (points).
struct OtherAttachment : Attachment {
  explicit OtherAttachment(AttachmentType t) : Attachment(t) {}
};

// Turns one or two bones so that the tip of the last one reaches the target bone. Lengths are
// scaled at load; mix 0 = the animated pose, 1 = fully solved.
struct IkConstraintData {
  std::string name;
  int order = 0;              // constraints run in ascending order
  bool skinRequired = false;  // applied only while the current skin lists it
  std::vector<int> bones;     // 1 bone, or a parent and its direct child
  int target = 0;
  float mix = 1;
  float softness = 0;     // two bones: distance before full reach where straightening slows
  int bendDirection = 1;  // two bones: +1 bends counter-clockwise (y up), -1 clockwise
  bool compress = false;  // one bone: scale down along x to reach a target that is too close
  bool stretch = false;   // scale up along x (the parent of two bones) to reach a far target
  bool uniform = false;   // one bone: compress/stretch scale y too
};

// Moves the bones' rotation, position, scale and shear towards the target bone's (plus offsets),
// each by its own mix. World space unless `local`; replaces unless `relative` (then adds).
struct TransformConstraintData {
  std::string name;
  int order = 0;
  bool skinRequired = false;
  std::vector<int> bones;
  int target = 0;
  float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
  float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
  bool local = false;
  bool relative = false;
};

// Places bones along the path shown in the target slot: the first at `position`, the others
// `spacing` apart, turned along the path (tangent), towards the next bone (chain), or towards it
// and scaled to reach it (chainScale).
struct PathConstraintData {
  enum class PositionMode { Fixed, Percent };
  enum class SpacingMode { Length, Fixed, Percent, Proportional };
  enum class RotateMode { Tangent, Chain, ChainScale };
  std::string name;
  int order = 0;
  bool skinRequired = false;
  std::vector<int> bones;
  int target = 0;  // slot index
  PositionMode positionMode = PositionMode::Percent;
  SpacingMode spacingMode = SpacingMode::Length;
  RotateMode rotateMode = RotateMode::Tangent;
  float offsetRotation = 0;
  float position = 0;  // world units (fixed) or a fraction of the path's length (percent)
  float spacing =
      0;  // added to each bone's length (length), units (fixed) or fractions (percent, proportional)
  float mixRotate = 1, mixX = 1, mixY = 1;
};

// One constraint of the per-frame pass, in the order they run, with the bones whose world
// transforms must be recomputed after it (descendants of the constrained bones, parents first).
struct ConstraintStep {
  enum class Kind { Ik, Transform, Path };
  Kind kind = Kind::Ik;
  int index = 0;  // into ikConstraints(), transformConstraints() or pathConstraints()
  std::vector<int> descendants;
};

// A named set of attachments, keyed by (slot, placeholder name).
class Skin {
 public:
  explicit Skin(std::string name) : _name(std::move(name)) {}
  const std::string& name() const { return _name; }
  // Constraints marked skin-required that this skin turns on.
  bool hasConstraint(std::string_view name) const {
    for (const std::string& n : _constraints)
      if (n == name) return true;
    return false;
  }
  void addConstraint(std::string name) { _constraints.push_back(std::move(name)); }
  const Attachment* find(int slot, int placeholder) const {
    const auto it = _attachments.find(key(slot, placeholder));
    return it == _attachments.end() ? nullptr : it->second.get();
  }
  void add(int slot, int placeholder, std::shared_ptr<Attachment> attachment) {
    _attachments[key(slot, placeholder)] = std::move(attachment);
  }
  template <typename F>
  void forEach(F&& f) const {
    for (const auto& [k, a] : _attachments)
      f(static_cast<int>(k >> 32), static_cast<int>(k & 0xffffffffu), *a);
  }

 private:
  static uint64_t key(int slot, int placeholder) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(slot)) << 32) | static_cast<uint32_t>(placeholder);
  }
  std::string _name;
  std::unordered_map<uint64_t, std::shared_ptr<Attachment>> _attachments;
  std::vector<std::string> _constraints;
};

// Axis-aligned box in skeleton space (y up). Empty when width or height is negative.
struct Bounds {
  float x = 0, y = 0, width = -1, height = -1;
  bool empty() const { return width < 0 || height < 0; }
  void include(float px, float py);
};

class SkeletonData {
 public:
  // Loads NAME.json, resolving region names against the atlas. Every length in the file is
  // multiplied by scale. Throws SkeletonError naming the file and the element on bad input.
  static std::shared_ptr<const SkeletonData> load(const std::string& jsonPath,
                                                  std::shared_ptr<const Atlas> atlas, float scale = 1.0f);
  // The same from JSON text; fileName only names the source in error messages.
  static std::shared_ptr<const SkeletonData> parse(std::string_view json, const std::string& fileName,
                                                   std::shared_ptr<const Atlas> atlas, float scale = 1.0f);

  const std::string& fileName() const { return _fileName; }
  const std::string& version() const { return _version; }
  const std::string& hash() const { return _hash; }
  // Setup-pose bounds written by the editor (scaled).
  float x() const { return _x; }
  float y() const { return _y; }
  float width() const { return _width; }
  float height() const { return _height; }
  float scale() const { return _scale; }

  const std::vector<BoneData>& bones() const { return _bones; }
  const std::vector<SlotData>& slotList() const { return _slots; }
  const std::vector<std::unique_ptr<Skin>>& skins() const { return _skins; }
  const std::vector<EventData>& events() const { return _events; }
  const std::vector<std::unique_ptr<Animation>>& animations() const { return _animations; }
  const Skin* defaultSkin() const { return _defaultSkin; }
  const std::vector<IkConstraintData>& ikConstraints() const { return _ik; }
  const std::vector<TransformConstraintData>& transformConstraints() const { return _transform; }
  const std::vector<PathConstraintData>& pathConstraints() const { return _path; }
  const PathConstraintData* findPathConstraint(std::string_view name) const;
  // IK, transform and path constraints in the order they run (by `order`).
  const std::vector<ConstraintStep>& constraintSteps() const { return _constraintSteps; }
  const IkConstraintData* findIkConstraint(std::string_view name) const;
  const TransformConstraintData* findTransformConstraint(std::string_view name) const;
  const Atlas& atlas() const { return *_atlas; }

  const BoneData* findBone(std::string_view name) const;
  const SlotData* findSlot(std::string_view name) const;
  // The first skin with that name, or nullptr.
  const Skin* findSkin(std::string_view name) const;
  const Animation* findAnimation(std::string_view name) const;
  const EventData* findEvent(std::string_view name) const;
  // Interned attachment placeholder names: id → name, and name → id (-1 when unknown).
  const std::string& attachmentName(int id) const { return _attachmentNames[id]; }
  int findAttachmentName(std::string_view name) const;

  // Box of everything drawn while the named animation plays once with the given skin (empty or
  // unknown skin: the default skin), sampled every `step` seconds and at its end, in skeleton
  // space at skeleton scale 1. Cached per (skin, animation). Throws SkeletonError for an unknown
  // animation.
  Bounds animationBounds(std::string_view skin, std::string_view animation, float step = 0.1f) const;

 private:
  friend class SkeletonJsonReader;
  std::string _fileName, _version, _hash;
  float _x = 0, _y = 0, _width = 0, _height = 0, _scale = 1;
  std::vector<BoneData> _bones;
  std::vector<SlotData> _slots;
  std::vector<IkConstraintData> _ik;
  std::vector<TransformConstraintData> _transform;
  std::vector<PathConstraintData> _path;
  std::vector<ConstraintStep> _constraintSteps;
  std::vector<std::unique_ptr<Skin>> _skins;
  const Skin* _defaultSkin = nullptr;
  std::vector<EventData> _events;
  std::vector<std::unique_ptr<Animation>> _animations;
  std::vector<std::string> _attachmentNames;
  std::unordered_map<std::string, int> _attachmentIds;
  std::shared_ptr<const Atlas> _atlas;

  mutable std::mutex _boundsMutex;
  mutable std::map<std::pair<std::string, std::string>, Bounds, std::less<>> _boundsCache;
};

}  // namespace fluzz::skeleton
