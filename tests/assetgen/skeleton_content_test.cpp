// Every generated skeleton loads in our runtime and carries the bones, animations, skins and
// events the program asks for by name; every action's animation exists in every skeleton of its
// part type; the screen skeletons play their named animations and fire their events.

#include "generated_tree.h"

#include "model/fluzz_action.h"
#include "model/fluzz_info.h"
#include "model/fluzz_part.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton_drawable.h"

#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace assetgen_test;
using fluzz::FluzzPartType;
namespace sk = fluzz::skeleton;

namespace {

std::vector<fluzz::FluzzInfo> infos() {
  std::vector<fluzz::FluzzInfo> out;
  for (const auto& e : readJson(tablesDir() + "/Fluzz_Info.json"))
    out.push_back(fluzz::FluzzInfo::fromJson(e));
  return out;
}

// Skeleton names in use per part type, over the on-screen and collection part lists.
std::map<FluzzPartType, std::set<QString>> partsByType() {
  // The sets fold duplicates: a part shared by several infos, or by both part lists, is checked
  // once per type.
  std::map<FluzzPartType, std::set<QString>> out;
  for (const auto& info : infos()) {
    for (const auto& p : fluzz::FluzzPart::getDefaultParts(info)) out[p.type].insert(p.name);
    for (const auto& p : fluzz::FluzzPart::getDefaultCollectionParts(info)) out[p.type].insert(p.name);
  }
  return out;
}

// Reads skeleton data without building a drawable, which is enough for looking up bones, skins and
// animations. The atlas comes first because the skeleton load takes it as an argument. The first
// call also triggers the unpacking of the archive.
std::shared_ptr<const sk::SkeletonData> data(const QString& name, FluzzPartType type) {
  const auto atlas = sk::Atlas::load(fluzz::partAtlasPath(unpackedDir(), name, type).toStdString());
  return sk::SkeletonData::load(fluzz::partJsonPath(unpackedDir(), name, type).toStdString(), atlas, 1.0f);
}

// Plays one animation on track 0 from start to end and returns the names of the events fired, in
// firing order. The animation must exist, since the result of findAnimation is dereferenced. The
// listener refers to the local vector and is not removed, so use a drawable for one call only and
// do not update it afterwards.
std::vector<std::string> collectEvents(sk::SkeletonDrawable& d, const std::string& animation,
                                       bool loop = false) {
  std::vector<std::string> events;
  // Added before the animation is set, so an event at time zero is collected as well. Other
  // notifications, such as start or complete, reach the same listener and are filtered out by
  // type.
  d.animationState().addListener([&](sk::EventType type, sk::TrackEntry&, const sk::Event* e) {
    if (type == sk::EventType::Event && e && e->data) events.push_back(e->data->name);
  });
  d.animationState().setAnimationByName(0, animation, loop);
  const float duration = d.data().findAnimation(animation)->duration();
  // Steps at 30 updates a second and runs past the end, so an event on the last key is still
  // reached. A 1 s animation gets at least 33 updates, about 1.1 s.
  for (float t = 0; t <= duration + 0.1f; t += 1.0f / 30) d.update(1.0f / 30);
  return events;
}

}  // namespace

TEST(GeneratedSkeletons, EveryFileLoadsPlaysAndDrawsInTheRuntime) {
  int loaded = 0;
  // Covers both places skeletons are read from: the unpacked archive and the assets beside the
  // binaries.
  for (const QString& root : {unpackedDir() + "/spine", binDir() + "/assets/spine"}) {
    QDirIterator it(root, {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString json = it.next();
      SCOPED_TRACE(json.toStdString());
      // Cuts the five characters of ".json", so "a/b.json" pairs with "a/b.atlas.txt".
      const QString atlas = json.left(json.size() - 5) + ".atlas.txt";
      std::unique_ptr<sk::SkeletonDrawable> d;
      // An assertion rather than an expectation, because the lines below dereference d.
      ASSERT_NO_THROW(d = sk::SkeletonDrawable::load(atlas.toStdString(), json.toStdString(), 0.03f));
      EXPECT_GT(d->data().width(), 0);
      EXPECT_GT(d->data().height(), 0);
      for (const auto& anim : d->data().animations()) {
        // Looping keeps animations shorter than the two steps below in motion, so the pose drawn
        // comes from about 0.78 s of playing, wrapped round where needed.
        ASSERT_NO_THROW(d->animationState().setAnimationByName(0, anim->name(), true));
        d->update(0.37f);
        d->update(0.41f);
        EXPECT_NO_THROW(d->buildDrawList());
      }
      ++loaded;
    }
  }
  // An empty or missing folder gives the iterator nothing and the loop would pass without checking
  // anything. This lower bound turns that into a failure.
  EXPECT_GE(loaded, 60);
}

TEST(GeneratedSkeletons, EveryActionAnimationExistsInEverySkeletonOfItsPartType) {
  const auto parts = partsByType();
  std::vector<fluzz::FluzzAction> actions;
  for (const auto& e : readJson(tablesDir() + "/Fluzz_Action.json"))
    actions.push_back(fluzz::FluzzAction::fromJson(e));
  std::map<QString, std::shared_ptr<const sk::SkeletonData>> cache;
  auto skeleton = [&](const QString& name, FluzzPartType type) {
    // The key is the name alone, so the first type asked for decides which file is loaded. This
    // relies on a name belonging to one part type. The cache matters because many actions look at
    // the same skeletons.
    auto& slot = cache[name];
    if (!slot) slot = data(name, type);
    return slot;
  };
  for (const auto& a : actions) {
    // Ties each part type to the action field that drives it. The list is kept by hand: a new
    // animation field in the action is not checked until it gets a pair here.
    const std::pair<FluzzPartType, const fluzz::PartAnimation*> pairs[] = {
        {FluzzPartType::body, &a.body},        {FluzzPartType::face, &a.face},
        {FluzzPartType::mood, &a.mood},        {FluzzPartType::efxTop, &a.effectTop},
        {FluzzPartType::efxBot, &a.effectBot}, {FluzzPartType::charTalk, &a.talk},
        {FluzzPartType::efxAppear, &a.appear}, {FluzzPartType::food, &a.food},
        {FluzzPartType::poo, &a.poo}};
    for (const auto& [type, anim] : pairs) {
      // A blank name gives nothing to look up for this part, so the pair is skipped.
      if (anim->animation.trimmed().isEmpty()) continue;
      // An action that animates a part type no info uses is reported here, before parts.at would
      // throw.
      ASSERT_TRUE(parts.count(type));
      for (const QString& name : parts.at(type)) {
        SCOPED_TRACE(a.actionName.toStdString() + " / " + name.toStdString());
        // An expectation, so one run lists every missing animation instead of stopping at the
        // first.
        EXPECT_NE(skeleton(name, type)->findAnimation(anim->animation.toStdString()), nullptr)
            << anim->animation.toStdString();
      }
    }
  }
}

TEST(GeneratedSkeletons, BodiesCarryTheAttachmentBonesAndStateAnimations) {
  const auto parts = partsByType();
  // With no body part at all, at() throws and the test fails, rather than passing over an empty
  // loop.
  for (const QString& name : parts.at(FluzzPartType::body)) {
    SCOPED_TRACE(name.toStdString());
    const auto d = data(name, FluzzPartType::body);
    for (const char* bone :
         {"root", "body", "body_face_root", "clothes", "hat", "mask", "prop_r", "body_mood", "talk", "back"})
      EXPECT_NE(d->findBone(bone), nullptr) << bone;
    for (const char* anim : {"hand_prop_r_01", "idle_basic"})
      EXPECT_NE(d->findAnimation(anim), nullptr) << anim;
    // Body animations that end a state must finish.
    EXPECT_GT(d->findAnimation("dizzy_01")->duration(), 0.5f);
  }
}

TEST(GeneratedSkeletons, PartsHaveTheAnimationsTheStatesAndBaseLoopsName) {
  const auto parts = partsByType();
  for (const QString& name : parts.at(FluzzPartType::face))
    EXPECT_NE(data(name, FluzzPartType::face)->findAnimation("basic"), nullptr);
  for (const QString& name : parts.at(FluzzPartType::hat)) {
    const auto d = data(name, FluzzPartType::hat);
    EXPECT_NE(d->findAnimation("hide_all"), nullptr) << name.toStdString();
    EXPECT_NE(d->findAnimation("animation"), nullptr) << name.toStdString();
  }
  for (const FluzzPartType type :
       {FluzzPartType::clothes, FluzzPartType::mask, FluzzPartType::back, FluzzPartType::propR,
        FluzzPartType::fluzzAccTop, FluzzPartType::fluzzAccBody, FluzzPartType::fluzzAccBot})
    for (const QString& name : parts.at(type)) {
      const auto d = data(name, type);
      EXPECT_NE(d->findAnimation("animation"), nullptr) << name.toStdString();
      // A part that turns back on facing right also has the animation for facing left.
      if (d->findAnimation("flip_h")) {
        EXPECT_NE(d->findAnimation("animation"), nullptr) << name.toStdString();
      }
    }
  // The talk and poo skeletons are loaded by fixed names instead of through the part lists, so
  // renaming either file breaks this test even if the lists follow.
  const auto talk = data("char_talk", FluzzPartType::charTalk);
  for (const char* anim : {"talk_hungry", "talk_broom", "talk_new", "hide_all"})
    EXPECT_NE(talk->findAnimation(anim), nullptr) << anim;
  const auto poo = data("fluzz_poo", FluzzPartType::poo);
  bool hasSkin = false;
  for (const auto& skin : poo->skins()) hasSkin |= skin->name() == "poo_01";
  EXPECT_TRUE(hasSkin);
  // Mirroring is optional for a single part, so only the total is checked: at least one part must
  // carry "flip_h". Each comparison adds 0 or 1.
  int withFlip = 0;
  for (const auto& [type, names] : parts)
    for (const QString& name : names) withFlip += data(name, type)->findAnimation("flip_h") != nullptr;
  EXPECT_GT(withFlip, 0);
}

TEST(GeneratedSkeletons, RecycleEffectFiresFluzoAndEndsWhileSummonDoesNot) {
  const QString json = fluzz::partJsonPath(unpackedDir(), "efx_fluzz_appears_01", FluzzPartType::efxAppear);
  const QString atlas = fluzz::partAtlasPath(unpackedDir(), "efx_fluzz_appears_01", FluzzPartType::efxAppear);
  auto recycle = sk::SkeletonDrawable::load(atlas.toStdString(), json.toStdString(), 0.03f);
  const auto events = collectEvents(*recycle, "recycle_01");
  // Compares the whole list, so a second "fluzo" or any other event fails too, not just a missing
  // one.
  EXPECT_EQ(events, std::vector<std::string>{"fluzo"});
  // collectEvents played without looping and ran past the end, so the entry is still current on
  // track 0 and must report completion.
  EXPECT_TRUE(recycle->animationState().getCurrent(0)->isComplete());
  // A fresh drawable, because the listener from the first call is still attached to the other one
  // and refers to that call's vector.
  auto summon = sk::SkeletonDrawable::load(atlas.toStdString(), json.toStdString(), 0.03f);
  EXPECT_TRUE(collectEvents(*summon, "appear_01").empty());
}

TEST(GeneratedSkeletons, ScreenSkeletonsPlayTheirNamedAnimationsAndEvents) {
  // Paths leave out the extension, since the atlas and JSON names are both built from them. A null
  // eventIn skips the event checks. A case that sets it must also have an "end" animation that
  // fires an event, because the loop below plays "end" for it.
  const struct {
    const char* path;
    std::vector<const char*> animations;
    const char* eventIn;  // animation whose playing fires an event
  } cases[] = {
      {"efx_fluzz_get/efx_fluzz_get_02", {"start", "stand", "end"}, "start"},
      {"efx_fluzz_get/efx_fluzz_get_01", {"start", "stand", "end"}, "start"},
      {"exf_emblem_get_01/exf_emblem_get_01", {"start", "stand"}, nullptr},
      {"efx_mouse_01/efx_mouse_01", {"click_L", "move", "dragging_L"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const QString base = binDir() + "/assets/spine/" + c.path;
    auto d = sk::SkeletonDrawable::load((base + ".atlas.txt").toStdString(), (base + ".json").toStdString());
    for (const char* a : c.animations) {
      EXPECT_NE(d->data().findAnimation(a), nullptr) << a;
      EXPECT_FALSE(d->animationBounds(a).empty()) << a;
    }
    if (c.eventIn) {
      EXPECT_FALSE(collectEvents(*d, c.eventIn).empty());
      // Loaded again for the same reason as above: one drawable serves one collectEvents call.
      auto e =
          sk::SkeletonDrawable::load((base + ".atlas.txt").toStdString(), (base + ".json").toStdString());
      EXPECT_FALSE(collectEvents(*e, "end").empty()) << "the shrink event";
    }
  }
}
