// Part composition and part file paths.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "support/await_task.h"

#include "model/fluzz_part.h"
#include "model/json_rules.h"

namespace fluzz {
namespace {

// Checks how a FluzzInfo is turned into ordered part lists and how a part's name and type become
// file paths. The composition tests start from this fully named record, change a few fields and
// compare the on-screen list of getDefaultParts with the preview list of
// getDefaultCollectionParts. backHierarchy is left unset here, so a test that wants the back part
// in the list has to set it. The path tests use literal names and need no record.
FluzzInfo fullInfo() {
  FluzzInfo i;
  i.id = "fluzz_001";
  i.efxBot = "fluzz_efx_bot";
  i.fluzzAccBot = "fluzz_acc_bot_002";
  i.back = "fluzz_back_003";
  i.body = "fluzz_body_001";
  i.face = "fluzz_face_001";
  i.clothes = "fluzz_clothes_004";
  i.hat = "fluzz_hat_005";
  i.faceDecoration = "fluzz_mask_021";
  i.rightHandItem = "fluzz_prop_006";
  i.mood = "fluzz_mood";
  i.fluzzAccBody = "fluzz_acc_body_007";
  i.fluzzAccTop = "fluzz_acc_top_008";
  i.efxTop = "fluzz_efx_top";
  i.efxAppears = "efx_fluzz_appears_01";
  i.talk = "char_talk";
  i.poo = "fluzz_poo";
  i.food = "fluzz_food";
  return i;
}

// Reduces a list to its types in order, so the layer tests compare sequence alone. Names and
// parent bones are compared in a test of their own.
std::vector<FluzzPartType> types(const std::vector<FluzzPart>& parts) {
  std::vector<FluzzPartType> t;
  for (const auto& p : parts) t.push_back(p.type);
  return t;
}

using T = FluzzPartType;

TEST(FluzzPartComposition, BackLayerPlacesTheBackPart) {
  struct Case {
    const char* hierarchy;
    std::vector<T> screen;
    std::vector<T> collection;
  };
  // Everything after the face and back layers is the same in each case. The preview tail drops
  // mood, efxTop, efxAppear, poo and food, and the preview head also lacks efxBot.
  const std::vector<T> tail = {T::clothes,     T::hat,    T::mask,      T::propR,    T::mood, T::fluzzAccBody,
                               T::fluzzAccTop, T::efxTop, T::efxAppear, T::charTalk, T::poo,  T::food};
  const std::vector<T> ctail = {T::clothes,      T::hat,         T::mask,    T::propR,
                                T::fluzzAccBody, T::fluzzAccTop, T::charTalk};
  auto cat = [](std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The back part goes before the body for "0" and after the face for "1". For an empty string or
  // "2" it is left out of both lists, even though the record names one.
  const Case cases[] = {
      {"", cat({T::efxBot, T::fluzzAccBot, T::body, T::face}, tail),
       cat({T::fluzzAccBot, T::body, T::face}, ctail)},
      {"0", cat({T::efxBot, T::fluzzAccBot, T::back, T::body, T::face}, tail),
       cat({T::fluzzAccBot, T::back, T::body, T::face}, ctail)},
      {"1", cat({T::efxBot, T::fluzzAccBot, T::body, T::face, T::back}, tail),
       cat({T::fluzzAccBot, T::body, T::face, T::back}, ctail)},
      {"2", cat({T::efxBot, T::fluzzAccBot, T::body, T::face}, tail),
       cat({T::fluzzAccBot, T::body, T::face}, ctail)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hierarchy);
    FluzzInfo info = fullInfo();
    info.backHierarchy = c.hierarchy;
    EXPECT_EQ(types(FluzzPart::getDefaultParts(info)), c.screen);
    EXPECT_EQ(types(FluzzPart::getDefaultCollectionParts(info)), c.collection);
  }
}

TEST(FluzzPartComposition, ParentBonesAndNames) {
  FluzzInfo info = fullInfo();
  info.backHierarchy = "1";
  const auto parts = FluzzPart::getDefaultParts(info);
  // The third value is the parent bone. Body has none, and mood and fluzzAccBody share body_mood.
  // Order matters too, because the vectors are compared element by element.
  const std::vector<FluzzPart> expected = {{T::efxBot, "fluzz_efx_bot", "root"},
                                           {T::fluzzAccBot, "fluzz_acc_bot_002", "root"},
                                           {T::body, "fluzz_body_001", ""},
                                           {T::face, "fluzz_face_001", "body_face_root"},
                                           {T::back, "fluzz_back_003", "back"},
                                           {T::clothes, "fluzz_clothes_004", "clothes"},
                                           {T::hat, "fluzz_hat_005", "hat"},
                                           {T::mask, "fluzz_mask_021", "mask"},
                                           {T::propR, "fluzz_prop_006", "prop_r"},
                                           {T::mood, "fluzz_mood", "body_mood"},
                                           {T::fluzzAccBody, "fluzz_acc_body_007", "body_mood"},
                                           {T::fluzzAccTop, "fluzz_acc_top_008", "root"},
                                           {T::efxTop, "fluzz_efx_top", "root"},
                                           {T::efxAppear, "efx_fluzz_appears_01", "root"},
                                           {T::charTalk, "char_talk", "talk"},
                                           {T::poo, "fluzz_poo", "root"},
                                           {T::food, "fluzz_food", "root"}};
  EXPECT_EQ(parts, expected);
}

TEST(FluzzPartComposition, BlankNamesAndExcludedBottomAccessories) {
  FluzzInfo info = fullInfo();
  // Names made only of spaces count as blank, just like the empty string, and their parts are
  // skipped.
  info.hat = " ";
  info.clothes = "   ";
  info.mood = "";
  // These two bottom accessories are left out on screen but kept in the preview, so fluzzAccBot is
  // expected zero times in one list and exactly once in the other.
  for (const char* acc : {"fluzz_acc_bot_041", "fluzz_acc_bot_049"}) {
    SCOPED_TRACE(acc);
    info.fluzzAccBot = acc;
    const auto screen = types(FluzzPart::getDefaultParts(info));
    const auto preview = types(FluzzPart::getDefaultCollectionParts(info));
    for (T gone : {T::hat, T::clothes, T::mood, T::fluzzAccBot}) {
      EXPECT_EQ(std::count(screen.begin(), screen.end(), gone), 0);
    }
    EXPECT_EQ(std::count(preview.begin(), preview.end(), T::fluzzAccBot), 1);
    EXPECT_EQ(std::count(preview.begin(), preview.end(), T::hat), 0);
  }
}

TEST(FluzzPartComposition, NonIntegerBackLayerFailsBothLists) {
  FluzzInfo info = fullInfo();
  // The whole text must be an integer: "1.0" fails although it equals 1. An empty string is no
  // error, as the layer test shows.
  for (const char* bad : {"x", "1.0", "one"}) {
    SCOPED_TRACE(bad);
    info.backHierarchy = bad;
    EXPECT_THROW(FluzzPart::getDefaultParts(info), FormatError);
    EXPECT_THROW(FluzzPart::getDefaultCollectionParts(info), FormatError);
  }
}

TEST(FluzzPartPaths, FoldersAndFileNames) {
  // Indexed by the numeric value of the part type, so the order must match the enum. A new part
  // type needs an entry here, or the loop reads past the end of the array.
  const QString folders[] = {"Character", "Face",   "Clothes", "Dialog", "Effect", "Effect",
                             "Effect",    "Effect", "hat",     "Effect", "Back",   "AccTop",
                             "AccBody",   "AccBot", "Effect",  "Props",  "Mask"};
  for (int i = 0; i < kFluzzPartTypeCount; ++i) {
    EXPECT_EQ(enumToDocumentsName(static_cast<T>(i)), folders[i]) << i;
  }
  // An appear effect sits in the shared folder fluzz_efx_appear under its own file name, while the
  // other paths checked here repeat the part name as folder and file.
  EXPECT_EQ(partJsonPath("/d", "efx_fluzz_appears_01", T::efxAppear),
            QStringLiteral("/d/spine/Effect/fluzz_efx_appear/efx_fluzz_appears_01.json"));
  EXPECT_EQ(partAtlasPath("/d", "fluzz_hat_005", T::hat),
            QStringLiteral("/d/spine/hat/fluzz_hat_005/fluzz_hat_005.atlas.txt"));
  EXPECT_EQ(partJsonPath("/d", "fluzz_food", T::food),
            QStringLiteral("/d/spine/Effect/fluzz_food/fluzz_food.json"));
}

TEST(FluzzPartPaths, DocumentsDirFollowsTheOverride) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Has to be set before the path calls below, which are expected to resolve against this folder.
  // awaitTask waits for each asynchronous result.
  qputenv("FLUZZ_APP_DIR", dir.path().toUtf8());
  EXPECT_EQ(test::awaitTask(getJsonPathWithDocuments("char_talk", T::charTalk)),
            dir.path() + QStringLiteral("/spine/Dialog/char_talk/char_talk.json"));
  EXPECT_EQ(test::awaitTask(getAtlasPathWithDocuments("fluzz_body_001", T::body)),
            dir.path() + QStringLiteral("/spine/Character/fluzz_body_001/fluzz_body_001.atlas.txt"));
  // The temporary folder is deleted when dir goes out of scope, so the override must not stay
  // behind for later tests.
  qunsetenv("FLUZZ_APP_DIR");
}

}  // namespace
}  // namespace fluzz
