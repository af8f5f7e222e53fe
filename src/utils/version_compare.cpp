/*
 * Orders versions by number, not by text, so "1.10" comes after "1.9". compareVersions() first
 * runs component() over both texts to validate them, then again to compare pair by pair until one
 * differs.
 */
#include "utils/version_compare.h"

#include <QStringList>
#include <stdexcept>

namespace fluzz {

namespace {
qulonglong component(const QStringList& parts, qsizetype i, const QString& whole) {
  if (i >= parts.size()) return 0;
  const QString& text = parts[i];
  bool ok = !text.isEmpty();
  // toULongLong() alone would accept a sign or surrounding spaces, so only the digits 0 to 9 pass
  // here.
  for (QChar c : text) ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
  // A number too large for 64 bits clears `ok` and is reported like a non-number.
  const qulonglong value = ok ? text.toULongLong(&ok) : 0;
  if (!ok) {
    throw std::invalid_argument((QStringLiteral("version component \"") + text + QStringLiteral("\" of \"") +
                                 whole + QStringLiteral("\" is not a number"))
                                    .toStdString());
  }
  return value;
}
}  // namespace

int compareVersions(const QString& a, const QString& b) {
  const QStringList pa = a.split(QLatin1Char('.'));
  const QStringList pb = b.split(QLatin1Char('.'));
  // Both texts are checked whole, so a bad component is found wherever the first difference is.
  for (qsizetype i = 0; i < pa.size(); ++i) component(pa, i, a);
  for (qsizetype i = 0; i < pb.size(); ++i) component(pb, i, b);
  for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const qulonglong x = component(pa, i, a), y = component(pb, i, b);
    if (x < y) return -1;
    if (x > y) return 1;
  }
  return 0;
}

}  // namespace fluzz
