#pragma once

#include <QString>

namespace fluzz {

// The text of `key` in the current language (AppSettings.lang): a pet id gives the pet's name,
// a name wins over a text record with the same key, an unknown key gives "".
QString getLangText(const QString& key);

// The same for language code `lang` ("en" or "zhTw"); an empty or unknown code gives the
// Traditional Chinese text.
QString getLangTextByLang(const QString& lang, const QString& key);

}  // namespace fluzz
