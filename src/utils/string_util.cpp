/*
 * Splits at underscores and picks the casing by a piece's position.
 */
#include "utils/string_util.h"

#include <QStringList>

namespace fluzz {

QString snakeCaseToCamelCase(const QString& text) {
  const QStringList pieces = text.split(QLatin1Char('_'));
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    const QString& piece = pieces[i];
    if (piece.isEmpty()) continue;
    // A leading underscore makes piece 0 empty, so "_idle" becomes "Idle", not "idle".
    if (i == 0) {
      out += piece.toLower();
    } else {
      out += piece.left(1).toUpper() + piece.mid(1).toLower();
    }
  }
  return out;
}

}  // namespace fluzz
