/*
 * Turns a signed token of game counters into an HTML page of achievement cards, or into an error
 * page. The request handler passes the query's token through verification, and just a payload with
 * status ok goes on to rendering, which relies on the two arrays that verification has
 * established. Rendering joins those arrays with the catalog's definitions, one by counter slot
 * and the other by achievement id. Both outcomes end in the same document shell, which expects its
 * body to be escaped already.
 */
#include "lib/achievement_page.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "lib/crypto.h"

namespace fluzz::server {

using nlohmann::json;

namespace {

// Achievement "type" texts and the counter slot each one reads.
int slotOfType(const std::string& type) {
  // The position here is the index into the token's "unlock_number" array, so entries must not be
  // reordered: "Feed" reads index 1 and "Roll" index 10.
  static const char* const kTypes[] = {"Clean_poo", "Feed",        "Collision", "Ghost",      "Dizzy",
                                       "Recycle",   "Touch",       "Drag",      "Call_fluzz", "WalkDistance",
                                       "Roll",      "FlyDistance", "fluzz_034"};
  for (int i = 0; i < static_cast<int>(std::size(kTypes)); ++i)
    if (type == kTypes[i]) return i;
  // An unknown type gets -1, which render treats as no progress and not reached, even if the
  // achievement is marked.
  return -1;
}

const char* kStyle = R"css(
body{font-family:"Noto Sans","Noto Sans CJK TC",sans-serif;background:#fff8ef;color:#5a4632;margin:0;padding:24px}
h1{color:#ad865f;text-align:center;font-size:28px}
.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(260px,1fr));gap:16px;max-width:1100px;margin:0 auto}
.card{background:#fff;border-radius:18px;padding:16px 18px;box-shadow:0 3px 10px rgba(173,134,95,.18);border:2px solid #f1e2cf}
.card.reached{border-color:#f4c95d;background:#fffbea}
.title{font-weight:bold;font-size:18px;margin-bottom:6px}
.desc{font-size:14px;margin-bottom:10px;color:#7a6552}
.bar{height:12px;border-radius:6px;background:#f1e2cf;overflow:hidden}
.fill{height:100%;background:linear-gradient(90deg,#f6b26b,#f4c95d)}
.progress{font-size:13px;margin-top:6px}
.mark{float:right;font-size:13px;color:#b08400;font-weight:bold}
.error{max-width:520px;margin:80px auto;text-align:center;background:#fff;border-radius:18px;padding:32px;box-shadow:0 3px 10px rgba(173,134,95,.18)}
)css";

// Escapes the title itself but inserts the body as markup, so callers must escape the text they
// place in it.
std::string page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width,initial-scale=1\"><title>" +
         htmlEscape(title) + "</title><style>" + kStyle + "</style></head><body>" + body + "</body></html>";
}

// Whole units; counters come from a token the client signed, but a conversion out of range
// would still be undefined, so the value is clamped first.
std::string formatNumber(double value) {
  std::ostringstream out;
  // Floors rather than rounds, so 49.9 of 50 shows as 49 and does not look finished. The integer
  // type also keeps large values out of exponent notation.
  out << static_cast<long long>(std::floor(std::clamp(value, -1e15, 1e15)));
  return out.str();
}

}  // namespace

std::string htmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Works through the input one character at a time, so the ampersands it writes are not escaped
  // again. Both quote kinds are replaced, which lets the result stand inside a quoted attribute
  // too.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

AchievementToken verifyAchievementToken(const std::string& token, const std::string& key) {
  AchievementToken result;
  if (key.empty()) {
    result.status = AchievementToken::Status::notConfigured;
    return result;
  }
  // An empty token keeps the struct's default status, missing, which handle answers with 400
  // instead of 401.
  if (token.empty()) return result;
  result.status = AchievementToken::Status::malformed;
  if (token.size() > 16384) return result;
  size_t first = token.find('.');
  // Exactly two dots are required. When the first is absent the second search is skipped, because
  // npos + 1 would wrap to 0 and search from the start.
  size_t second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return result;
  auto header = crypto::base64UrlDecode(std::string_view(token).substr(0, first));
  auto signature = crypto::base64UrlDecode(std::string_view(token).substr(second + 1));
  if (!header || !signature) return result;
  json h = json::parse(*header, nullptr, false);
  if (!h.is_object() || h.value("alg", json()) != "HS256") return result;
  // The signature covers the encoded text before the second dot, not the decoded bytes: for
  // "aa.bb.cc" it is computed over "aa.bb".
  std::string expected = crypto::hmacSha256(key, std::string_view(token).substr(0, second));
  if (!crypto::constantTimeEquals(expected, *signature)) {
    result.status = AchievementToken::Status::badSignature;
    return result;
  }
  auto payload = crypto::base64UrlDecode(std::string_view(token).substr(first + 1, second - first - 1));
  if (!payload) return result;
  json p = json::parse(*payload, nullptr, false);
  // Both arrays must be present because render indexes these keys without checking. A correctly
  // signed payload that lacks one stays malformed.
  if (!p.is_object() || !p.value("unlock_number", json()).is_array() || !p.value("Get", json()).is_array())
    return result;
  result.status = AchievementToken::Status::ok;
  result.payload = std::move(p);
  return result;
}

void AchievementPage::handle(const httplib::Request& req, httplib::Response& res) const {
  bool chinese = req.get_param_value("lang") == "tw";
  auto token = verifyAchievementToken(req.get_param_value("jwt"), _key);
  res.set_header("Cache-Control", "no-store");
  res.set_header("Referrer-Policy", "no-referrer");  // the address carries the token
  if (token.status == AchievementToken::Status::ok) {
    res.set_content(render(token.payload, chinese), "text/html; charset=utf-8");
    return;
  }
  std::string message;
  switch (token.status) {
    case AchievementToken::Status::notConfigured:
      res.status = 503;
      message = chinese ? "成就頁面尚未設定，請稍後再試。" : "The achievements page is not set up yet.";
      break;
    case AchievementToken::Status::missing:
      res.status = 400;
      message = chinese ? "連結缺少成就資料，請從遊戲中重新開啟。"
                        : "This link has no achievement data. Please open the page from the game again.";
      break;
    // Malformed and badSignature share one answer, so the page does not tell which check failed.
    default:
      res.status = 401;
      message = chinese
                    ? "無法確認這份成就資料，請從遊戲中重新開啟。"
                    : "These achievements could not be verified. Please open the page from the game again.";
  }
  std::string title = chinese ? "成就" : "Achievements";
  res.set_content(page(title, "<div class=\"error\" id=\"error\"><h1>" + htmlEscape(title) + "</h1><p>" +
                                  htmlEscape(message) + "</p></div>"),
                  "text/html; charset=utf-8");
}

std::string AchievementPage::render(const json& payload, bool chinese) const {
  const json& counters = payload["unlock_number"];
  const json& marks = payload["Get"];
  // Treats the text as a key into the catalog; an unknown key or an empty translation shows the
  // text itself.
  auto localise = [&](const std::string& text) {
    auto it = _catalog.texts.find(text);
    if (it == _catalog.texts.end()) return text;
    const std::string& chosen = chinese ? it->second.zhTw : it->second.en;
    return chosen.empty() ? text : chosen;
  };
  std::string reachedLabel = chinese ? "已達成" : "Reached";
  std::ostringstream body;
  body << "<h1>" << htmlEscape(chinese ? "我的成就" : "My achievements") << "</h1><div class=\"grid\">";
  for (const json& def : _catalog.achievements) {
    // The loader checks no more than that the achievements form an array, so elements and their
    // fields are tested here and wrong types fall back to 0 or an empty text.
    if (!def.is_object()) continue;
    int64_t id = def.value("id", json()).is_number_integer() ? def["id"].get<int64_t>() : 0;
    double threshold =
        def.value("unlock_number", json()).is_number() ? def["unlock_number"].get<double>() : 0;
    std::string type = def.value("type", json()).is_string() ? def["type"].get<std::string>() : "";
    std::string title = def.value("title", json()).is_string() ? def["title"].get<std::string>() : "";
    std::string desc = def.value("desc", json()).is_string() ? def["desc"].get<std::string>() : "";
    int slot = slotOfType(type);
    double progress = 0;
    if (slot >= 0 && slot < static_cast<int>(counters.size()) && counters[slot].is_number())
      progress = counters[slot].get<double>();
    // Ids count from 1 and the array from 0, so id 3 reads marks[2]. The fallback id 0 fails the
    // range check, as does an id past the end.
    bool marked = id >= 1 && id <= static_cast<int64_t>(marks.size()) && marks[id - 1].is_number() &&
                  marks[id - 1].get<double>() == 1;
    // A mark of 1 counts even while the counter is below the threshold. Without a positive
    // threshold counting cannot reach the achievement; otherwise a definition lacking one would be
    // reached at zero progress.
    bool reached = slot >= 0 && (marked || (threshold > 0 && progress >= threshold));
    // Progress is capped for display: 80 of 50 shows "50 / 50" and a full bar. 37 of 50 gives 74%,
    // and flooring keeps 199 of 200 at 99%. The threshold test also prevents a division by zero.
    double shown = threshold > 0 ? std::min(progress, threshold) : progress;
    int percent =
        threshold > 0 ? static_cast<int>(std::clamp(std::floor(100.0 * shown / threshold), 0.0, 100.0)) : 0;
    body << "<div class=\"card" << (reached ? " reached" : "") << "\" data-id=\"" << id << "\">";
    if (reached) body << "<span class=\"mark\">★ " << htmlEscape(reachedLabel) << "</span>";
    body << "<div class=\"title\">" << htmlEscape(localise(title)) << "</div>"
         << "<div class=\"desc\">" << htmlEscape(localise(desc)) << "</div>"
         << "<div class=\"bar\"><div class=\"fill\" style=\"width:" << percent << "%\"></div></div>"
         << "<div class=\"progress\">" << formatNumber(shown) << " / " << formatNumber(threshold) << "</div>"
         << "</div>";
  }
  body << "</div>";
  return page(chinese ? "成就" : "Achievements", body.str());
}

}  // namespace fluzz::server
