/*
 * Turns an update check's result into one of three dialog bodies and pushes it on the navigator.
 * The strings are chosen first, then a content callback builds the box from its own copies of the
 * strings, the result and the version.
 */
#include "widgets/load/update_dialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QVBoxLayout>

#include "service/app_settings.h"
#include "service/update_checker.h"
#include "utils/singleton.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/form_button.h"
#include "widgets/share/navigator.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {
// Templates whose %1 and %2 are filled in when the box is built. texts() sets them by position, so
// the order here must match both of its lists.
struct Texts {
  QString available, notes, open, newest, failed;
};

// Any language code other than "en" gets the Chinese strings.
Texts texts() {
  if (Singleton::getInstance<AppSettings>().lang() == QLatin1String("en")) {
    return {QStringLiteral("Fluzz %1 is available (you have %2)."), QStringLiteral("What's new:"),
            QStringLiteral("Download page"), QStringLiteral("You have the newest version of Fluzz (%1)."),
            QStringLiteral("Could not check for a new version:\n%1")};
  }
  return {QStringLiteral("Fluzz %1 已推出（目前版本 %2）。"), QStringLiteral("更新內容："),
          QStringLiteral("前往下載頁"), QStringLiteral("目前已是最新版本（%1）。"),
          QStringLiteral("無法檢查新版本：\n%1")};
}

QLabel* label(const QString& text, int pixels, QFont::Weight weight) {
  auto* l = new QLabel(text);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setFont(pixelFont(pixels, weight));
  l->setStyleSheet(QStringLiteral("color: %1;").arg(kDialogTextColor.name(QColor::HexArgb)));
  // Release notes and error texts are shown literally; with the label's default format, text that
  // looks like HTML would be rendered.
  l->setTextFormat(Qt::PlainText);
  return l;
}
}  // namespace

DialogRoute* showUpdateDialog(Navigator& navigator, const UpdateCheckResult& result,
                              const QString& currentVersion) {
  const Texts t = texts();
  DialogWrapperDef def;
  def.showCloseButton = true;
  def.closeButtonTop = 10;
  // Everything is captured by value, since result and currentVersion are references that may be
  // gone by the time the callback runs.
  def.content = [t, result, currentVersion]() -> QWidget* {
    auto* box = new QWidget;
    box->setFixedSize(520, 330);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(30, 40, 30, 30);
    column->setSpacing(12);
    using Status = UpdateCheckResult::Status;
    // An updateAvailable status without a latest release fails this test and ends in the last
    // branch, shown as a failed check.
    if (result.status == Status::updateAvailable && result.latest) {
      // The two-argument arg() fills both markers in one pass, so a "%2" inside the new version's
      // text would not be replaced.
      column->addWidget(
          label(t.available.arg(result.latest->displayVersion, currentVersion), 22, QFont::Bold));
      if (!result.latest->description.isEmpty()) {
        column->addWidget(label(t.notes + QLatin1Char('\n') + result.latest->description, 15, QFont::Normal));
      }
      // Pushes the button to the bottom edge, whether or not there are notes above it.
      column->addStretch(1);
      const QUrl page = result.pageToOpen();
      // Without a usable address the button is left out, and the dialog only informs.
      if (page.isValid() && !page.isEmpty()) {
        auto* open = new FormButton(
            t.open, [page] { QDesktopServices::openUrl(page); }, std::nullopt, 220, 60,
            QStringLiteral("assets/images/btn_generic_oval_ye_01.png"), 20);
        column->addWidget(open, 0, Qt::AlignHCenter);
      }
    } else if (result.status == Status::upToDate) {
      column->addStretch(1);
      column->addWidget(label(t.newest.arg(currentVersion), 22, QFont::Bold));
      column->addStretch(1);
    } else {
      column->addStretch(1);
      column->addWidget(label(t.failed.arg(result.error), 18, QFont::Bold));
      column->addStretch(1);
    }
    return box;
  };
  // The colour is black at alpha 96 of 255, about 38 percent.
  return navigator.pushDialog(new DialogWrapper(std::move(def)), DialogOptions{QColor(0, 0, 0, 0x60), false});
}

}  // namespace fluzz
