#pragma once

// The still picture of a pet in a collection cell and in the reveal: every preview part of the
// pet's design composed on its body skeleton in the setup pose, plus the speech bubble that
// plays "talk_new" while the pet carries a "new" marker.
//
// Geometry (logical pixels, y down). Every part has a box of (skeleton width × scale, skeleton
// height × scale) showing its skeleton fitted to contain the box of its "talk_new" animation.
// Boxes are placed relative to the body's box, whose top-left is (0, 0): a part's box starts at
// `childOffset(...)`, which puts the part skeleton's origin on its attachment bone of the body.
// The right-hand item is turned about its own origin by the body bone "prop_r"; the speech
// bubble has a fixed box instead (`talkBox`).

#include <qcoro/qcorotask.h>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <vector>

#include "model/fluzz_info.h"
#include "model/fluzz_part.h"
#include "skeleton/skeleton_data.h"
#include "skeleton/skeleton_drawable.h"
#include "utils/fluzz_view_model.h"

namespace fluzz {

// The setup-pose box a skeleton file declares (skeleton units, y up, x/y its lower left).
struct SkeletonBox {
  double x = 0, y = 0, width = 0, height = 0;
};

// One built part of the preview.
struct PreviewPart {
  FluzzPart part;
  std::unique_ptr<skeleton::SkeletonDrawable> drawable;  // null: an empty box
  QRectF box;                                            // relative to the body box's top-left
  skeleton::Bounds fitted;  // what the box is fitted to contain (skeleton units, y up)
  double rotation = 0;      // degrees, clockwise on screen, about `anchor`
  QPointF anchor;           // alignment in the box, -1..1 on each axis (0, 0 = centre)
};

class FluzzWidgetViewModel : public FluzzViewModel {
 public:
  static constexpr double kCellScale = 0.15;
  // The speech bubble's box: fixed, 320 × 320 skeleton units at the preview's scale, its
  // top-left at (-38, -32) logical pixels at the cell scale.
  static constexpr double kTalkBoxUnits = 320;
  static constexpr QPointF kTalkOffsetAtCellScale{-38, -32};

  explicit FluzzWidgetViewModel(FluzzInfo record, double scale = kCellScale,
                                AllServices& services = AllServices::instance());
  ~FluzzWidgetViewModel() override;

  const FluzzInfo& record() const { return _record; }
  double scale() const { return _scale; }

  // The pet's collection preview parts in drawing order; "fluzz_001" shows no hat.
  static std::vector<FluzzPart> previewParts(const FluzzInfo& record);

  // Loads the body skeleton, then every other part; afterwards (next event-loop turn) the
  // bubble follows the pet's "new" marker. A preview that fails to load stays empty; the
  // failure is recorded. Safe to drop the model while it runs.
  QCoro::Task<> loadDrawables();
  bool isLoaded() const { return _loaded; }
  // Starts loadDrawables() unless it has been started before (views call this when shown).
  void ensureLoaded();
  // The built parts (empty while loading or after a failure).
  const std::vector<PreviewPart>& fluzzWidget() const { return _parts; }
  // The body box (logical pixels); the preview is laid out around it.
  QSizeF bodySize() const { return _bodySize; }
  // The bubble part, or null without one.
  PreviewPart* talkPart();

  // Whether the pet is acquired: its collection entry says so, or, for a pet the collection
  // has no entry for, its display entry shows it owned (the free pet). Otherwise the preview
  // is a silhouette.
  bool isAcquired() const;

  bool showNewTalk() const { return _showNewTalk; }
  // True plays "talk_new" looping on the bubble, false "hide_all". Before the bubble has
  // loaded the choice is kept and applied when it loads.
  void setShowNewTalk(bool show);
  // Follows the collection's "new" list.
  void refreshFluzzTalkStatus();

  // Placement maths (see the file comment). `boneWorld` is the attachment bone's world
  // position on the body skeleton (skeleton units, y up).
  static QPointF childOffset(const SkeletonBox& body, const SkeletonBox& child, QPointF boneWorld,
                             double scale);
  // The point of a part box that is its skeleton's origin, as an alignment (-1..1).
  static QPointF rotationAnchor(const SkeletonBox& child);
  static QRectF talkBox(double scale);

 private:
  void applyTalk();

  FluzzInfo _record;
  double _scale;
  std::vector<PreviewPart> _parts;
  QSizeF _bodySize;
  bool _loaded = false;
  bool _loadStarted = false;
  bool _showNewTalk = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace fluzz
