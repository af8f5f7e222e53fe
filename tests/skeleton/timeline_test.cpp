#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "skeleton/skeleton.h"
#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

class Recorder : public EventSink {
 public:
  void fire(const Event& e) override { fired.push_back(&e); }
  std::vector<const Event*> fired;
};

struct Sample {
  const char* animation;
  float time;
  const char* what;
  float expected;
};

float read(Skeleton& s, const std::string& what) {
  Bone& b = *s.findBone("b");
  if (what == "rotation") return b.rotation;
  if (what == "x") return b.x;
  if (what == "y") return b.y;
  if (what == "scaleX") return b.scaleX;
  if (what == "scaleY") return b.scaleY;
  if (what == "shearX") return b.shearX;
  if (what == "shearY") return b.shearY;
  const Color& c0 = s.findSlot("s0")->color;
  if (what == "s0.r") return c0.r;
  if (what == "s0.g") return c0.g;
  if (what == "s0.a") return c0.a;
  const Color& c1 = s.findSlot("s1")->color;
  if (what == "s1.r") return c1.r;
  if (what == "s1.g") return c1.g;
  if (what == "s1.b") return c1.b;
  if (what == "s1.a") return c1.a;
  if (what == "s2.a") return s.findSlot("s2")->color.a;
  if (what == "deform.x1") return s.findSlot("s2")->deform.empty() ? 0 : s.findSlot("s2")->deform[2];
  if (what == "deform.y1") return s.findSlot("s2")->deform.empty() ? 0 : s.findSlot("s2")->deform[3];
  ADD_FAILURE() << "unknown property " << what;
  return 0;
}

// Bone b's setup pose: x 1, y 2, rotation 10, scale (2, 3), shear (4, 5). Values by hand; the
// Bézier curves are chosen so that the curve parameter is known at the sampled time.
TEST(TimelineTest, SampledValues) {
  const auto data = test::loadFixture("timelines.json");
  Skeleton skeleton(data);
  const float a50 = 0.5f + 0.5f * (128 / 255.0f);  // halfway from alpha 1 to 0x80
  const Sample cases[] = {
      {"rotate_linear", 0, "rotation", 10},
      {"rotate_linear", 0.5f, "rotation", 55},
      {"rotate_linear", 2, "rotation", 100},  // held after the last key
      {"rotate_stepped", 0.5f, "rotation", 10},
      {"rotate_stepped", 0.999f, "rotation", 10},
      {"rotate_stepped", 1, "rotation", 100},
      {"rotate_bezier_even", 0.25f, "rotation", 24.0625f},
      {"rotate_bezier_even", 0.5f, "rotation", 55},
      {"rotate_bezier", 0.296875f, "rotation", 24.0625f},  // x(0.25) = 0.296875 for cx 0.5, 0.5
      {"rotate_bezier", 0.5f, "rotation", 55},
      {"translate", 0.25f, "x", 2.5625f},
      {"translate", 0.5f, "x", 6},
      {"translate", 0.5f, "y", 4.5f},
      {"translate", 1, "y", 22},
      {"translate_xy", 0.5f, "x", 6},
      {"translate_xy", 0.5f, "y", 2},  // before translatey's first key: unchanged
      {"translate_xy", 1, "y", -4},
      {"translate_xy", 3, "x", 9},
      {"scale", 0.5f, "scaleX", 3},
      {"scale", 0.5f, "scaleY", 2.25f},
      {"scale", 0.5f, "shearX", 9},
      {"scale", 0.5f, "shearY", -5},
      {"scale_xy", 0, "scaleX", 6},
      {"scale_xy", 0, "scaleY", 6},
      {"scale_xy", 0, "shearX", 10},
      {"scale_xy", 0, "shearY", 5},
      {"slots", 0.5f, "s1.r", 1},
      {"slots", 0.5f, "s1.g", 0.5f},
      {"slots", 0.5f, "s1.b", 0.5f},
      {"slots", 0.5f, "s1.a", a50},
      {"slots", 2, "s0.r", 0},
      {"slots", 2, "s0.g", 1},
      {"slots", 2, "s0.a", 1},  // rgb leaves alpha alone
      {"slots", 2, "s1.a", 128 / 255.0f},
      {"slots", 0.5f, "s2.a", 1},
      {"slots", 1, "s2.a", 0.25f},
      {"deform", 0.5f, "deform.x1", 5},
      {"deform", 0.5f, "deform.y1", 10},
      {"deform", 1, "deform.y1", 20},
  };
  for (const Sample& c : cases) {
    SCOPED_TRACE(std::string(c.animation) + " @" + std::to_string(c.time) + " " + c.what);
    const Animation* anim = data->findAnimation(c.animation);
    ASSERT_NE(anim, nullptr);
    skeleton.setToSetupPose();
    anim->apply(skeleton, -1, c.time, false, 1, nullptr);
    EXPECT_NEAR(read(skeleton, c.what), c.expected, 1e-4);
  }
}

TEST(TimelineTest, AlphaBlendsWithTheCurrentPose) {
  const auto data = test::loadFixture("timelines.json");
  Skeleton skeleton(data);
  skeleton.findBone("b")->x = 101;
  data->findAnimation("translate")->apply(skeleton, -1, 1, false, 0.25f, nullptr);
  EXPECT_NEAR(skeleton.findBone("b")->x, 101 + (11 - 101) * 0.25f, 1e-4);
  // Rotation takes the short way: from 350 towards 100 + 360k.
  skeleton.findBone("b")->rotation = -170;
  data->findAnimation("rotate_linear")->apply(skeleton, -1, 1, false, 0.5f, nullptr);
  EXPECT_NEAR(skeleton.findBone("b")->rotation, -170 - 45, 1e-4);
}

TEST(TimelineTest, AttachmentAndDrawOrderKeys) {
  const auto data = test::loadFixture("timelines.json");
  Skeleton skeleton(data);
  const Animation& slots = *data->findAnimation("slots");
  struct Case {
    float time;
    const char* attachment;  // name of the region shown in s0, "" = none
  };
  for (const Case& c : {Case{0.25f, "r1"}, Case{0.5f, ""}, Case{1, "r3"}}) {
    SCOPED_TRACE(c.time);
    skeleton.setToSetupPose();
    slots.apply(skeleton, -1, c.time, false, 1, nullptr);
    const Attachment* a = skeleton.findSlot("s0")->attachment();
    EXPECT_EQ(a ? a->name : std::string(), c.attachment);
  }

  const Animation& order = *data->findAnimation("order");
  auto names = [&] {
    std::string s;
    for (const Slot* slot : skeleton.drawOrder()) s += slot->name() + " ";
    return s;
  };
  const std::pair<float, const char*> orders[] = {
      {0.25f, "s0 s1 s2 "}, {0.5f, "s1 s2 s0 "}, {1, "s0 s1 s2 "}};
  for (const auto& [time, expected] : orders) {
    SCOPED_TRACE(time);
    skeleton.setToSetupPose();
    order.apply(skeleton, -1, time, false, 1, nullptr);
    EXPECT_EQ(names(), expected);
  }
}

TEST(TimelineTest, EventsFireOnceInTheirInterval) {
  const auto data = test::loadFixture("timelines.json");
  Skeleton skeleton(data);
  const Animation& anim = *data->findAnimation("events");
  Recorder r;
  anim.apply(skeleton, -1, 0.2f, false, 1, &r);
  EXPECT_TRUE(r.fired.empty());
  anim.apply(skeleton, 0.2f, 0.25f, false, 1, &r);  // (last, current]
  ASSERT_EQ(r.fired.size(), 1u);
  EXPECT_EQ(r.fired[0]->data->name, "hit");
  EXPECT_EQ(r.fired[0]->intValue, 9);          // key overrides
  EXPECT_EQ(r.fired[0]->stringValue, "thud");  // event default
  anim.apply(skeleton, 0.25f, 0.3f, false, 1, &r);
  EXPECT_EQ(r.fired.size(), 1u);
  // Looping: wrapping past the end fires it again.
  anim.apply(skeleton, 0.2f, 0.25f + 0.25f + 0.1f, true, 1, &r);  // duration 0.25
  EXPECT_EQ(r.fired.size(), 2u);
}

TEST(CurveTest, BezierSolvesForTime) {
  // x(s) with cx 0.1 and 0.9 over 0..1 (strongly non-linear); y from 0 to 1 with cy 0 and 1.
  const CurveSegment c{CurveType::Bezier, 0.1f, 0, 0.9f, 1};
  for (float s : {0.1f, 0.3f, 0.5f, 0.8f}) {
    const float u = 1 - s;
    const float x = 3 * u * u * s * 0.1f + 3 * u * s * s * 0.9f + s * s * s;
    const float y = 3 * u * s * s + s * s * s;
    EXPECT_NEAR(evaluateCurve(c, 0, 0, 1, 1, x), y, 1e-4) << s;
  }
  EXPECT_FLOAT_EQ(evaluateCurve({CurveType::Stepped}, 0, 3, 1, 5, 0.9f), 3);
  EXPECT_FLOAT_EQ(evaluateCurve({}, 2, 3, 4, 5, 3), 4);
}

// Keys at 2 s and 4 s; each curve's handles at the given times (a vertical start, a vertical
// end, a steep middle, an ordinary ease). The table holds the span's inverse and the time polynomial,
// then at 17 evenly spaced times the curve parameter whose time is that one; values found
// through it are the curve's at any time.
TEST(CurveTest, TabulatedParametersAndValues) {
  const std::pair<float, float> handles[] = {{2, 3.5f}, {2.5f, 4}, {3.9f, 2.1f}, {2.5f, 3.3f}};
  for (const auto& [cx1, cx2] : handles) {
    SCOPED_TRACE(testing::Message() << cx1 << ", " << cx2);
    std::vector<CurveSegment> curves = {{CurveType::Bezier, cx1, 10, cx2, 30}, {}};
    std::vector<float> tables;
    tabulateCurves(curves, 1, {2, 4}, tables);
    ASSERT_EQ(curves[0].table, 0);
    ASSERT_EQ(tables.size(), static_cast<size_t>(kCurveTableHeader + kCurveTableSteps + 1));
    EXPECT_FLOAT_EQ(tables[0], 0.5f);                    // 1 / (4 s - 2 s)
    const float p1 = (cx1 - 2) / 2, p2 = (cx2 - 2) / 2;  // handles in units of the span
    const auto timeAt = [&](float s) {
      const float u = 1 - s;
      return 2 + 2 * (3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s);
    };
    for (int j = 0; j <= kCurveTableSteps; ++j)
      EXPECT_NEAR(timeAt(tables[static_cast<size_t>(kCurveTableHeader + j)]), 2 + 2.0f * j / kCurveTableSteps,
                  4e-6f)
          << j;
    for (float s = 0; s <= 1; s += 0.0625f) {
      const float u = 1 - s;
      const float value = 3 * u * u * s * 10 + 3 * u * s * s * 30 + s * s * s * 40;
      EXPECT_NEAR(evaluateCurve(curves[0], 2, 0, 4, 40, timeAt(s), tables.data()), value, 2e-3f) << s;
    }
  }
}

// A time that is not a number (from a broken frame time) gives a value that is not a number,
// and reads nothing outside the table.
TEST(CurveTest, NotANumberTime) {
  std::vector<CurveSegment> curves = {{CurveType::Bezier, 0.3f, 0, 0.6f, 1}, {}};
  std::vector<float> tables;
  tabulateCurves(curves, 1, {0, 1}, tables);
  EXPECT_TRUE(std::isnan(evaluateCurve(curves[0], 0, 0, 1, 1, std::nanf(""), tables.data())));
}

}  // namespace
}  // namespace fluzz::skeleton
