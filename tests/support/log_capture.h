/*
 * Installs a static function as Qt's message handler on construction and puts the previous handler
 * back on destruction. Qt passes that function no pointer of the caller's, so a static pointer
 * leads it to the live object. The pointer holds one object, so captures must not overlap.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace fluzz::test {

// Collects every Qt log line as "category|message" while alive.
class LogCapture {
 public:
  LogCapture() {
    current() = this;
    _previous = qInstallMessageHandler(&LogCapture::handler);
  }
  ~LogCapture() {
    qInstallMessageHandler(_previous);
    current() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const QStringList& lines() const { return _lines; }
  bool contains(const QString& category, const QString& text) const {
    for (const auto& l : _lines) {
      // The separator is part of the prefix, so the category must match whole: "Error" does not
      // find "ErrorRecord|...".
      if (l.startsWith(category + QLatin1Char('|')) && l.contains(text)) return true;
    }
    return false;
  }
  void clear() { _lines.clear(); }

 private:
  static LogCapture*& current() {
    static LogCapture* c = nullptr;
    return c;
  }
  static void handler(QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
    if (auto* c = current())
      c->_lines << QString::fromUtf8(ctx.category ? ctx.category : "") + QLatin1Char('|') + msg;
  }
  QtMessageHandler _previous = nullptr;
  QStringList _lines;
};

}  // namespace fluzz::test
