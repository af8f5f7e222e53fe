/*
 * Loads the skeletons of a pet's preview parts, works out where each is drawn, and keeps the
 * bubble's animation in line with a flag. ensureLoaded() starts the loadDrawables() coroutine,
 * which fetches the paths, builds the drawables, places them and publishes the finished list in
 * one go before it notifies listeners. All drawables are built before any is placed, since the
 * attachment bones belong to the body. The model may be destroyed during a wait, so the coroutine
 * checks a weak pointer before it touches members again.
 */
#include "widgets/fluzz_widget_view/fluzz_widget_view_model.h"

#include <algorithm>
#include <stdexcept>

#include "api/document_spine_loader.h"
#include "service/fluzz_collection_service.h"
#include "utils/async.h"
#include "utils/error_record.h"

namespace fluzz {

namespace {

const QString kNoHatPet = QStringLiteral("fluzz_001");
const std::string kBoundsAnimation = "talk_new";

SkeletonBox declaredBox(const skeleton::SkeletonDrawable& d) {
  const auto& data = d.data();
  return {data.x(), data.y(), data.width(), data.height()};
}

// The box the part's view contains: its "talk_new" animation, or the declared setup box for a
// skeleton without that animation.
skeleton::Bounds fittedBounds(const skeleton::SkeletonDrawable& d) {
  if (d.data().findAnimation(kBoundsAnimation)) {
    const auto b = d.animationBounds(kBoundsAnimation);
    // An animation that yields no area would make the later fit divide by zero, so it falls back
    // to the declared box as well.
    if (!b.empty() && b.width > 0 && b.height > 0) return b;
  }
  const SkeletonBox box = declaredBox(d);
  return {static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
          static_cast<float>(box.height)};
}

}  // namespace

FluzzWidgetViewModel::FluzzWidgetViewModel(FluzzInfo record, double scale, AllServices& services)
    : FluzzViewModel(services), _record(std::move(record)), _scale(scale) {}

FluzzWidgetViewModel::~FluzzWidgetViewModel() {
  *_alive = false;
}

std::vector<FluzzPart> FluzzWidgetViewModel::previewParts(const FluzzInfo& record) {
  std::vector<FluzzPart> parts = FluzzPart::getDefaultCollectionParts(record);
  if (record.id == kNoHatPet) {
    std::erase_if(parts, [](const FluzzPart& p) { return p.type == FluzzPartType::hat; });
  }
  return parts;
}

QPointF FluzzWidgetViewModel::childOffset(const SkeletonBox& body, const SkeletonBox& child,
                                          QPointF boneWorld, double scale) {
  // On screen y points down: the bone's y is turned around before it is used.
  const double boneX = boneWorld.x();
  const double boneY = -boneWorld.y();
  // The child's top edge is its y plus its height with y up, hence both are subtracted. With body
  // (-100, 0, 200, 300), child (-50, 0, 100, 80), bone (0, 200) and scale 0.15, the corners are
  // (-50, -280) and (-100, -300), and the offset is (7.5, 3).
  const QPointF childCorner(boneX + child.x, boneY - child.height - child.y);
  const QPointF bodyCorner(body.x, -body.height - body.y);
  return (childCorner - bodyCorner) * scale;
}

QPointF FluzzWidgetViewModel::rotationAnchor(const SkeletonBox& child) {
  // A box without area has no such point; the centre stands in and the division by zero is
  // avoided.
  if (child.width == 0 || child.height == 0) return {0, 0};
  // For x = -50, y = -20, width 100 and height 80 the origin lies halfway across and 60 of 80
  // down, which gives (0, 0.5).
  return {child.x / (-child.width) * 2 - 1, 1 + 2 * child.y / child.height};
}

QRectF FluzzWidgetViewModel::talkBox(double scale) {
  const double side = kTalkBoxUnits * scale;
  // The offset grows with the scale as the side does: 0.15 gives a side of 48 at (-38, -32), 0.3 a
  // side of 96 at (-76, -64).
  return {kTalkOffsetAtCellScale * (scale / kCellScale), QSizeF(side, side)};
}

PreviewPart* FluzzWidgetViewModel::talkPart() {
  for (auto& p : _parts) {
    // A bubble without a drawable counts as none, so callers may use the drawable of a non-null
    // result unchecked.
    if (p.part.type == FluzzPartType::charTalk) return p.drawable ? &p : nullptr;
  }
  return nullptr;
}

bool FluzzWidgetViewModel::isAcquired() const {
  const auto& collection = services().collection.get();
  // The entry the book shows first, so the picture agrees with the cell's lock.
  const Collect* entry = collection.getShowCollect(_record.id);
  if (!entry) entry = collection.find(_record.id);
  // With no entry from either lookup the pet counts as not acquired.
  return entry && entry->acquired;
}

QCoro::Task<> FluzzWidgetViewModel::loadDrawables() {
  // The pointer expires with the model's own _alive member, so a failed lock() after a wait means
  // that `this` is gone.
  const std::weak_ptr<bool> alive = _alive;
  // Set before the first wait, so a second ensureLoaded() cannot start another load. It stays set
  // after a failure, so ensureLoaded() does not retry.
  _loadStarted = true;
  auto& loader = DocumentSpineLoader::instance();
  std::vector<PreviewPart> built;
  bool failed = false;
  try {
    const std::vector<FluzzPart> parts = previewParts(_record);
    // Every path first: after each wait the model may be gone.
    std::vector<std::pair<QString, QString>> paths;
    // The loop uses only locals and the loader, so one check of the model after it is enough.
    for (const auto& part : parts) {
      auto atlasTask = loader.getAtlasPath(part.name, part.type);
      QString atlas = co_await std::move(atlasTask);
      auto jsonTask = loader.getJsonPath(part.name, part.type);
      QString json = co_await std::move(jsonTask);
      paths.emplace_back(std::move(atlas), std::move(json));
    }
    if (!alive.lock()) co_return;

    const skeleton::SkeletonDrawable* body = nullptr;
    SkeletonBox bodyBox;
    std::vector<std::unique_ptr<skeleton::SkeletonDrawable>> drawables(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      // A part with a blank name keeps a null drawable but also its place in the list, so the
      // indexes of parts, paths and drawables still match.
      if (parts[i].name.trimmed().remove(QLatin1Char(' ')).isEmpty()) continue;
      drawables[i] = loader.loadSkeletonDrawable(paths[i].first, paths[i].second);
      drawables[i]->update(0);  // the setup pose with world transforms
      if (parts[i].type == FluzzPartType::body) {
        body = drawables[i].get();
        bodyBox = declaredBox(*body);
      }
    }
    // Without a body nothing can be placed, so this takes the same path as a failed load.
    if (!body) throw std::runtime_error("preview of " + _record.id.toStdString() + " has no body");
    _bodySize = QSizeF(bodyBox.width * _scale, bodyBox.height * _scale);

    for (size_t i = 0; i < parts.size(); ++i) {
      PreviewPart p;
      p.part = parts[i];
      // Only ownership moves, not the skeleton itself, so `body` stays valid for the parts placed
      // after it.
      p.drawable = std::move(drawables[i]);
      if (!p.drawable) {  // an empty box
        built.push_back(std::move(p));
        continue;
      }
      const SkeletonBox own = declaredBox(*p.drawable);
      p.fitted = fittedBounds(*p.drawable);
      const QSizeF size(own.width * _scale, own.height * _scale);
      if (p.part.type == FluzzPartType::body) {
        p.box = QRectF(QPointF(0, 0), size);
      } else if (p.part.type == FluzzPartType::charTalk) {
        p.box = talkBox(_scale);
        // Holds the bubble hidden until applyTalk() picks the animation for the current flag.
        p.drawable->animationState().setAnimationByName(0, "hide_all", false);
        p.drawable->update(0);
      } else {
        const auto* bone = body->skeleton().findBone(p.part.parentBone.toStdString());
        // If the body lacks the bone, the part is attached at the body skeleton's origin.
        const QPointF boneWorld = bone ? QPointF(bone->worldX, bone->worldY) : QPointF(0, 0);
        p.box = QRectF(childOffset(bodyBox, own, boneWorld, _scale), size);
        if (p.part.type == FluzzPartType::propR) {
          const auto* prop = body->skeleton().findBone("prop_r");
          // The skeleton turns counter-clockwise with y up; on screen that is clockwise negative.
          p.rotation = prop ? -prop->worldRotationX() : 0;
          p.anchor = rotationAnchor(own);
        }
      }
      built.push_back(std::move(p));
    }
  } catch (const std::exception& e) {
    recordError(e);
    failed = true;
  }
  // Needed besides the check after the paths: an exception thrown while waiting for a path jumps
  // past that one.
  if (!alive.lock()) co_return;
  if (failed) {
    _parts.clear();
    _loaded = false;
    notifyListeners();
    co_return;
  }
  _parts = std::move(built);
  _loaded = true;
  // Before the notification, so listeners already find the bubble in the state asked for while
  // loading.
  applyTalk();
  notifyListeners();
  // After the build, on the next turn: the bubble follows the "new" marker.
  co_await nextTurn();
  // The model may have been dropped by a listener or during the wait.
  if (!alive.lock()) co_return;
  refreshFluzzTalkStatus();
}

void FluzzWidgetViewModel::ensureLoaded() {
  if (_loadStarted) return;
  fireAndForget(loadDrawables());
}

// Does not compare with the old value: setting the same one again also restarts the animation and
// notifies.
void FluzzWidgetViewModel::setShowNewTalk(bool show) {
  _showNewTalk = show;
  applyTalk();
  notifyListeners();
}

void FluzzWidgetViewModel::applyTalk() {
  PreviewPart* talk = talkPart();
  // Nothing to do before loading or without a bubble; loadDrawables() calls this again once the
  // parts are there.
  if (!talk) return;
  auto& state = talk->drawable->animationState();
  if (_showNewTalk) {
    state.setAnimationByName(0, "talk_new", true);
  } else {
    state.setAnimationByName(0, "hide_all", false);
  }
  // Puts the new animation into the pose at once, so a repaint before the first tick does not show
  // the old one.
  talk->drawable->update(0);
}

void FluzzWidgetViewModel::refreshFluzzTalkStatus() {
  setShowNewTalk(services().collection.get().isContainsNewTalk(_record.id));
}

}  // namespace fluzz
