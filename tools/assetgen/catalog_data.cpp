/*
 * Holds the fixed catalogue of the asset generator: which animation clips make up each action,
 * which parts make up each pet design, and the names of the parts themselves. Actions are written
 * as compact rows and turned into ActionSet values; designs are put together from part names, with
 * the hierarchy of a back piece looked up in the back style table. The public functions build
 * their list on the first call and return a reference to that same constant list from then on.
 * Parts are tied to designs by name alone and nothing here checks the match, so renaming a part
 * means changing both its list and the designs that use it.
 */
#include "catalog_data.h"

#include <array>

namespace assetgen {

namespace {

// A clip that repeats until something else ends the action. The one-letter helpers keep the action
// table narrow enough to read as columns.
PartAnim L(const std::string& name) {
  return PartAnim{name, true};
}
// A clip that plays once. Where a state ends with one of its clips, that clip has to be made with
// this helper, since a looping one has no end to wait for.
PartAnim O(const std::string& name) {
  return PartAnim{name, false};
}
// Fills a layer for which an action has no clip. It is a namespace-scope object that the action
// table copies, so actionSets() should not be called from a static initialiser in another file,
// which might run before this one is set up.
const PartAnim N{"", false};

// One line of the action table. Values are matched to members by position, and all layers have the
// same type, so reordering the members would silently move clips to other layers.
struct Row {
  std::string name;
  PartAnim body, face, mood, top, bot;
  // These layers are rarely used, so a row may stop after `bot`. A row that needs a later one must
  // fill the gap: "pooing" writes N for top, bot, appear and food to reach `poo`.
  PartAnim appear = N, food = N, poo = N;
};

// ActionSet has one layer more than Row, between `bot` and `appear`, and it gets N for every
// action. The values are positional here too, so a change to the order of ActionSet's members has
// to be repeated in this line.
ActionSet toSet(const Row& r) {
  return ActionSet{r.name, r.body, r.face, r.mood, r.top, r.bot, N, r.appear, r.food, r.poo};
}

// Variants of an action share a name and differ in their number. They get their variety from
// combining few clips: the nine runs use three body clips, with run_1, run_4 and run_7 all on
// "run_01" but with different faces, moods and effects.
std::vector<ActionSet> buildActions() {
  // Looping and single clips can be mixed within a row: the stackDown rows loop the body while
  // face and mood play once. The hurt and surprise faces have separate clips for the two uses, so
  // a looping row takes "face_hurt_loop_01" where a single one takes "face_hurt_01". Keep to that
  // when adding rows.
  std::vector<Row> rows = {
      // Idle: breathing and small fidgets; the state's timer ends them, so they loop.
      {"idle_idle_1", L("idle_01"), L("face_idle_01"), N, N, N},
      {"idle_idle_2", L("idle_02"), L("face_look_01"), N, N, N},
      {"idle_idle_3", L("idle_03"), L("face_happy_01"), L("mood_note"), N, N},
      {"idle_idle_4", L("idle_04"), L("face_idle_01"), N, N, N},
      {"idle_idle_5", L("idle_05"), L("face_sleep_01"), L("mood_zzz"), N, N},
      {"idle_idle_6", L("idle_06"), L("face_excited_01"), L("mood_sparkle"), N, N},
      {"idle_full_1", L("idle_full_01"), L("face_enjoy_01"), L("mood_heart"), N, N},
      {"idle_full_2", L("idle_full_02"), L("face_happy_01"), L("mood_note"), N, N},
      // Walking and running hops.
      {"walk_1", L("walk_01"), L("face_idle_01"), N, N, L("efx_bot_dust")},
      {"walk_2", L("walk_02"), L("face_happy_01"), N, N, L("efx_bot_dust")},
      {"walk_3", L("walk_03"), L("face_look_01"), N, N, N},
      {"walk_4", L("walk_01"), L("face_happy_01"), L("mood_note"), N, L("efx_bot_dust")},
      {"walk_5", L("walk_02"), L("face_idle_01"), N, N, N},
      {"walk_6", L("walk_03"), L("face_excited_01"), L("mood_sparkle"), N, L("efx_bot_dust")},
      {"run_1", L("run_01"), L("face_determined_01"), N, L("efx_top_speed"), L("efx_bot_dust_run")},
      {"run_2", L("run_02"), L("face_excited_01"), N, L("efx_top_speed"), L("efx_bot_dust_run")},
      {"run_3", L("run_03"), L("face_happy_01"), N, N, L("efx_bot_dust_run")},
      {"run_4", L("run_01"), L("face_excited_01"), L("mood_exclaim"), L("efx_top_speed"),
       L("efx_bot_dust_run")},
      {"run_5", L("run_02"), L("face_determined_01"), L("mood_sweat"), N, L("efx_bot_dust_run")},
      {"run_6", L("run_03"), L("face_excited_01"), N, L("efx_top_speed"), N},
      {"run_7", L("run_01"), L("face_happy_01"), L("mood_note"), N, L("efx_bot_dust_run")},
      {"run_8", L("run_02"), L("face_determined_01"), N, L("efx_top_speed"), L("efx_bot_dust_run")},
      {"run_9", L("run_03"), L("face_wild_01"), L("mood_sweat"), L("efx_top_speed"), L("efx_bot_dust_run")},
      // Going wild.
      {"wild_1", L("wild_01"), L("face_wild_01"), L("mood_exclaim"), L("efx_top_speed"),
       L("efx_bot_dust_run")},
      {"wild_2", L("wild_02"), L("face_excited_01"), L("mood_sparkle"), N, L("efx_bot_dust_run")},
      {"wild_3", L("wild_03"), L("face_wild_01"), N, L("efx_top_speed"), N},
      {"wild_4", L("wild_01"), L("face_excited_01"), L("mood_note"), N, L("efx_bot_dust_run")},
      {"wild_5", L("wild_02"), L("face_wild_01"), L("mood_exclaim"), L("efx_top_speed"),
       L("efx_bot_dust_run")},
      // Rolling, in the air, landing.
      {"roll_1", L("roll_01"), L("face_dizzy_01"), N, L("efx_top_speed"), N},
      {"roll_2", L("roll_01"), L("face_excited_01"), N, L("efx_top_speed"), N},
      {"roll_3", L("roll_01"), L("face_hurt_loop_01"), N, N, N},
      {"roll_4", L("roll_01"), L("face_happy_01"), L("mood_note"), N, N},
      {"roll_5", L("roll_01"), L("face_wild_01"), N, L("efx_top_speed"), N},
      {"air", L("air_01"), L("face_excited_01"), O("mood_exclaim"), N, N},
      {"fall", O("fall_01"), O("face_surprise_01"), N, N, O("efx_bot_land")},
      // Hit recoil: the face animation decides the end of the state, so it plays once.
      {"hit_1", O("hit_01"), O("face_surprise_01"), O("mood_exclaim"), O("efx_top_impact"), N},
      {"hit_2", O("hit_02"), O("face_hurt_01"), O("mood_anger"), O("efx_top_impact"), N},
      {"hit_3", O("hit_03"), O("face_surprise_01"), O("mood_question"), N, N},
      {"hit_4", O("hit_01"), O("face_hurt_01"), O("mood_sweat"), O("efx_top_impact"), N},
      {"hit_5", O("hit_02"), O("face_surprise_01"), O("mood_exclaim"), N, N},
      {"hit_6", O("hit_03"), O("face_hurt_01"), O("mood_anger"), O("efx_top_impact"), N},
      {"hit_7", O("hit_01"), O("face_surprise_01"), O("mood_question"), O("efx_top_impact"), N},
      // Being petted.
      {"pet_1", L("pet_01"), L("face_enjoy_01"), L("mood_heart"), L("efx_top_hearts"), N},
      {"pet_2", L("pet_02"), L("face_happy_01"), L("mood_note"), N, N},
      {"pet_3", L("pet_03"), L("face_enjoy_01"), L("mood_heart"), N, N},
      {"pet_4", L("pet_01"), L("face_happy_01"), L("mood_sparkle"), L("efx_top_hearts"), N},
      {"pet_5", L("pet_02"), L("face_enjoy_01"), L("mood_heart"), L("efx_top_hearts"), N},
      // Lying prone on another pet, and lying under one.
      {"prone_1", L("prone_01"), L("face_sleep_01"), L("mood_zzz"), N, N},
      {"prone_2", L("prone_02"), L("face_enjoy_01"), L("mood_heart"), N, N},
      {"prone_3", L("prone_01"), L("face_happy_01"), L("mood_note"), N, N},
      {"prone_4", L("prone_02"), L("face_sleep_01"), L("mood_zzz"), N, N},
      {"stackFog_1", O("stack_fog_01"), O("face_happy_01"), N, O("efx_top_fog"), N},
      {"stackDown_1", L("stack_down_01"), O("face_hurt_01"), O("mood_sweat"), N, N},
      {"stackDown_2", L("stack_down_01"), O("face_surprise_01"), O("mood_exclaim"), N, N},
      {"stackDown_3", L("stack_down_01"), O("face_worried_01"), O("mood_sweat"), N, N},
      // Dangling when caught.
      {"catchUp_1", L("catch_01"), L("face_worried_01"), L("mood_sweat"), N, N},
      {"catchUp_2", L("catch_02"), L("face_excited_01"), L("mood_exclaim"), N, N},
      {"catchUp_3", L("catch_01"), L("face_happy_01"), L("mood_note"), N, N},
      {"catchUp_4", L("catch_02"), L("face_surprise_loop_01"), L("mood_question"), N, N},
      // Food appearing, chewing, enjoying.
      {"foodAppear_1", L("food_appear_01"), L("face_excited_01"), L("mood_heart"), N, N, N,
       O("food_appear_01")},
      {"foodAppear_2", L("food_appear_01"), L("face_excited_01"), L("mood_sparkle"), N, N, N,
       O("food_appear_02")},
      {"foodAppear_3", L("food_appear_01"), L("face_happy_01"), L("mood_heart"), N, N, N,
       O("food_appear_03")},
      {"foodAppear_4", L("food_appear_01"), L("face_excited_01"), L("mood_note"), N, N, N,
       O("food_appear_04")},
      {"chew", L("chew_01"), L("face_chew_01"), N, N, L("efx_bot_crumbs")},
      {"enjoy_1", L("enjoy_01"), L("face_enjoy_01"), L("mood_heart"), N, N},
      {"enjoy_2", L("enjoy_02"), L("face_happy_01"), L("mood_note"), N, N},
      {"enjoy_3", L("enjoy_01"), L("face_enjoy_01"), L("mood_sparkle"), L("efx_top_hearts"), N},
      // Droppings.
      {"pooing", L("pooing_01"), L("face_strain_01"), L("mood_sweat"), N, N, N, N, O("poo_pooing_01")},
      {"waitCleanPoo", L("wait_clean_01"), L("face_worried_01"), L("mood_question"), N, N, N, N,
       L("poo_wait_01")},
      {"pooRemoving", O("poo_removing_01"), O("face_surprise_01"), N, O("efx_top_sparkle"), N, N, N,
       O("poo_removing_01")},
      {"pooRemoveAfter", L("poo_remove_after_01"), L("face_happy_01"), L("mood_sparkle"), N, N, N, N,
       O("poo_remove_after_01")},
      // Dizzy: the body animation ends the state, so it plays once.
      {"dizzy_dizzy", O("dizzy_01"), L("face_dizzy_01"), N, L("efx_top_stars"), N},
      {"dizzy_soul", O("dizzy_soul_01"), L("face_soul_01"), N, O("efx_top_soul"), N},
      {"dizzy_1", O("dizzy_01"), L("face_dizzy_01"), L("mood_swirl"), L("efx_top_stars"), N},
      {"dizzy_2", O("dizzy_02"), L("face_dizzy_01"), N, L("efx_top_stars"), N},
      {"dizzy_3", O("dizzy_01"), L("face_hurt_loop_01"), L("mood_swirl"), N, N},
      {"dizzy_4", O("dizzy_02"), L("face_dizzy_01"), L("mood_sweat"), L("efx_top_stars"), N},
      // Arrival, merging and leaving.
      {"summonAppear", O("summon_01"), L("face_happy_01"), N, O("efx_top_sparkle"), O("efx_bot_glow"),
       O("appear_01")},
      {"merge", O("merge_01"), O("face_excited_01"), O("mood_sparkle"), O("efx_top_sparkle"),
       O("efx_bot_swirl")},
      {"recycle", O("recycle_01"), O("face_happy_01"), N, N, O("efx_bot_glow"), O("recycle_01")},
  };
  std::vector<ActionSet> out;
  // The result keeps the order of the table, one entry per row. Names are not checked for
  // duplicates.
  for (const Row& r : rows) out.push_back(toSet(r));
  return out;
}

// Twelve of the thirteen parameters are strings, so two swapped arguments compile without
// complaint and put a part in the wrong slot. There are no default values, which forces each row
// to state all its slots.
Design design(int index, const std::string& en, const std::string& zh, const std::string& body,
              const std::string& face, const std::string& mask, const std::string& hat,
              const std::string& clothes, const std::string& back, const std::string& prop,
              const std::string& top, const std::string& accBody, const std::string& bot) {
  Design d;
  // "fluzz_" takes 6 characters and the terminator 1, which leaves room for 9 digits. snprintf()
  // would cut off a longer number instead of writing past the end.
  char id[16];
  // The number is padded to three digits, so 7 becomes "fluzz_007" and 36 becomes "fluzz_036".
  std::snprintf(id, sizeof id, "fluzz_%03d", index);
  d.id = id;
  d.nameEn = en;
  d.nameZh = zh;
  d.body = body;
  d.face = face;
  d.mask = mask;
  d.hat = hat;
  d.clothes = clothes;
  d.back = back;
  // The hierarchy comes from the style table, so it is stated once per back piece and not in each
  // design. "fluzz_back_005" gives "1" for designs 10 and 25, while the other back pieces give
  // "0". A design without a back piece, or with a name the table lacks, keeps the default of
  // Design. The scan does not stop at a match, so with a repeated name the last entry would win.
  for (const BackStyle& b : backStyles())
    if (b.name == back) d.backHierarchy = b.hierarchy;
  d.propR = prop;
  d.accTop = top;
  d.accBody = accBody;
  d.accBot = bot;
  return d;
}

// The numbers are written by hand and run from 1 to 36 without gaps, so design n sits at position
// n − 1. Bodies repeat every 12 designs and faces every 8, which alone would make design 25 a copy
// of design 1 in both. The faces therefore skip one at 25: design 1 has body 001 with face 001,
// and design 25 has body 001 with face 002. As a result no pair of body and face occurs twice.
std::vector<Design> buildDesigns() {
  // Marks a slot the design leaves unfilled, which keeps the columns of the calls below aligned
  // with the parameters.
  const std::string no;
  // Body, face, mask, hat, clothes, back, right-hand item, top, body and bottom accessory.
  return {
      design(1, "Mochi", "麻糬", "fluzz_body_001", "fluzz_face_001", no, "fluzz_hat_001", no, no, no, no, no,
             no),
      design(2, "Puffin", "泡芙", "fluzz_body_002", "fluzz_face_002", no, no, "fluzz_clothes_001", no, no, no,
             no, no),
      design(3, "Bean", "小豆", "fluzz_body_003", "fluzz_face_003", no, "fluzz_hat_002", no, no,
             "fluzz_prop_r_001", no, no, no),
      design(4, "Pudding", "布丁", "fluzz_body_004", "fluzz_face_004", "fluzz_mask_021", no,
             "fluzz_clothes_002", no, no, no, "fluzz_acc_body_001", no),
      design(5, "Sprout", "嫩芽", "fluzz_body_005", "fluzz_face_005", no, no, no, "fluzz_back_003", no,
             "fluzz_acc_top_003", no, "fluzz_acc_bot_003"),
      design(6, "Biscuit", "餅乾", "fluzz_body_006", "fluzz_face_006", no, "fluzz_hat_003",
             "fluzz_clothes_003", no, no, no, no, no),
      design(7, "Cloudy", "雲朵", "fluzz_body_007", "fluzz_face_007", no, no, no, "fluzz_back_001", no,
             "fluzz_acc_top_001", no, no),
      design(8, "Peach", "蜜桃", "fluzz_body_008", "fluzz_face_008", "fluzz_mask_097", no, no, no,
             "fluzz_prop_r_002", no, "fluzz_acc_body_002", no),
      design(9, "Tofu", "豆腐", "fluzz_body_009", "fluzz_face_001", no, "fluzz_hat_004", no, no, no, no, no,
             "fluzz_acc_bot_041"),
      design(10, "Berry", "莓莓", "fluzz_body_010", "fluzz_face_002", no, no, "fluzz_clothes_004",
             "fluzz_back_005", no, no, no, no),
      design(11, "Nibble", "啃啃", "fluzz_body_011", "fluzz_face_003", "fluzz_mask_070", "fluzz_hat_005", no,
             no, no, no, no, no),
      design(12, "Marsh", "棉花糖", "fluzz_body_012", "fluzz_face_004", no, no, "fluzz_clothes_005", no,
             "fluzz_prop_r_003", "fluzz_acc_top_002", no, no),
      design(13, "Pebble", "小石", "fluzz_body_001", "fluzz_face_005", "fluzz_mask_089", no, no,
             "fluzz_back_002", no, no, no, "fluzz_acc_bot_012"),
      design(14, "Honey", "蜂蜜", "fluzz_body_002", "fluzz_face_006", no, "fluzz_hat_006", no,
             "fluzz_back_004", no, no, "fluzz_acc_body_003", no),
      design(15, "Minty", "薄荷", "fluzz_body_003", "fluzz_face_007", no, no, "fluzz_clothes_006", no,
             "fluzz_prop_r_004", no, no, "fluzz_acc_bot_049"),
      design(16, "Button", "鈕扣", "fluzz_body_004", "fluzz_face_008", "fluzz_mask_090", "fluzz_hat_007", no,
             no, no, "fluzz_acc_top_004", no, no),
      design(17, "Dumpling", "湯圓", "fluzz_body_005", "fluzz_face_001", no, no, "fluzz_clothes_001", no, no,
             no, "fluzz_acc_body_004", "fluzz_acc_bot_027"),
      design(18, "Taffy", "太妃", "fluzz_body_006", "fluzz_face_002", "fluzz_mask_109", no, no,
             "fluzz_back_001", "fluzz_prop_r_005", no, no, no),
      design(19, "Waffle", "鬆餅", "fluzz_body_007", "fluzz_face_003", no, "fluzz_hat_008",
             "fluzz_clothes_002", no, no, no, no, no),
      design(20, "Pip", "皮皮", "fluzz_body_008", "fluzz_face_004", no, no, no, "fluzz_back_003",
             "fluzz_prop_r_006", "fluzz_acc_top_001", no, no),
      design(21, "Coco", "可可", "fluzz_body_009", "fluzz_face_005", "fluzz_mask_113", "fluzz_hat_001", no,
             no, no, no, no, "fluzz_acc_bot_003"),
      design(22, "Sesame", "芝麻", "fluzz_body_010", "fluzz_face_006", no, no, "fluzz_clothes_003",
             "fluzz_back_002", no, no, "fluzz_acc_body_001", no),
      design(23, "Jelly", "果凍", "fluzz_body_011", "fluzz_face_007", no, "fluzz_hat_002", no, no,
             "fluzz_prop_r_001", "fluzz_acc_top_003", no, no),
      design(24, "Nougat", "牛軋", "fluzz_body_012", "fluzz_face_008", "fluzz_mask_021", no,
             "fluzz_clothes_004", no, no, no, no, "fluzz_acc_bot_041"),
      design(25, "Fig", "無花果", "fluzz_body_001", "fluzz_face_002", no, "fluzz_hat_003", no,
             "fluzz_back_005", no, no, "fluzz_acc_body_002", no),
      design(26, "Kiwi", "奇異果", "fluzz_body_002", "fluzz_face_003", no, no, "fluzz_clothes_005", no,
             "fluzz_prop_r_002", "fluzz_acc_top_002", no, "fluzz_acc_bot_012"),
      design(27, "Latte", "拿鐵", "fluzz_body_003", "fluzz_face_004", "fluzz_mask_097", "fluzz_hat_004", no,
             no, no, no, no, no),
      design(28, "Maple", "楓糖", "fluzz_body_004", "fluzz_face_005", no, no, "fluzz_clothes_006",
             "fluzz_back_004", no, no, no, no),
      design(29, "Nori", "海苔", "fluzz_body_005", "fluzz_face_006", "fluzz_mask_070", no, no, no,
             "fluzz_prop_r_003", no, "fluzz_acc_body_003", "fluzz_acc_bot_049"),
      design(30, "Olive", "橄欖", "fluzz_body_006", "fluzz_face_007", no, "fluzz_hat_005",
             "fluzz_clothes_001", no, no, "fluzz_acc_top_004", no, no),
      design(31, "Poppy", "罌粟", "fluzz_body_007", "fluzz_face_008", no, "fluzz_hat_006", no,
             "fluzz_back_003", "fluzz_prop_r_004", no, no, no),
      design(32, "Quince", "榲桲", "fluzz_body_008", "fluzz_face_001", "fluzz_mask_089", no,
             "fluzz_clothes_002", no, no, no, "fluzz_acc_body_004", "fluzz_acc_bot_027"),
      design(33, "Rusk", "脆餅", "fluzz_body_009", "fluzz_face_002", no, "fluzz_hat_007", no,
             "fluzz_back_001", no, "fluzz_acc_top_001", no, no),
      design(34, "Star", "星星", "fluzz_body_010", "fluzz_face_003", "fluzz_mask_113", "fluzz_hat_008", no,
             no, "fluzz_prop_r_005", "fluzz_acc_top_003", no, no),
      design(35, "Truffle", "松露", "fluzz_body_011", "fluzz_face_004", no, no, "fluzz_clothes_003",
             "fluzz_back_002", "fluzz_prop_r_006", no, "fluzz_acc_body_001", no),
      design(36, "Yuzu", "柚子", "fluzz_body_012", "fluzz_face_005", "fluzz_mask_109", "fluzz_hat_001", no,
             no, no, "fluzz_acc_top_002", no, "fluzz_acc_bot_003"),
  };
}

}  // namespace

// The list is built on the first call, and C++ makes that initialisation happen once even if
// several threads arrive together. It is constant afterwards, so references to its entries stay
// good until the program's statics are destroyed.
const std::vector<ActionSet>& actionSets() {
  static const std::vector<ActionSet> sets = buildActions();
  return sets;
}

// The first call also builds the back style table, because design() reads it. backStyles() must
// therefore never depend on this function, or the two initialisations would wait on each other.
const std::vector<Design>& designs() {
  static const std::vector<Design> list = buildDesigns();
  return list;
}

// The second value is the shape and the third the colour. Shapes run 0 to 5 and then start again,
// so "fluzz_body_001" and "fluzz_body_007" are both shape 0 and differ in colour. A new colour of
// an existing shape needs just another entry with that shape's number.
const std::vector<BodyStyle>& bodyStyles() {
  // Six shapes, each in two colours.
  static const std::vector<BodyStyle> list = {
      {"fluzz_body_001", 0, 0xFFE3B8}, {"fluzz_body_002", 1, 0xBFE8D6}, {"fluzz_body_003", 2, 0xD9CCF5},
      {"fluzz_body_004", 3, 0xFFD1DC}, {"fluzz_body_005", 4, 0xBFDDF7}, {"fluzz_body_006", 5, 0xFFF0A8},
      {"fluzz_body_007", 0, 0xE6F2FF}, {"fluzz_body_008", 1, 0xFFC4A8}, {"fluzz_body_009", 2, 0xF2EBDD},
      {"fluzz_body_010", 3, 0xC9E7B0}, {"fluzz_body_011", 4, 0xF5C6E8}, {"fluzz_body_012", 5, 0xB8EDEA},
  };
  return list;
}

// The designs take their faces from these eight names. Adding one here does not put it on a pet; a
// design has to name it as well.
const std::vector<std::string>& faceNames() {
  static const std::vector<std::string> list = {"fluzz_face_001", "fluzz_face_002", "fluzz_face_003",
                                                "fluzz_face_004", "fluzz_face_005", "fluzz_face_006",
                                                "fluzz_face_007", "fluzz_face_008"};
  return list;
}

// The numbers have gaps, so the names cannot be produced by counting and are listed in full. Each
// of them is worn by at least one design; "fluzz_mask_090" appears on design 16 alone.
const std::vector<std::string>& maskNames() {
  static const std::vector<std::string> list = {"fluzz_mask_021", "fluzz_mask_070", "fluzz_mask_089",
                                                "fluzz_mask_090", "fluzz_mask_097", "fluzz_mask_109",
                                                "fluzz_mask_113"};
  return list;
}

// Numbered without gaps, and each hat is worn by at least one design.
const std::vector<std::string>& hatNames() {
  static const std::vector<std::string> list = {"fluzz_hat_001", "fluzz_hat_002", "fluzz_hat_003",
                                                "fluzz_hat_004", "fluzz_hat_005", "fluzz_hat_006",
                                                "fluzz_hat_007", "fluzz_hat_008"};
  return list;
}

// Six pieces shared among the designs: "fluzz_clothes_001", for example, is worn by designs 2, 17
// and 30.
const std::vector<std::string>& clothesNames() {
  static const std::vector<std::string> list = {"fluzz_clothes_001", "fluzz_clothes_002",
                                                "fluzz_clothes_003", "fluzz_clothes_004",
                                                "fluzz_clothes_005", "fluzz_clothes_006"};
  return list;
}

// Besides being the list of back pieces, this is the table design() searches, so names must be
// unique. The hierarchy is text, not a number, and is copied into the design as it stands.
// Changing it here changes all designs that wear the piece.
const std::vector<BackStyle>& backStyles() {
  static const std::vector<BackStyle> list = {{"fluzz_back_001", "0"},
                                              {"fluzz_back_002", "0"},
                                              {"fluzz_back_003", "0"},
                                              {"fluzz_back_004", "0"},
                                              {"fluzz_back_005", "1"}};
  return list;
}

// These names go into the `propR` slot of a design, which is the argument after the back piece.
const std::vector<std::string>& propNames() {
  static const std::vector<std::string> list = {"fluzz_prop_r_001", "fluzz_prop_r_002", "fluzz_prop_r_003",
                                                "fluzz_prop_r_004", "fluzz_prop_r_005", "fluzz_prop_r_006"};
  return list;
}

// The accessories are split into three lists by slot, and a design can fill several at once:
// design 5 has both a top and a bottom one. A name belongs in the list of the slot it is used in,
// as the designs pass it by position.
const std::vector<std::string>& accTopNames() {
  static const std::vector<std::string> list = {"fluzz_acc_top_001", "fluzz_acc_top_002", "fluzz_acc_top_003",
                                                "fluzz_acc_top_004"};
  return list;
}

// Used by the designs in the slot between the top and the bottom accessory.
const std::vector<std::string>& accBodyNames() {
  static const std::vector<std::string> list = {"fluzz_acc_body_001", "fluzz_acc_body_002",
                                                "fluzz_acc_body_003", "fluzz_acc_body_004"};
  return list;
}

// As with the masks, the numbers are not consecutive, so a new entry needs its exact name here and
// in the design that uses it.
const std::vector<std::string>& accBotNames() {
  static const std::vector<std::string> list = {"fluzz_acc_bot_003", "fluzz_acc_bot_012", "fluzz_acc_bot_027",
                                                "fluzz_acc_bot_041", "fluzz_acc_bot_049"};
  return list;
}

}  // namespace assetgen
