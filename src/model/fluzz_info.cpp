/*
 * Turns one JSON element into a pet design record. The text fields all go through the same lenient
 * rule, where an absent or null key leaves an empty text and any other non-string throws;
 * handIndex is the one number and is converted on its own path. A failure leaves by exception, so
 * the caller never receives a half-filled record.
 */
#include "model/fluzz_info.h"

#include "model/json_rules.h"

namespace fluzz {

FluzzInfo FluzzInfo::fromJson(const nlohmann::json& e) {
  using namespace json_rules;
  requireObject(e, "FluzzInfo element");
  FluzzInfo r;
  r.id = stringOrEmpty(e, "id");
  r.name = stringOrEmpty(e, "name");
  r.colliderAdjust = stringOrEmpty(e, "collider_Adjust");
  r.body = stringOrEmpty(e, "body");
  r.bodyAnim = stringOrEmpty(e, "body_Anim");
  // Null has to be ruled out before the conversion, because textForm would turn it into the text
  // "null" and fail; absent and null both keep the default 0.0.
  if (auto it = e.find("handIndex"); it != e.end() && !it->is_null()) {
    bool ok = false;
    // Going through text accepts the number in either spelling: 1.5 and "1.5" both give 1.5, while
    // "" and true leave ok false and throw.
    r.handIndex = textForm(*it).toDouble(&ok);
    if (!ok) throw FormatError("\"handIndex\" is not a number");
  }
  r.face = stringOrEmpty(e, "face");
  r.faceAnim = stringOrEmpty(e, "face_Anim");
  r.faceDecoration = stringOrEmpty(e, "face_decoration");
  r.faceDecorationAnim = stringOrEmpty(e, "face_decoration_Anim");
  r.hat = stringOrEmpty(e, "hat");
  r.hatAnim = stringOrEmpty(e, "hat_Anim");
  r.clothes = stringOrEmpty(e, "clothes");
  r.clothesAnim = stringOrEmpty(e, "clothes_Anim");
  r.back = stringOrEmpty(e, "back");
  r.backHierarchy = stringOrEmpty(e, "back_hierarchy");
  r.backAnim = stringOrEmpty(e, "back_Anim");
  r.rightHandItem = stringOrEmpty(e, "right_hand_item");
  r.rightHandItemAnim = stringOrEmpty(e, "right_hand_item_Anim");
  r.fluzzAccTop = stringOrEmpty(e, "fluzz_acc_top");
  r.fluzzAccTopAnim = stringOrEmpty(e, "fluzz_acc_top_Anim");
  r.fluzzAccBody = stringOrEmpty(e, "fluzz_acc_body");
  r.fluzzAccBodyAnim = stringOrEmpty(e, "fluzz_acc_body_Anim");
  r.fluzzAccBot = stringOrEmpty(e, "fluzz_acc_bot");
  r.fluzzAccBotAnim = stringOrEmpty(e, "fluzz_acc_bot_Anim");
  r.mood = stringOrEmpty(e, "mood");
  r.moodAnim = stringOrEmpty(e, "mood_Anim");
  r.efxBot = stringOrEmpty(e, "efx_bot");
  r.efxBotAnim = stringOrEmpty(e, "efx_bot_Anim");
  r.efxTop = stringOrEmpty(e, "efx_top");
  r.efxTopAnim = stringOrEmpty(e, "efx_top_Anim");
  r.efxAppears = stringOrEmpty(e, "efx_appears");
  r.efxAppearsAnim = stringOrEmpty(e, "efx_appears_Anim");
  r.talk = stringOrEmpty(e, "talk");
  r.talkAnim = stringOrEmpty(e, "talk_Anim");
  r.food = stringOrEmpty(e, "food");
  r.foodAnim = stringOrEmpty(e, "food_Anim");
  r.poo = stringOrEmpty(e, "poo");
  r.pooAnim = stringOrEmpty(e, "poo_Anim");
  return r;
}

}  // namespace fluzz
