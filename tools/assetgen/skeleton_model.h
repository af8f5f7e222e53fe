#pragma once

#include "output.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

// In-memory description of one skeleton file with its atlas regions. Coordinates are the
// format's own: skeleton units, y up. The generator builds these, writes them as skeleton
// JSON + text atlas + page image, and evaluates them itself for the review sheets.

enum class Inherit { normal, noRotationOrReflection };

struct Bone {
  std::string name;
  std::string parent;
  double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearY = 0, length = 0;
  Inherit inherit = Inherit::normal;
};

// Paints a region into a canvas whose coordinates are skeleton units with the origin at the
// region's top-left corner, y down; the builder scales it to the atlas resolution.
using RegionPainter = std::function<void(QPainter&, double width, double height)>;

struct Region {
  std::string name;
  double width = 0, height = 0;  // skeleton units
  RegionPainter paint;
};

struct Attachment {
  std::string region;  // atlas region name
  double x = 0, y = 0, width = 0, height = 0, rotation = 0;
};

struct Slot {
  std::string name;
  std::string bone;
  std::string setupAttachment;  // empty = nothing shown in the setup pose
  std::string blend = "normal";
};

// Ease from one key to the next.
enum class Ease { smooth, linear, stepped };

struct Key {
  double time = 0;
  std::vector<double> values;  // 1 (rotate) or 2 (x, y)
  Ease ease = Ease::smooth;
};

struct AttachmentKey {
  double time = 0;
  std::optional<std::string> name;  // none = empty slot
};

struct ColorKey {
  double time = 0;
  QColor color;
  Ease ease = Ease::smooth;
};

struct Animation {
  // bone -> timeline kind ("rotate", "translate", "scale", "shear") -> keys
  std::map<std::string, std::map<std::string, std::vector<Key>>> bones;
  std::map<std::string, std::vector<AttachmentKey>> attachments;
  std::map<std::string, std::vector<ColorKey>> colors;
  std::vector<std::pair<double, std::string>> events;
  double duration() const;
};

struct Skeleton {
  std::string name;
  double pixelsPerUnit = 0.6;  // atlas resolution
  std::vector<Bone> bones;
  std::vector<Slot> slots;
  std::vector<Region> regions;
  // skin name -> slot -> placeholder -> attachment. "default" holds everything shared.
  std::map<std::string, std::map<std::string, std::map<std::string, Attachment>>> skins;
  std::vector<std::string> events;
  std::map<std::string, Animation> animations;
  // Bounds written into the file; computed from attachments when not set.
  std::optional<QRectF> bounds;

  Bone& bone(const std::string& name);
  const Bone* findBone(const std::string& name) const;
  Bone& addBone(const std::string& name, const std::string& parent, double x, double y,
                Inherit inherit = Inherit::normal);
  // Adds a region and a same-named attachment in the default skin of `slot`.
  void addRegion(const std::string& slot, const std::string& placeholder, double cx, double cy, double width,
                 double height, RegionPainter paint);
  void addSlot(const std::string& name, const std::string& bone, const std::string& setup = "",
               const std::string& blend = "normal");
  Animation& anim(const std::string& name) { return animations[name]; }
};

// Helpers that write keys of common shapes.
namespace keys {
// A loop that returns to its first value: values are visited at equal spacing over `period`.
std::vector<Key> cycle(double period, const std::vector<std::vector<double>>& values, double start = 0);
std::vector<Key> at(const std::vector<std::pair<double, std::vector<double>>>& pairs,
                    Ease ease = Ease::smooth);
}  // namespace keys

// --- Output -----------------------------------------------------------------------------------

struct SkeletonFiles {
  std::string json;
  std::string atlas;
  QString pageName;
  QImage page;
  // Region images, reused by the review sheets.
  std::map<std::string, QImage> regionImages;
  std::map<std::string, QRect> regionRects;
};

// Drops keys that do not come strictly after the previous key of their timeline.
void normalizeTimelines(Skeleton& skeleton);
SkeletonFiles buildSkeletonFiles(const Skeleton& skeleton);
QRectF setupBounds(const Skeleton& skeleton);

// --- Evaluation for the review sheets ---------------------------------------------------------

struct WorldBone {
  double a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
  double rotationDegrees() const;
};

struct Pose {
  std::map<std::string, WorldBone> bones;
  std::map<std::string, std::string> attachments;  // slot -> placeholder ("" = none)
  std::map<std::string, QColor> colors;
};

// Pose of `animation` at `time` (wrapping when `loop`), layered with an optional second
// animation on top (the hand track). Empty animation name = setup pose.
Pose evaluate(const Skeleton& skeleton, const std::string& animation, double time, bool loop,
              const std::string& overlay = "");

// Draws a posed skeleton; `view` maps skeleton units (y up) to the canvas.
void drawPose(QPainter& painter, const Skeleton& skeleton, const SkeletonFiles& files, const Pose& pose,
              const QTransform& view, const std::string& skin = "default");

}  // namespace assetgen
