#include "app/host_window.h"

#include <QGuiApplication>
#include <QScreen>

namespace fluzz {

HostWindow::HostWindow(QWidget* parent) : QWidget(parent), _layout(new QStackedLayout(this)) {
  setWindowTitle(QString::fromLatin1(kTitle));
  // An alpha channel from the start: the window later becomes the see-through desktop layer,
  // and a window's pixel format cannot change once it exists.
  setAttribute(Qt::WA_TranslucentBackground);
  _layout->setContentsMargins(0, 0, 0, 0);
  setMinimizable(false);
}

void HostWindow::setContent(QWidget* content) {
  while (_layout->count()) {
    QWidget* old = _layout->widget(0);
    _layout->removeWidget(old);
    old->deleteLater();
  }
  _layout->addWidget(content);
  _layout->setCurrentWidget(content);
}

void HostWindow::setMinimizable(bool minimizable) {
  Qt::WindowFlags flags =
      Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (minimizable) {
    flags |= Qt::WindowMinimizeButtonHint;
  } else {
    flags |= Qt::CustomizeWindowHint;  // only the hints listed above: no minimise, no maximise
  }
  bool wasVisible = isVisible();
  setWindowFlags(flags);
  if (wasVisible) show();
}

void HostWindow::centerOnScreen() {
  QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!display) return;
  QSize current = frameGeometry().size();
  QRect area = display->geometry();
  move(area.x() + (area.width() - current.width()) / 2, area.y() + (area.height() - current.height()) / 2);
}

}  // namespace fluzz
