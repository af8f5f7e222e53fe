/*
 * Looks a key up as a name and as a text record, then picks the entry for the language.
 */
#include "utils/get_lang_text.h"

#include "model/conststring.h"
#include "service/app_settings.h"
#include "service/conststring_service.h"
#include "service/fluzz_name_service.h"
#include "utils/singleton.h"

namespace fluzz {

QString getLangText(const QString& key) {
  return getLangTextByLang(Singleton::getInstance<AppSettings>().lang(), key);
}

QString getLangTextByLang(const QString& lang, const QString& key) {
  const Conststring record =
      Conststring::getObjectById(key, Singleton::getInstance<ConststringService>().list());
  if (const auto name = Singleton::getInstance<FluzzNameService>().getNameByCollectId(key)) {
    // A name without an entry for this language falls through to the text record, not to the name
    // in another language.
    const auto map = name->toJson();
    if (auto it = map.constFind(lang); it != map.constEnd()) return *it;
  }
  const auto map = record.toMap();
  if (auto it = map.constFind(lang); it != map.constEnd()) return *it;
  return record.zhTw;
}

}  // namespace fluzz
