/*
 * Checks how skeleton JSON, together with an atlas, becomes setup data, and how a Skeleton built
 * on that data resolves its attachments. Most tests load the skins.json fixture, at scale 1 or 2,
 * and compare the parsed fields, the slots' current attachments or computed mesh vertices with
 * values worked out by hand. The last test feeds short inline documents to the parser and compares
 * the error text. Each test builds its own Skeleton where it needs one, so skin switches and slot
 * changes in one do not reach another.
 */
#include <gtest/gtest.h>

#include "skeleton/draw_list.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_error.h"
#include "skeleton_test_support.h"

namespace fluzz::skeleton {
namespace {

using test::dataPath;
using test::loadFixture;

// Gives null for a missing slot, an empty slot and an attachment of another kind alike, so one
// null check in a test covers all three. The type tag is compared first because the static_cast
// itself checks nothing.
const RegionAttachment* regionOf(const Slot* slot) {
  if (!slot || !slot->attachment() || slot->attachment()->type != AttachmentType::Region) return nullptr;
  return static_cast<const RegionAttachment*>(slot->attachment());
}

TEST(SkeletonDataTest, ReadsSetupData) {
  const auto data = loadFixture("skins.json");
  EXPECT_EQ(data->version(), "4.2.0");
  EXPECT_FLOAT_EQ(data->width(), 40);
  EXPECT_FLOAT_EQ(data->height(), 30);
  ASSERT_EQ(data->bones().size(), 3u);
  // Parents are held as indices into the bone list, so 0 means the first bone.
  EXPECT_EQ(data->bones()[2].parent, 0);
  EXPECT_FLOAT_EQ(data->bones()[2].rotation, 90);
  const SlotData* body = data->findSlot("body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->blend, BlendMode::Additive);
  // Colours are stored as fractions of 255: a channel byte of 128 becomes about 0.502, and 64
  // about 0.251.
  EXPECT_NEAR(body->color.r, 128 / 255.0, 1e-6);
  EXPECT_NEAR(body->color.a, 64 / 255.0, 1e-6);
  const EventData* step = data->findEvent("step");
  ASSERT_NE(step, nullptr);
  EXPECT_FLOAT_EQ(step->floatValue, 0.5f);
  EXPECT_EQ(step->stringValue, "left");
  EXPECT_EQ(step->audioPath, "step.wav");
  EXPECT_FLOAT_EQ(step->volume, 0.8f);
  EXPECT_FLOAT_EQ(step->balance, -1);
  EXPECT_NE(data->findAnimation("idle"), nullptr);
  EXPECT_FLOAT_EQ(data->findAnimation("idle")->duration(), 0);
}

// Loads the fixture at twice its size, so lengths double: the width of 40 becomes 80 and bone b1's
// x of 10 becomes 20.
TEST(SkeletonDataTest, ScaleAppliesToLengthsAndVertices) {
  const auto data = loadFixture("skins.json", 2.0f);
  EXPECT_FLOAT_EQ(data->width(), 80);
  EXPECT_FLOAT_EQ(data->bones()[1].x, 20);
  Skeleton skeleton(data);
  const RegionAttachment* body = regionOf(skeleton.findSlot("body"));
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->width, 40);
  EXPECT_FLOAT_EQ(body->x, 2);
  // Weighted mesh vertex 0: bone b1 at (20, 0) + bind (4, 6).
  std::vector<float> out;
  // The result is the number of vertices, while `out` holds an x, y pair for each, so 3 means six
  // floats. Vertex 0 comes to (20 + 4, 0 + 6) = (24, 6), twice the (12, 3) expected at scale 1. No
  // updateWorldTransform call comes first, so this must hold for a newly constructed skeleton.
  ASSERT_EQ(
      computeWorldVertices(skeleton, *skeleton.findSlot("w"), *skeleton.findSlot("w")->attachment(), out), 3);
  EXPECT_FLOAT_EQ(out[0], 24);
  EXPECT_FLOAT_EQ(out[1], 6);
}

TEST(SkeletonDataTest, SkinsSwitchAttachmentsOfTheOldSkin) {
  const auto data = loadFixture("skins.json");
  Skeleton skeleton(data);
  Slot* hat = skeleton.findSlot("hat");
  EXPECT_EQ(hat->attachment(), nullptr);  // "hat" exists only in named skins
  ASSERT_NE(regionOf(skeleton.findSlot("body")), nullptr);

  skeleton.setSkinByName("red");  // the first skin of that name
  ASSERT_NE(regionOf(hat), nullptr);
  EXPECT_EQ(regionOf(hat)->region->name, "r1");
  // "red" has nothing of its own for this slot, so the lookup has to fall back to the default
  // skin.
  EXPECT_EQ(regionOf(skeleton.findSlot("body"))->region->name, "r1");  // from "default"

  skeleton.setSkinByName("blue");
  // The hat still held red's attachment, which is why the switch replaces r1 with r2.
  EXPECT_EQ(regionOf(hat)->region->name, "r2");

  // An attachment that did not come from the old skin is kept.
  const Attachment* linked = skeleton.getAttachment(2, data->findAttachmentName("linked"));
  ASSERT_NE(linked, nullptr);
  skeleton.findSlot("w")->setAttachment(linked, data->findAttachmentName("linked"));
  skeleton.setSkinByName("red");
  EXPECT_EQ(skeleton.findSlot("w")->attachment(), linked);
  // The same switch did replace the hat, so the kept attachment above is not just the result of a
  // call that changed nothing.
  EXPECT_EQ(regionOf(hat)->region->name, "r1");

  // The setup pose looks attachments up through the current skin.
  skeleton.setSlotsToSetupPose();
  // Without the current skin the hat would end up empty here, as it was before a skin was set.
  EXPECT_EQ(regionOf(hat)->region->name, "r1");
  EXPECT_THROW(skeleton.setSkinByName("green"), SkeletonError);
}

TEST(SkeletonDataTest, MeshesWeightedUnweightedAndLinked) {
  const auto data = loadFixture("skins.json");
  Skeleton skeleton(data);
  skeleton.updateWorldTransform();
  const Slot& w = *skeleton.findSlot("w");
  std::vector<float> out;
  ASSERT_EQ(computeWorldVertices(skeleton, w, *w.attachment(), out), 3);
  const float expected[6] = {12, 3, 5, 7, 0, 10};  // hand-computed from b1 (10, 0) and b2 (0, 10, 90°)
  // A tolerance is needed because the sine and cosine of 90° are not exact in floating point.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], expected[i], 1e-5) << i;

  const auto* plain =
      static_cast<const MeshAttachment*>(skeleton.getAttachment(2, data->findAttachmentName("plainmesh")));
  const auto* linked =
      static_cast<const MeshAttachment*>(skeleton.getAttachment(2, data->findAttachmentName("linked")));
  // Checking after the casts is enough, since a static_cast of a null pointer stays null.
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(linked, nullptr);
  EXPECT_FALSE(plain->weighted());
  EXPECT_EQ(linked->vertices, plain->vertices);
  EXPECT_EQ(linked->triangles, plain->triangles);
  // Compares addresses: the linked mesh must refer to this very mesh object, not to an equal copy.
  EXPECT_EQ(linked->deformSource, plain);
  // uv (1, 0) of region r2 (10, 0, 10 x 10) → page (20, 0); of m1 (0, 10, 20 x 20) → (20, 10).
  EXPECT_FLOAT_EQ(linked->uvs[2], 20);
  // Both regions put this corner at x 20, so only y, 0 against 10, shows that each mesh uses its
  // own region.
  EXPECT_FLOAT_EQ(linked->uvs[3], 0);
  EXPECT_FLOAT_EQ(plain->uvs[2], 20);
  EXPECT_FLOAT_EQ(plain->uvs[3], 10);
}

// Bad input gives an error naming the file and the element, never a crash.
TEST(SkeletonDataTest, ErrorsNameFileAndElement) {
  const auto atlas = Atlas::load(dataPath("plain.atlas.txt"));
  struct Case {
    const char* json;
    const char* message;
  };
  // Messages are matched as substrings, so only entries that spell out "bad.json" check the file
  // name. In the mesh entry, three vertices would need 6 plain coordinates; the 9 numbers given
  // are therefore read as weighted, and the first, 1e12, is taken as a bone count and must be
  // refused.
  const Case cases[] = {
      {R"({"bones": [ {"name": "a"}, )", "bad.json: malformed JSON"},
      {R"({"bones": [ {"name": "a"}, {"name": "b", "parent": "zz"} ]})",
       "bad.json: bone 'b': names an unknown parent 'zz'"},
      {R"({"bones": [ {"name": "a", "x": "1"} ]})", "bad.json: bone 'a': 'x' is not a number"},
      {R"({"bones": [ {"name": "a", "inherit": "sideways"} ]})", "unknown inheritance mode 'sideways'"},
      {R"({"bones": [ {"name": "a"} ], "slots": [ {"name": "s", "bone": "q"} ]})",
       "bad.json: slot 's': unknown bone 'q'"},
      {R"({"bones": [ {"name": "a"} ], "slots": [ {"name": "s", "bone": "a"} ],
          "skins": [ {"name": "default", "attachments": {"s": {"x": {"path": "nope"}}}} ]})",
       "bad.json: skin 'default', slot 's', attachment 'x': region 'nope' is missing from the atlas"},
      {R"({"bones": [ {"name": "a"} ], "slots": [ {"name": "s", "bone": "a"} ],
          "skins": [ {"name": "default", "attachments": {"s": {"r1": {"type": "sprite"}}}} ]})",
       "attachment 'r1': unknown attachment type 'sprite'"},
      {R"({"bones": [ {"name": "a"} ], "animations": {"run": {"bones": {"zz": {"rotate": []}}}}})",
       "bad.json: animation 'run', bone 'zz': unknown bone 'zz'"},
      {R"({"bones": [ {"name": "a"} ], "animations": {"run": {"bones": {"a": {"rotate": [ {"curve": [1, 2]} ]}}}}})",
       "timeline 'rotate': a curve needs 4 numbers per value"},
      {R"({"bones": [ {"name": "a"} ], "animations": {"run": {"events": [ {"name": "boom"} ]}}})",
       "animation 'run', events: unknown event 'boom'"},
      {R"({"bones": [ {"name": "a"} ], "slots": [ {"name": "s", "bone": "a"} ],
          "skins": [ {"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "m1",
            "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [1e12, 0, 0, 0, 1, 0, 0, 0, 1]}}}} ]})",
       "attachment 'm': a weighted vertex's bone count is out of range"},
      {R"([1, 2])", "bad.json: the document is not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      // The text is parsed directly; "bad.json" only supplies the name expected in the messages.
      SkeletonData::parse(c.json, "bad.json", atlas);
      // Reached only when parsing succeeds; it ends the whole test, whereas a wrong message below
      // lets the remaining cases run.
      FAIL() << "no error";
    } catch (const SkeletonError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A file that cannot be opened must raise the same exception type as bad content.
  EXPECT_THROW(SkeletonData::load(dataPath("no_such.json"), atlas), SkeletonError);
}

}  // namespace
}  // namespace fluzz::skeleton
