/*
 * Builds the tray icon and its menu and passes clicks on to the callbacks in Actions, testing each
 * for emptiness before the call. The flag _petsShown is flipped only by the toggle entry;
 * retranslate derives the labels from it and from the language setting, so it runs after either
 * changes and once before the icon is shown.
 */
#include "widgets/home/desktop_tray.h"

#include <QIcon>

#include "utils/asset_path.h"
#include "utils/log.h"

namespace fluzz {

namespace {
// The book's picture, as on the desktop.
const QString kIcon = QStringLiteral("assets/images/btn_menu.png");

struct Texts {
  QString hidePets, showPets, openBook, quit;
};

Texts textsFor(const QString& lang) {
  // Any code but "en", an empty one included, gets the Chinese texts.
  if (lang == QLatin1String("en"))
    return {QStringLiteral("Hide pets"), QStringLiteral("Show pets"), QStringLiteral("Open the book"),
            QStringLiteral("Quit Fluzz")};
  return {QStringLiteral("隱藏寵物"), QStringLiteral("顯示寵物"), QStringLiteral("打開圖鑑"),
          QStringLiteral("結束 Fluzz")};
}
}  // namespace

DesktopTray::DesktopTray(AppSettings& appSettings, Actions actions, QObject* parent)
    : QObject(parent), _appSettings(appSettings), _actions(std::move(actions)) {
  _togglePets = _menu.addAction(QString());
  _openBook = _menu.addAction(QString());
  _menu.addSeparator();
  _quit = _menu.addAction(QString());
  // The flag flips before the callback and the relabelling: after a first click it is false,
  // setPetsShown receives false and the entry reads "Show pets".
  connect(_togglePets, &QAction::triggered, this, [this] {
    _petsShown = !_petsShown;
    logNamed(QStringLiteral("DesktopTray"),
             _petsShown ? QStringLiteral("pets shown") : QStringLiteral("pets hidden"));
    if (_actions.setPetsShown) _actions.setPetsShown(_petsShown);
    retranslate();
  });
  connect(_openBook, &QAction::triggered, this, [this] {
    if (_actions.openBook) _actions.openBook();
  });
  connect(_quit, &QAction::triggered, this, [this] {
    if (_actions.quit) _actions.quit();
  });
  // A click on the icon itself opens the book, as a click on the closed book would.
  connect(&_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger && _actions.openBook) _actions.openBook();
  });
  _icon.setIcon(QIcon(assetPath(kIcon)));
  _icon.setToolTip(QStringLiteral("Fluzz"));
  // The icon does not take ownership of the menu; as a member declared before _icon, the menu is
  // destroyed after it.
  _icon.setContextMenu(&_menu);
  _settingsSubscription = _appSettings.addListener([this] { retranslate(); });
  retranslate();
  _icon.show();
  logNamed(QStringLiteral("DesktopTray"), QStringLiteral("tray icon shown"));
}

DesktopTray::~DesktopTray() {
  _icon.hide();
}

void DesktopTray::retranslate() {
  const Texts texts = textsFor(_appSettings.lang());
  _togglePets->setText(_petsShown ? texts.hidePets : texts.showPets);
  _openBook->setText(texts.openBook);
  _quit->setText(texts.quit);
}

}  // namespace fluzz
