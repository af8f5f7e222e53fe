// Path constraints against positions computed by hand from path.json. Bones b0 > b1 > b2 have
// length 5. The slot "track" can show:
//   track: an open path of two straight curves, (0, 0) → (20, 0) → (20, 20), 40 long (handles
//          at thirds, so distance along a curve is proportional to its parameter);
//   loop:  the closed square (0, 0) → (20, 0) → (20, 20) → (0, 20) → back, 80 long;
//   smooth / smoothEven: one straight curve from (0, 0) to (30, 0) whose handles sit on its end
//          points, so x(t) = 30 t² (3 − 2 t); "smooth" is not constant speed (a distance maps
//          linearly to t), "smoothEven" is.
// By default the rail puts b0 at 0.075 × 40 = 3 and the others 5 + 6 further each: distances
// 3, 14, 25, i.e. (3, 0), (14, 0) and (20, 5).

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

constexpr float kTolerance = 1e-3f;

struct Expected {
  const char* bone;
  float x, y, rotation, scaleX;
};

void expectBones(const Skeleton& skeleton, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.bone);
    const Bone& b = *skeleton.findBone(e.bone);
    EXPECT_NEAR(b.worldX, e.x, kTolerance);
    EXPECT_NEAR(b.worldY, e.y, kTolerance);
    EXPECT_NEAR(b.worldRotationX(), e.rotation, kTolerance);
    EXPECT_NEAR(b.worldScaleX(), e.scaleX, kTolerance);
  }
}

struct PoseCase {
  const char* name;
  const char* path = "track";
  PathConstraintData::PositionMode positionMode = PathConstraintData::PositionMode::Percent;
  PathConstraintData::SpacingMode spacingMode = PathConstraintData::SpacingMode::Length;
  PathConstraintData::RotateMode rotateMode = PathConstraintData::RotateMode::Tangent;
  float position = 0.075f, spacing = 6, offsetRotation = 0, mixRotate = 1;
  std::vector<Expected> expected;
  float tolerance = kTolerance;
};

using P = PathConstraintData;

std::vector<PoseCase> poseCases() {
  const float toCorner = std::atan2(5.0f, 6.0f) * 180 / 3.14159265f;  // from (14, 0) to (20, 5)
  // Chain: b0 at (3, 0) points at (14, 0) and ends at (8, 0), where b1 starts and points at
  // (20, 5): 22.62°, ending at (8, 0) + 5 (12, 5) / 13 = (12.615, 1.923), where b2 starts and
  // points at the point after it, 36 along: (20, 16).
  const float b1Chain = std::atan2(5.0f, 12.0f) * 180 / 3.14159265f;
  const float b2x = 8 + 60 / 13.0f, b2y = 25 / 13.0f;
  const float b2Chain = std::atan2(16 - b2y, 20 - b2x) * 180 / 3.14159265f;
  std::vector<PoseCase> cases;
  cases.push_back(
      {.name = "tangent", .expected = {{"b0", 3, 0, 0, 1}, {"b1", 14, 0, 0, 1}, {"b2", 20, 5, 90, 1}}});
  cases.push_back({.name = "chain",
                   .rotateMode = P::RotateMode::Chain,
                   .expected = {{"b0", 3, 0, 0, 1}, {"b1", 8, 0, b1Chain, 1}, {"b2", b2x, b2y, b2Chain, 1}}});
  // Each bone points at the next point and stretches to reach it: 11 / 5, √61 / 5, 11 / 5.
  cases.push_back(
      {.name = "chain scale",
       .rotateMode = P::RotateMode::ChainScale,
       .expected = {
           {"b0", 3, 0, 0, 2.2f}, {"b1", 14, 0, toCorner, std::sqrt(61.0f) / 5}, {"b2", 20, 5, 90, 2.2f}}});
  cases.push_back({.name = "fixed position and spacing",
                   .positionMode = P::PositionMode::Fixed,
                   .spacingMode = P::SpacingMode::Fixed,
                   .position = 3,
                   .spacing = 11,
                   .expected = {{"b0", 3, 0, 0, 1}, {"b1", 14, 0, 0, 1}, {"b2", 20, 5, 90, 1}}});
  cases.push_back({.name = "percent spacing",
                   .spacingMode = P::SpacingMode::Percent,
                   .spacing = 11 / 40.0f,
                   .expected = {{"b0", 3, 0, 0, 1}, {"b1", 14, 0, 0, 1}, {"b2", 20, 5, 90, 1}}});
  // Equal lengths: each bone gets a third of 0.75 × 40: distances 3, 13, 23.
  cases.push_back({.name = "proportional spacing",
                   .spacingMode = P::SpacingMode::Proportional,
                   .spacing = 0.75f,
                   .expected = {{"b0", 3, 0, 0, 1}, {"b1", 13, 0, 0, 1}, {"b2", 20, 3, 90, 1}}});
  // Before the start the path runs on along its first point's handle, past the end along its
  // last one's.
  cases.push_back({.name = "before the start",
                   .positionMode = P::PositionMode::Fixed,
                   .spacingMode = P::SpacingMode::Fixed,
                   .position = -4,
                   .spacing = 11,
                   .expected = {{"b0", -4, 0, 0, 1}, {"b1", 7, 0, 0, 1}, {"b2", 18, 0, 0, 1}}});
  cases.push_back({.name = "past the end",
                   .positionMode = P::PositionMode::Fixed,
                   .spacingMode = P::SpacingMode::Fixed,
                   .position = 38,
                   .spacing = 2,
                   .expected = {{"b0", 20, 18, 90, 1}, {"b1", 20, 20, 90, 1}, {"b2", 20, 22, 90, 1}}});
  // Closed: 0.9 × 80 = 72 is 12 down the left side; 82 and 92 wrap to 2 and 12 along the bottom.
  cases.push_back({.name = "closed, wrapping",
                   .path = "loop",
                   .spacingMode = P::SpacingMode::Percent,
                   .position = 0.9f,
                   .spacing = 0.125f,
                   .expected = {{"b0", 0, 8, -90, 1}, {"b1", 2, 0, 0, 1}, {"b2", 12, 0, 0, 1}}});
  // Closed chain: points at 72, 82, 92 and 102 (wrapping to 22): (0, 8), (2, 0), (12, 0),
  // (20, 2); b0 points from (0, 8) at (2, 0) and ends at (1.2127, 3.1493), b1 from there at
  // (12, 0), ending at (6.0123, 1.7481), b2 from there at (20, 2).
  cases.push_back({.name = "closed chain",
                   .path = "loop",
                   .spacingMode = P::SpacingMode::Percent,
                   .rotateMode = P::RotateMode::Chain,
                   .position = 0.9f,
                   .spacing = 0.125f,
                   .expected = {{"b0", 0, 8, -75.96376f, 1},
                                {"b1", 1.21268f, 3.14929f, -16.27482f, 1},
                                {"b2", 6.01232f, 1.74806f, 1.03186f, 1}}});
  // Not constant speed: distances 7.5, 15, 22.5 of 30 are the parameters 0.25, 0.5, 0.75.
  cases.push_back({.name = "not constant speed",
                   .path = "smooth",
                   .spacingMode = P::SpacingMode::Percent,
                   .position = 0.25f,
                   .spacing = 0.25f,
                   .expected = {{"b0", 4.6875f, 0, 0, 1}, {"b1", 15, 0, 0, 1}, {"b2", 25.3125f, 0, 0, 1}}});
  // At the ends of "smooth" the curve stops (its handles sit on its points); it still leaves and
  // arrives along +x.
  cases.push_back({.name = "handles on the points",
                   .path = "smooth",
                   .spacingMode = P::SpacingMode::Percent,
                   .position = 0,
                   .spacing = 0.5f,
                   .expected = {{"b0", 0, 0, 0, 1}, {"b1", 15, 0, 0, 1}, {"b2", 30, 0, 0, 1}}});
  // Constant speed: the same distances measured along the curve (to within its chords).
  cases.push_back({.name = "constant speed",
                   .path = "smoothEven",
                   .spacingMode = P::SpacingMode::Percent,
                   .position = 0.25f,
                   .spacing = 0.25f,
                   .expected = {{"b0", 7.5f, 0, 0, 1}, {"b1", 15, 0, 0, 1}, {"b2", 22.5f, 0, 0, 1}},
                   .tolerance = 0.1f});
  // Half the rotation: b2's setup direction is 0°, the tangent 90°.
  cases.push_back({.name = "half rotate mix",
                   .mixRotate = 0.5f,
                   .expected = {{"b0", 3, 0, 0, 1}, {"b1", 14, 0, 0, 1}, {"b2", 20, 5, 45, 1}}});
  cases.push_back({.name = "rotation offset",
                   .offsetRotation = 30,
                   .expected = {{"b0", 3, 0, 30, 1}, {"b1", 14, 0, 30, 1}, {"b2", 20, 5, 120, 1}}});
  // With an offset, chain mode places every bone on its own point.
  cases.push_back(
      {.name = "chain with offset",
       .rotateMode = P::RotateMode::Chain,
       .offsetRotation = 10,
       .expected = {{"b0", 3, 0, 10, 1}, {"b1", 14, 0, toCorner + 10, 1}, {"b2", 20, 5, 100, 1}}});
  return cases;
}

TEST(PathConstraintTest, Poses) {
  const auto data = test::loadFixture("path.json");
  Skeleton skeleton(data);
  Slot& track = *skeleton.findSlot("track");
  for (const PoseCase& c : poseCases()) {
    SCOPED_TRACE(c.name);
    // The data is shared and immutable; modes are setup values, so each case uses a copy.
    auto copy = std::make_shared<PathConstraintData>(data->pathConstraints()[0]);
    copy->positionMode = c.positionMode;
    copy->spacingMode = c.spacingMode;
    copy->rotateMode = c.rotateMode;
    copy->offsetRotation = c.offsetRotation;
    copy->position = c.position;
    copy->spacing = c.spacing;
    PathConstraint& rail = skeleton.pathConstraints()[0];
    rail.data = copy.get();
    skeleton.setBonesToSetupPose();
    rail.mixRotate = c.mixRotate;
    const int name = data->findAttachmentName(c.path);
    track.setAttachment(skeleton.getAttachment(track.data().index, name), name);
    skeleton.updateWorldTransform();
    for (const Expected& e : c.expected) {
      SCOPED_TRACE(e.bone);
      const Bone& b = *skeleton.findBone(e.bone);
      EXPECT_NEAR(b.worldX, e.x, c.tolerance);
      EXPECT_NEAR(b.worldY, e.y, c.tolerance);
      EXPECT_NEAR(b.worldRotationX(), e.rotation, kTolerance);
      EXPECT_NEAR(b.worldScaleX(), e.scaleX, kTolerance);
    }
    rail.data = &data->pathConstraints()[0];
  }
}

// Scaling the skeleton scales the pose: at scale 2 the track runs (0, 0) → (40, 0) → (40, 40)
// and the bones are 10 long, so a fixed position of 3 and fixed spacing of 11 (in skeleton
// units) give distances 6, 28, 50; on "smooth" (not constant speed) a fixed position of 7.5 is
// a quarter of the way, the parameter 0.25: x = 2 × 4.6875.
TEST(PathConstraintTest, ScaledSkeleton) {
  const auto data = test::loadFixture("path.json");
  Skeleton skeleton(data);
  skeleton.setScale(2, 2);
  Slot& track = *skeleton.findSlot("track");
  auto fixed = std::make_shared<PathConstraintData>(data->pathConstraints()[0]);
  fixed->positionMode = P::PositionMode::Fixed;
  fixed->spacingMode = P::SpacingMode::Fixed;
  fixed->position = 3;
  fixed->spacing = 11;
  skeleton.findPathConstraint("rail")->data = fixed.get();
  skeleton.setBonesToSetupPose();  // the constraint takes the position and spacing
  skeleton.updateWorldTransform();
  expectBones(skeleton, {{"b0", 6, 0, 0, 2}, {"b1", 28, 0, 0, 2}, {"b2", 40, 10, 90, 2}});

  skeleton.findPathConstraint("rail")->position = 7.5f;
  const int smooth = data->findAttachmentName("smooth");
  track.setAttachment(skeleton.getAttachment(track.data().index, smooth), smooth);
  skeleton.updateWorldTransform();
  EXPECT_NEAR(skeleton.findBone("b0")->worldX, 9.375f, kTolerance);
  skeleton.findPathConstraint("rail")->data = &data->pathConstraints()[0];
}

// A bone scaled to 0 along x has no length (the next bone sits on the same point) and no x
// direction of its own; turning it to the path turns its y axis with it. At 25 along the track
// (20, 5), tangent 90°: the y axis (0, 1) turns to (−1, 0), the x axis stays (0, 0).
TEST(PathConstraintTest, BonesOfZeroScale) {
  const auto data = test::loadFixture("path.json");
  Skeleton skeleton(data);
  skeleton.findPathConstraint("rail")->position = 0.625f;
  skeleton.findBone("b0")->scaleX = 0;
  skeleton.updateWorldTransform();
  for (const char* name : {"b0", "b1", "b2"}) {
    SCOPED_TRACE(name);
    const Bone& b = *skeleton.findBone(name);
    EXPECT_NEAR(b.worldX, 20, kTolerance);
    EXPECT_NEAR(b.worldY, 5, kTolerance);
    EXPECT_NEAR(b.a, 0, kTolerance);
    EXPECT_NEAR(b.b, -1, kTolerance);
    EXPECT_NEAR(b.c, 0, kTolerance);
    EXPECT_NEAR(b.d, 0, kTolerance);
  }
}

TEST(PathConstraintTest, MixAndMirror) {
  Skeleton skeleton(test::loadFixture("path.json"));
  skeleton.findPathConstraint("rail")->mixX = 0.5f;
  skeleton.updateWorldTransform();
  EXPECT_NEAR(skeleton.findBone("b0")->worldX, 1.5f, kTolerance);  // halfway from 0 to 3
  EXPECT_NEAR(skeleton.findBone("b0")->worldY, 0, kTolerance);

  skeleton.setBonesToSetupPose();
  skeleton.setScale(-1, 1);
  skeleton.updateWorldTransform();
  expectBones(skeleton, {{"b0", -3, 0, 180, 1}, {"b1", -14, 0, 180, 1}, {"b2", -20, 5, 90, 1}});

  // Mirrored, a rotation offset turns the other way: 180° − 30°.
  auto turned = std::make_shared<PathConstraintData>(skeleton.data().pathConstraints()[0]);
  turned->offsetRotation = 30;
  skeleton.findPathConstraint("rail")->data = turned.get();
  skeleton.updateWorldTransform();
  expectBones(skeleton, {{"b0", -3, 0, 150, 1}, {"b1", -14, 0, 150, 1}, {"b2", -20, 5, 60, 1}});
  skeleton.findPathConstraint("rail")->data = &skeleton.data().pathConstraints()[0];
}

// The track of path.json, (0, 0) → (20, 0) → (20, 20), as its 9 path vertices: each point with
// the handles before and after it, at thirds.
constexpr float kTrackX[9] = {-6.666667f, 0, 6.666667f, 13.333333f, 20, 20, 20, 20, 20};
constexpr float kTrackY[9] = {0, 0, 0, 0, 0, 6.666667f, 13.333333f, 20, 26.666667f};

// The track's vertices, each point ("x,y") written by `vertex` (with its bone weights).
std::string railTrack(const std::function<std::string(const std::string&)>& vertex) {
  std::string out;
  for (int i = 0; i < 9; ++i) {
    out += (i ? "," : "") + vertex(std::to_string(kTrackX[i]) + "," + std::to_string(kTrackY[i]));
  }
  return out;
}

// The rail of b0 > b1 > b2 (length 5 each) along slot "track" on `slotBone`, which shows
// `attachment` of `attachments` (the slot's skin entries, JSON members); bone "carrier" beside.
std::shared_ptr<const SkeletonData> railSkeleton(const std::string& slotBone, const std::string& attachment,
                                                 const std::string& attachments,
                                                 const std::string& fileName) {
  return SkeletonData::parse(R"({"bones":[{"name":"root"},{"name":"carrier","parent":"root"},
      {"name":"b0","parent":"root","length":5},{"name":"b1","parent":"b0","x":5,"length":5},
      {"name":"b2","parent":"b1","x":5,"length":5}],
      "slots":[{"name":"track","bone":")" +
                                 slotBone + R"(","attachment":")" + attachment + R"("}],
      "path":[{"name":"rail","bones":["b0","b1","b2"],"target":"track","position":0.075,"spacing":6}],
      "skins":[{"name":"default","attachments":{"track":{)" +
                                 attachments + "}}}]}",
                             fileName, nullptr);
}

// The lengths measured on one frame serve the next only while the path keeps its shape: moved,
// it places the bones as before (moved); stretched by a deform to (0, 0) → (40, 0) → (40, 20),
// 60 long, b0 goes to 0.075 × 60 = 4.5, and back at 3 when the deform is gone.
TEST(PathConstraintTest, RemeasuresOnlyAChangedShape) {
  Skeleton skeleton(test::loadFixture("path.json"));
  Slot& track = *skeleton.findSlot("track");
  std::vector<float> stretch(18, 0.0f);
  for (int i = 0; i < 9; ++i) stretch[static_cast<size_t>(i) * 2] = kTrackX[i];  // every x doubled
  const struct {
    const char* name;
    float skeletonX;
    bool stretched;
    float b0x, b2x, b2y;
  } frames[] = {{"setup", 0, false, 3, 20, 5},
                {"moved", 100, false, 103, 120, 5},
                {"stretched", 0, true, 4.5f, 26.5f, 0},
                {"back", 0, false, 3, 20, 5}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.name);
    skeleton.x = f.skeletonX;
    track.deform = f.stretched ? stretch : std::vector<float>();
    skeleton.setBonesToSetupPose();
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("b0")->worldX, f.b0x, kTolerance);
    EXPECT_NEAR(skeleton.findBone("b2")->worldX, f.b2x, kTolerance);
    EXPECT_NEAR(skeleton.findBone("b2")->worldY, f.b2y, kTolerance);
  }
}

// A path carried by one bone (fixed to the slot's bone, or weighted in full to it) keeps its
// lengths while that bone only turns, and is measured anew when the bone stretches it or a
// deform changes it; one weighted in halves (to the same bone, but as two influences) is
// measured in world space. The track of path.json on bone "carrier", the rail's bones outside
// it: turned 90° the bones sit on the turned track; with the carrier's x scale 2 (or every x
// doubled by a deform) the track is 60 long and the bones at 4.5, 15.5 and 26.5 along its first
// curve.
TEST(PathConstraintTest, RemeasuresWhenTheCarrierStretches) {
  const std::string fixed = railTrack([](const std::string& p) { return p; });
  const std::string weighted = railTrack([](const std::string& p) { return "1,1," + p + ",1"; });
  const std::string halves =
      railTrack([](const std::string& p) { return "2,1," + p + ",0.5,1," + p + ",0.5"; });
  // The skeleton shows `attachment` from the start (its first pose is measured from scratch).
  const auto load = [&](const std::string& attachment) {
    return railSkeleton("carrier", attachment,
                        R"("fixed":{"type":"path","lengths":[20,40],"vertexCount":9,"vertices":[)" + fixed +
                            R"(]},
        "weighted":{"type":"path","lengths":[20,40],"vertexCount":9,"vertices":[)" +
                            weighted + R"(]},
        "halves":{"type":"path","lengths":[20,40],"vertexCount":9,"vertices":[)" +
                            halves + "]}",
                        "carried.json");
  };
  const struct {
    const char* name;
    float rotation, scaleX;
    bool stretched;
    float b0x, b0y, b2x, b2y;
  } frames[] = {{"setup", 0, 1, false, 3, 0, 20, 5},
                {"turned", 90, 1, false, 0, 3, -5, 20},
                {"stretched", 0, 2, false, 4.5f, 0, 26.5f, 0},
                {"turned and stretched", 90, 2, false, 0, 4.5f, 0, 26.5f},
                {"back", 0, 1, false, 3, 0, 20, 5},
                {"deformed", 0, 1, true, 4.5f, 0, 26.5f, 0},
                {"deformed and turned", 90, 1, true, 0, 4.5f, 0, 26.5f},
                {"back again", 0, 1, false, 3, 0, 20, 5}};
  for (const char* attachment : {"fixed", "weighted", "halves"}) {
    SCOPED_TRACE(attachment);
    const auto data = load(attachment);
    Skeleton skeleton(data);
    Slot& track = *skeleton.findSlot("track");
    const int name = data->findAttachmentName(attachment);
    // Every x doubled: the offset of each vertex (of each of its influences, in halves).
    const size_t influences = attachment == std::string("halves") ? 2 : 1;
    std::vector<float> stretch(18 * influences, 0.0f);
    for (size_t i = 0; i < 9 * influences; ++i) stretch[i * 2] = kTrackX[i / influences];
    for (const auto& f : frames) {
      SCOPED_TRACE(f.name);
      skeleton.setBonesToSetupPose();
      track.setAttachment(skeleton.getAttachment(track.data().index, name), name);
      track.deform = f.stretched ? stretch : std::vector<float>();
      Bone& carrier = *skeleton.findBone("carrier");
      carrier.rotation = f.rotation;
      carrier.scaleX = f.scaleX;
      skeleton.updateWorldTransform();
      EXPECT_NEAR(skeleton.findBone("b0")->worldX, f.b0x, kTolerance);
      EXPECT_NEAR(skeleton.findBone("b0")->worldY, f.b0y, kTolerance);
      EXPECT_NEAR(skeleton.findBone("b2")->worldX, f.b2x, kTolerance);
      EXPECT_NEAR(skeleton.findBone("b2")->worldY, f.b2y, kTolerance);
    }
  }
}

// A path is posed anew whenever what places it changed since the frame before: the bone every
// vertex is weighted to (not the slot's), the slot's bone, the attachment shown or its deform.
// After every step the long-lived skeleton places the rail's bones as a new one does.
TEST(PathConstraintTest, PosesAnewWhatMovedIt) {
  const std::string fixed = railTrack([](const std::string& p) { return p; });
  const std::string weighted = railTrack([](const std::string& p) { return "1,1," + p + ",1"; });
  const auto data =
      railSkeleton("root", "fixed",
                   R"("fixed":{"type":"path","lengths":[20,40],"vertexCount":9,"vertices":[)" + fixed + R"(]},
        "weighted":{"type":"path","lengths":[20,40],"vertexCount":9,"vertices":[)" +
                       weighted + R"(]},
        "loop":{"type":"path","closed":true,"lengths":[20,40,60,80],"vertexCount":12,
          "vertices":[0,6.666667,0,0,6.666667,0,13.333333,0,20,0,20,6.666667,
                      20,13.333333,20,20,13.333333,20,6.666667,20,0,20,0,13.333333]})",
                   "placed.json");
  std::vector<float> stretch(18, 0.0f);
  for (size_t i = 0; i < 9; ++i) stretch[i * 2] = kTrackX[i];
  const struct {
    const char* name;
    const char* attachment;
    float skeletonX, carrierRotation;
    bool deformed;
  } steps[] = {{"setup", "fixed", 0, 0, false},
               {"the same", "fixed", 0, 0, false},
               {"slot's bone moved", "fixed", 5, 0, false},
               {"other attachment", "weighted", 5, 0, false},
               {"weighted-to bone turned", "weighted", 5, 90, false},
               {"deformed", "weighted", 5, 90, true},
               {"deform gone", "weighted", 5, 90, false},
               {"closed attachment", "loop", 5, 90, false},
               {"back", "fixed", 0, 0, false}};
  Skeleton skeleton(data);
  const auto pose = [&](Skeleton& s, const auto& step) {
    Slot& track = *s.findSlot("track");
    const int name = data->findAttachmentName(step.attachment);
    s.setBonesToSetupPose();
    track.setAttachment(s.getAttachment(track.data().index, name), name);
    track.deform = step.deformed ? stretch : std::vector<float>();
    s.x = step.skeletonX;
    s.findBone("carrier")->rotation = step.carrierRotation;
    s.updateWorldTransform();
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    pose(skeleton, step);
    Skeleton fresh(data);
    pose(fresh, step);
    for (const char* bone : {"b0", "b1", "b2"}) {
      SCOPED_TRACE(bone);
      const Bone &a = *skeleton.findBone(bone), &b = *fresh.findBone(bone);
      EXPECT_NEAR(a.worldX, b.worldX, 1e-5f);
      EXPECT_NEAR(a.worldY, b.worldY, 1e-5f);
      EXPECT_NEAR(a.worldRotationX(), b.worldRotationX(), 1e-4f);
    }
  }
}

// At 0.5 s "slide" has the position at 0.2 (distance 8: bones at 8, 19, 30) and the rotate mix
// at 0, so the bones move along the path without turning.
TEST(PathConstraintTest, Timelines) {
  const auto data = test::loadFixture("path.json");
  Skeleton skeleton(data);
  AnimationState state(data);
  state.setAnimationByName(0, "slide", false);
  state.update(0.5f);
  state.apply(skeleton);
  skeleton.updateWorldTransform();
  EXPECT_NEAR(skeleton.findPathConstraint("rail")->position, 0.2f, 1e-5);
  expectBones(skeleton, {{"b0", 8, 0, 0, 1}, {"b1", 19, 0, 0, 1}, {"b2", 20, 10, 0, 1}});
}

}  // namespace
}  // namespace fluzz::skeleton
