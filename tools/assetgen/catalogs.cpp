/*
 * Builds the static documents of the desktop pet: the JSON catalogs, the settings, the update feed
 * and its release page. Each document function returns a fresh value made from constants or from
 * the lists behind actionSets() and designs(), and writeCatalogs puts the results on disk. The
 * functions share no changing state, so their order does not matter. What ties them together is
 * the set of constants in catalogs.h: the folders and versions announced in the settings also form
 * the output paths.
 */
#include "catalogs.h"

#include "catalog_data.h"

namespace assetgen {

namespace {

// Loop flags go out as the strings "true" and "false", not as JSON booleans, so a reader has to
// compare text.
std::string flag(bool loop) {
  return loop ? "true" : "false";
}

// Writes two sibling keys: for key "body" and a looping idle_basic, j gets "body": "idle_basic"
// and "body_loop": "true". An empty animation name is still written, so the keys are the same for
// every action set.
void putPair(Json& j, const std::string& key, const PartAnim& a) {
  j[key] = a.name;
  j[key + "_loop"] = flag(a.loop);
}

}  // namespace

// Keeps the order of actionSets(). Each object has action_name plus nine pairs, 19 keys in all. A
// new PartAnim member in ActionSet does not reach the file until it gets its own putPair line
// here.
Json fluzzActionDoc() {
  Json doc = Json::array();
  for (const ActionSet& s : actionSets()) {
    Json j;
    j["action_name"] = s.name;
    putPair(j, "body", s.body);
    putPair(j, "face", s.face);
    putPair(j, "mood", s.mood);
    putPair(j, "effectTop", s.effectTop);
    putPair(j, "effectBot", s.effectBot);
    putPair(j, "talk", s.talk);
    putPair(j, "appear", s.appear);
    putPair(j, "food", s.food);
    putPair(j, "poo", s.poo);
    doc.push_back(j);
  }
  return doc;
}

// Flattens each design into skeleton names and animation names. Body and face get a fixed
// animation, optional parts get one only if they are present, and the shared parts are the same in
// each design.
Json fluzzInfoDoc() {
  Json doc = Json::array();
  // An absent part must not name an animation either: an empty hat gives "hat": "" and "hat_Anim":
  // "", while a non-empty one gives "animation".
  auto anim = [](const std::string& part) { return part.empty() ? std::string() : std::string("animation"); };
  for (const Design& d : designs()) {
    Json j;
    j["id"] = d.id;
    j["name"] = d.nameEn;
    j["collider_Adjust"] = "0";
    j["body"] = d.body;
    // Body and face are not tested for being empty, so a design without them would still name an
    // animation. The text equals kHungryBody but is typed out here, so a rename has to be made in
    // both places.
    j["body_Anim"] = "idle_basic";
    // Derived from the held item and written as a number: 1 if the design has a propR, otherwise
    // 0.
    j["handIndex"] = d.propR.empty() ? 0 : 1;
    j["face"] = d.face;
    j["face_Anim"] = "basic";
    j["face_decoration"] = d.mask;
    j["face_decoration_Anim"] = anim(d.mask);
    j["hat"] = d.hat;
    j["hat_Anim"] = anim(d.hat);
    j["clothes"] = d.clothes;
    j["clothes_Anim"] = anim(d.clothes);
    j["back"] = d.back;
    // Copied without looking at d.back, so the key is present even for a design with no back part.
    j["back_hierarchy"] = d.backHierarchy;
    j["back_Anim"] = anim(d.back);
    j["right_hand_item"] = d.propR;
    j["right_hand_item_Anim"] = anim(d.propR);
    j["fluzz_acc_top"] = d.accTop;
    j["fluzz_acc_top_Anim"] = anim(d.accTop);
    j["fluzz_acc_body"] = d.accBody;
    j["fluzz_acc_body_Anim"] = anim(d.accBody);
    j["fluzz_acc_bot"] = d.accBot;
    j["fluzz_acc_bot_Anim"] = anim(d.accBot);
    j["mood"] = kMood;
    j["mood_Anim"] = "";
    j["efx_bot"] = kEfxBot;
    j["efx_bot_Anim"] = "";
    j["efx_top"] = kEfxTop;
    j["efx_top_Anim"] = "";
    j["efx_appears"] = kEfxAppear;
    j["efx_appears_Anim"] = "";
    j["talk"] = kTalk;
    // Talk is the one shared part given a named animation, hide_all; the others get an empty name.
    j["talk_Anim"] = kHideAll;
    j["food"] = kFood;
    j["food_Anim"] = "";
    j["poo"] = kPoo;
    j["poo_Anim"] = "";
    doc.push_back(j);
  }
  return doc;
}

// Lists the same designs in the same order as fluzzInfoDoc. Rows match by id, which is called
// collectID here and id there. The English name appears in both documents, so after a rename both
// have to be written again.
Json fluzzNameDoc() {
  Json doc = Json::array();
  for (const Design& d : designs()) {
    Json j;
    j["collectID"] = d.id;
    j["en"] = d.nameEn;
    j["zh_tw"] = d.nameZh;
    doc.push_back(j);
  }
  return doc;
}

// unlockFluzz is one comma-separated string, not a JSON array. The ids are composed from numbers
// and not looked up in designs(), so renumbering designs means changing the ranges below by hand.
Json fluzzUpgradeSetDoc() {
  // Three sets already offered and one still to come; the last few designs are in no set yet.
  auto ids = [](int from, int to) {
    std::string out;
    // Both ends are included: ids(1, 12) gives twelve ids, fluzz_001 to fluzz_012. If from is
    // greater than to, the result is an empty string.
    for (int i = from; i <= to; ++i) {
      char id[16];
      // The prefix, three digits and the terminator take 10 of the 16 bytes; snprintf would cut a
      // longer id short, not write past the buffer.
      std::snprintf(id, sizeof id, "fluzz_%03d", i);
      // The comma goes before each id except the first, so a list has none at either end. That is
      // why the autumn set adds its own comma between its two ranges.
      if (!out.empty()) out += ",";
      out += id;
    }
    return out;
  };
  Json doc = Json::array();
  // Holds doc by reference and appends to it directly, so the order of the calls is the order of
  // the rows.
  auto set = [&](const std::string& code, const std::string& start, const std::string& end,
                 const std::string& list) {
    Json j;
    j["productCode"] = code;
    j["startTime"] = start;
    j["endTime"] = end;
    j["unlockFluzz"] = list;
    doc.push_back(j);
  };
  set("fluzz_set_spring", "2024/03/01:00:00:00", "2099/12/31:23:59:59", ids(1, 12));
  set("fluzz_set_summer", "2024/06/01:00:00:00", "2099/12/31:23:59:59", ids(13, 24));
  set("fluzz_set_autumn", "2024/09/01:00:00:00", "2099/12/31:23:59:59", ids(25, 30) + "," + ids(34, 36));
  set("fluzz_set_winter", "2099/01/01:00:00:00", "2099/12/31:23:59:59", ids(31, 33));
  return doc;
}

Json gameParameterDoc() {
  Json j;
  // Seconds of idling between decisions, and the weights of the next state.
  j["idleTimeMin"] = 4;
  j["idleTimeMax"] = 10;
  // The six weights add up to 100 (3 + 2 + 55 + 28 + 8 + 4), so each can be read as a percentage.
  // Changing one without balancing it elsewhere alters the share of all the others.
  j["hungryProbability"] = 3;
  j["pooProbability"] = 2;
  j["idleProbability"] = 55;
  j["walkProbability"] = 28;
  j["runProbability"] = 8;
  j["wildProbability"] = 4;
  // Movement: radius and speed are divided by 20 by the movement states (world units).
  j["walkSpeed"] = 10;
  j["runSpeed"] = 25;
  j["wildSpeed"] = 40;
  // Divided by 20, this radius is 15 world units and the walking speed of 10 is 0.5. The wild
  // state is the fastest, but its radius lies between those of walking and running.
  j["walkRadius"] = 300;
  j["runRadius"] = 500;
  j["wildRadius"] = 400;
  j["stayActionNumberMax"] = 2;
  j["stayActionDuration"] = 15;
  j["displayCharacterMaxNumber"] = 20;
  j["countGameTimeInterval"] = 10;
  j["maxGachaCount"] = 3;
  // The single object is wrapped in an array, which gives this file the same outer shape as the
  // other tables.
  return Json::array({j});
}

// Ids are positions counted from 1: id 1 stands for 30 minutes and id 6 for 180. A duration
// inserted in the middle shifts the ids after it.
Json gameTimeDoc() {
  Json doc = Json::array();
  const int minutes[] = {30, 45, 60, 90, 120, 180};
  // The bound is typed by hand and has to match the number of durations: a larger one reads past
  // the array, a smaller one drops the last entries.
  for (int i = 0; i < 6; ++i) {
    Json j;
    j["id"] = i + 1;
    j["GameTime"] = minutes[i];
    doc.push_back(j);
  }
  return doc;
}

// Rows may share a type and differ in threshold: Call_fluzz has marks at 1 and 30. The last row
// uses a design id, fluzz_034, as its type. Titles and texts hold both languages in one string,
// unlike those of conststringDoc.
Json gameAchievementDoc() {
  struct Def {
    const char* type;
    int threshold;
    const char* title;
    const char* desc;
    const char* method;
  };
  // Ids run from 1 without gaps; every threshold is above 0, so each has a mark.
  const Def defs[] = {
      {"Call_fluzz", 1, "初次見面 First Hello", "召喚第一隻 Fluzz。Summon your first Fluzz.",
       "從圖鑑點選已擁有的 Fluzz。Tap an owned Fluzz in the book."},
      {"Call_fluzz", 30, "熱鬧桌面 Busy Desktop", "召喚 Fluzz 30 次。Summon Fluzz 30 times.",
       "從圖鑑點選已擁有的 Fluzz。Tap an owned Fluzz in the book."},
      {"Feed", 10, "小廚師 Little Chef", "餵食 10 次。Feed your Fluzz 10 times.",
       "點擊肚子餓的 Fluzz。Click a hungry Fluzz."},
      {"Feed", 50, "美食家 Gourmet Host", "餵食 50 次。Feed your Fluzz 50 times.",
       "點擊肚子餓的 Fluzz。Click a hungry Fluzz."},
      {"Clean_poo", 5, "清潔小幫手 Tidy Helper", "清理 5 次便便。Clean up 5 droppings.",
       "點擊等待清理的便便。Click droppings that wait to be cleaned."},
      {"Clean_poo", 30, "閃亮桌面 Sparkling Desk", "清理 30 次便便。Clean up 30 droppings.",
       "點擊等待清理的便便。Click droppings that wait to be cleaned."},
      {"Touch", 10, "摸摸頭 Gentle Hand", "撫摸 Fluzz 10 次。Pet a Fluzz 10 times.",
       "把游標停在 Fluzz 上兩秒。Rest the pointer on a Fluzz for two seconds."},
      {"Touch", 100, "最佳朋友 Best Friend", "撫摸 Fluzz 100 次。Pet a Fluzz 100 times.",
       "把游標停在 Fluzz 上兩秒。Rest the pointer on a Fluzz for two seconds."},
      {"Drag", 20, "抱抱 Up We Go", "抓起 Fluzz 20 次。Pick up a Fluzz 20 times.",
       "按住 Fluzz 並移動。Press a Fluzz and move the pointer."},
      {"Collision", 10, "碰碰車 Bumper Pals", "讓 Fluzz 相撞 10 次。Let Fluzz bump 10 times.",
       "把 Fluzz 丟向另一隻。Throw a Fluzz at another."},
      {"Dizzy", 5, "轉圈圈 Round and Round", "讓 Fluzz 頭暈 5 次。Make a Fluzz dizzy 5 times.",
       "拖著 Fluzz 撞向另一隻。Bump a dragged Fluzz into another."},
      {"Ghost", 1, "靈魂出竅 Out of Body", "看見 Fluzz 的靈魂飄出來。See a Fluzz's soul drift out.",
       "讓 Fluzz 頭暈，運氣好就會看到。Make a Fluzz dizzy and be lucky."},
      {"Roll", 10, "翻滾吧 Roly-Poly", "讓 Fluzz 翻滾 10 次。Make a Fluzz roll 10 times.",
       "快速向上甩出 Fluzz。Fling a Fluzz upwards quickly."},
      {"Recycle", 10, "晚安 Good Night", "收回 Fluzz 10 次。Send Fluzz home 10 times.",
       "使用圖鑑的收回按鈕。Use the recycle buttons in the book."},
      {"WalkDistance", 10, "散步達人 Stroller", "Fluzz 走了 10 公尺。Fluzz walked 10 metres.",
       "讓 Fluzz 在桌面上自由散步。Let your Fluzz wander the desktop."},
      {"FlyDistance", 5, "飛行員 Flyer", "Fluzz 飛了 5 公尺。Fluzz flew 5 metres.",
       "把 Fluzz 丟出去。Throw a Fluzz."},
      {"fluzz_034", 1, "閃亮之星 Shining Star", "召喚星星。Summon Star.",
       "抽到星星後從圖鑑召喚。Unlock Star and summon it from the book."},
  };
  Json doc = Json::array();
  int id = 1;
  for (const Def& d : defs) {
    Json j;
    j["type"] = d.type;
    // Numbered by position, from 1 to 17 for the present rows. Appending keeps the existing ids;
    // inserting or reordering gives existing achievements different ones.
    j["id"] = id++;
    j["title"] = d.title;
    j["desc"] = d.desc;
    j["method"] = d.method;
    j["unlock_number"] = d.threshold;
    doc.push_back(j);
  }
  return doc;
}

// Interface texts by id, with English and Traditional Chinese as separate fields. Some ids have a
// twin ending in _mac, such as TutorialHint02, with the same wording at present, so a change of
// text usually concerns both rows.
Json conststringDoc() {
  struct Text {
    const char* id;
    const char* en;
    const char* zh;
  };
  const Text texts[] = {
      // Loading and start-up.
      {"NormalAnnouncementTitle", "Announcement", "公告"},
      {"NormalAnnouncement", "", ""},
      {"ServerMaintainAnnouncement", "The servers are being tuned up. Please come back a little later!",
       "伺服器維護中，請稍後再回來喔！"},
      {"ClientVersionObsoleteAnnouncement", "A new version of Fluzz is ready. Please update to keep playing.",
       "Fluzz 有新版本囉，請更新後繼續遊玩。"},
      // Sign-in.
      {"AccountPlaceholder", "E-mail address", "電子郵件"},
      {"ProductKeyPlaceholder", "App key", "App 金鑰"},
      {"ForgetKeyTitle", "Forgot your key?", "忘記金鑰？"},
      {"ForgetKeyHint", "We will send a new key by SMS to the phone of your account.",
       "我們會以簡訊將新的金鑰傳送到帳號綁定的手機。"},
      {"UserPhonePlaceholder", "Mobile number", "手機號碼"},
      {"SendButtonTexthodler", "Send", "傳送"},
      {"SMSSentHint", "Your new key is on its way by SMS.", "新的金鑰已透過簡訊寄出。"},
      {"SendKeyAgainHint", "Send again", "重新傳送"},
      {"LoginAccountIncorrect", "We could not find that account.", "找不到這個帳號。"},
      {"LoginPasswordIncorrect", "That key does not match the account.", "金鑰與帳號不符。"},
      {"LoginInputIncorrect", "Please check the e-mail address and key.", "請確認電子郵件與金鑰。"},
      {"AccountDeactivatedHint", "This account has been deactivated.", "此帳號已停用。"},
      {"RequestsOverloadHint", "Too many tries. Please wait a moment and try again.",
       "嘗試次數過多，請稍候再試。"},
      {"SetPhoneNumberHint", "This account has no phone number yet.", "此帳號尚未設定手機號碼。"},
      {"AccountErrorHint", "We could not find that account.", "找不到這個帳號。"},
      {"AppKeyNotExistHint", "No key has been issued for this account yet.", "此帳號尚未發行金鑰。"},
      {"PhoneInconsistentHint", "The phone number does not match the account.", "手機號碼與帳號不符。"},
      {"SMSSentFailHint", "The SMS could not be sent. Please try again later.", "簡訊傳送失敗，請稍後再試。"},
      {"RepeatedlyLoggedInHint", "Your account was signed in somewhere else.", "您的帳號已在其他地方登入。"},
      {"AccountServerErrorCommonHint", "Something went wrong on the server. Please try again later.",
       "伺服器發生問題，請稍後再試。"},
      // Settings page.
      {"ScreenSetTitle_mac", "Screen", "螢幕設定"},
      {"AdjustMonitorDisplayHint", "Move the pets to the other screen? Pets on the desktop will go home.",
       "要把寵物移到另一個螢幕嗎？桌面上的寵物會先回家。"},
      {"AppTopmostSetting_Mac", "Keep above other windows", "保持在其他視窗上方"},
      {"AutoLaunchSetting", "Start with the computer", "開機時自動啟動"},
      {"QuitApplicationConfirmHint", "Leave Fluzz for now? Your pets will be waiting.",
       "要先離開 Fluzz 嗎？寵物們會等你回來。"},
      // Achievements.
      {"NewAchievementCongratulations", "New achievement unlocked!", "獲得新成就！"},
      {"AchievementCopyURL", "Copy link", "複製連結"},
      {"DirectAchievementPage", "Open page", "前往頁面"},
      // Tutorial.
      {"TutorialHint01", "Welcome! Let's meet your Fluzz.", "歡迎！一起來認識你的 Fluzz 吧。"},
      {"TutorialHint02", "Click the book to open it.", "點一下書本把它打開。"},
      {"TutorialHint02_mac", "Click the book to open it.", "點一下書本把它打開。"},
      {"TutorialHint03", "Click a Fluzz in the book to bring it to your desktop.",
       "點選書中的 Fluzz，把牠帶到桌面上。"},
      {"TutorialHint03_mac", "Click a Fluzz in the book to bring it to your desktop.",
       "點選書中的 Fluzz，把牠帶到桌面上。"},
      {"TutorialHint04", "One more! Click it again to call a friend.", "再一隻！再點一次召喚一個朋友。"},
      {"TutorialHint05", "Drag one Fluzz onto the other to merge them.",
       "把一隻 Fluzz 拖到另一隻身上來合體。"},
      {"TutorialHint06", "Press, hold and drag it onto its friend!", "按住牠，拖到朋友身上！"},
      {"TutorialHint07", "A new Fluzz! Click the camera to welcome it.", "新的 Fluzz！點一下相機歡迎牠。"},
      {"TutorialHint08", "Click the bin to send every Fluzz home.", "點垃圾桶讓所有 Fluzz 回家。"},
      {"TutorialHint09", "The instructions are here whenever you need them.", "需要的時候，說明就在這裡。"},
      {"TutorialHint10", "Close the instructions when you are done.", "看完後關閉說明。"},
      {"TutorialHint11", "You're all set. Have fun with your Fluzz!", "準備好了！和你的 Fluzz 玩得開心！"},
      {"TutorialHint12", "Your new friend is in the book now.", "你的新朋友已經在書裡囉。"},
      {"TutorialHint12_mac", "Your new friend is in the book now.", "你的新朋友已經在書裡囉。"},
      {"TutorialHint13", "Here you can change volume, language and screen.",
       "這裡可以調整音量、語言和螢幕。"},
      {"TutorialHint13_mac", "Here you can change volume, language and screen.",
       "這裡可以調整音量、語言和螢幕。"},
      {"TutorialHint14", "Choose whether Fluzz starts with your computer.",
       "選擇 Fluzz 是否隨電腦一起啟動。"},
  };
  Json doc = Json::array();
  // Rows are copied as they stand, with no check for repeated ids, so uniqueness has to be kept in
  // the table itself.
  for (const Text& t : texts) {
    Json j;
    j["id"] = t.id;
    j["en"] = t.en;
    j["zh_tw"] = t.zh;
    doc.push_back(j);
  }
  return doc;
}

// base must not end in a slash, because one is added here. With kPublicUrl, TablePath becomes
// {PUBLIC_URL}/tables/, and appending TableVer gives {PUBLIC_URL}/tables/1.0.0, the folder that
// writeCatalogs fills.
Json settingsDoc(const std::string& base) {
  Json s;
  s["accountServerUrl"] = base;
  s["gameServerUrl"] = base;
  s["ClientVersion"] = kClientVersion;
  // Path and version together name the folder where runGenerator stores spine.zip, so both have to
  // come from the same constants as there.
  s["AddressablePath"] = base + "/" + kArchiveFolder;
  s["AddressableVer"] = kArchiveVersion;
  s["TablePath"] = base + "/" + kTableFolder;
  s["TableVer"] = kTableVersion;
  s["MailPath"] = "";
  s["ArchieveUrl"] = base + "/achievements";
  s["DownloadUrl"] = base + "/download";
  s["Status"] = 1;
  s["UpdateUrl"] = base + "/" + kAppcastFile;
  Json doc;
  // The settings are the only element of an array under Public, so a reader reaches them through
  // Public[0].
  doc["Public"] = Json::array({s});
  return doc;
}

// An RSS feed with Sparkle elements. Its version is the constant that also fills ClientVersion in
// the settings, so the two agree. The link index.html resolves beside the feed, to the page made
// by releasePageHtml, so both files must stay in one folder.
std::string appcastXml() {
  // Addresses are relative to the feed, so the tree needs no editing wherever it is served.
  const std::string v = kClientVersion;
  // v is a std::string so that + can join literals to it; two bare character pointers cannot be
  // added. The version goes in unescaped and must therefore contain no & or <.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
         "  <channel>\n"
         "    <title>Fluzz</title>\n"
         "    <link>index.html</link>\n"
         "    <description>Fluzz desktop pets</description>\n"
         "    <language>en</language>\n"
         "    <item>\n"
         "      <title>Version " +
         v +
         "</title>\n"
         "      <description>Your pets, on your desktop.</description>\n"
         "      <pubDate>Mon, 14 Dec 2026 00:00:00 +0000</pubDate>\n"
         "      <link>index.html</link>\n"
         "      <sparkle:version>" +
         v +
         "</sparkle:version>\n"
         "      <sparkle:shortVersionString>" +
         v +
         "</sparkle:shortVersionString>\n"
         "    </item>\n"
         "  </channel>\n"
         "</rss>\n";
}

// The && of the shell command is written as &amp;&amp; because the text is HTML.
std::string releasePageHtml() {
  const std::string v = kClientVersion;
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Fluzz " + v +
         "</title></head>\n<body style=\"font-family: sans-serif; max-width: 40em; margin: 3em auto\">\n"
         "<h1>Fluzz " +
         v + "</h1>\n<p>The newest release of Fluzz is " + v +
         ". Install it the way you installed Fluzz: from your package manager, or by building the "
         "project again with <code>scripts/bootstrap.sh &amp;&amp; scripts/run-demo.sh</code>.</p>\n"
         "<p>Your pets and your collection stay as they are.</p>\n</body></html>\n";
}

// out.content must not be empty, or the paths would start at the file system root; runGenerator
// tests this before the call.
void writeCatalogs(const OutputRoots& out) {
  // kTableFolder brings its own slash, so the version follows directly, as in tables/1.0.0. A new
  // kTableVersion moves the tables to a new folder and changes TableVer with it; nothing here
  // removes the old folder.
  const QString tables = out.content + "/" + kTableFolder + kTableVersion;
  // The settings have no version in their path, since they are what tells a reader which versions
  // to fetch.
  writeJson(out.content + "/" + kSettingsFile, settingsDoc(kPublicUrl), true);
  writeJson(tables + "/conststring.json", conststringDoc(), true);
  writeJson(tables + "/Fluzz_Name.json", fluzzNameDoc(), true);
  writeJson(tables + "/Fluzz_Info.json", fluzzInfoDoc(), true);
  writeJson(tables + "/Fluzz_Action.json", fluzzActionDoc(), true);
  writeJson(tables + "/Fluzz_UpgradeSet.json", fluzzUpgradeSetDoc(), true);
  writeJson(tables + "/Game_Parameter.json", gameParameterDoc(), true);
  writeJson(tables + "/Game_Time.json", gameTimeDoc(), true);
  writeJson(tables + "/Game_Achievement.json", gameAchievementDoc(), true);
  writeText(out.content + "/" + kAppcastFile, appcastXml());
  writeText(out.content + "/" + kReleasePageFile, releasePageHtml());
}

}  // namespace assetgen
