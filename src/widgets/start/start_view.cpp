#include "widgets/start/start_view.h"

#include <QPainter>

#include "utils/asset_path.h"
#include "widgets/share/request_loading.h"

namespace fluzz {

StartView::StartView(QWidget* parent)
    : QWidget(parent),
      _logo(assetPath(QStringLiteral("assets/images/logo_Install_tanse.png"))),
      _loading(new RequestLoading(0.3, this)),
      _message(new QLabel(this)) {
  QFont font = _message->font();
  font.setPixelSize(12);
  font.setWeight(QFont::ExtraBold);
  _message->setFont(font);
  _message->setStyleSheet(QStringLiteral("color: #ff3b30;"));
  _message->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StartView::setMessage(const QString& text) {
  _message->setText(text);
  _message->adjustSize();
  layoutBottomRow();
}

QString StartView::message() const {
  return _message->text();
}

void StartView::setLoading(bool loading) {
  _loading->setVisible(loading);
}

void StartView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!_logo.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), _logo);
  }
}

void StartView::resizeEvent(QResizeEvent*) {
  layoutBottomRow();
}

void StartView::layoutBottomRow() {
  // The row sits in the bottom-left corner, shifted 50 px left and down; the text a further
  // 54 px left of where it would follow the spinner, so it tucks in beside it.
  int x = -50;
  int bottom = height() + 50;
  _loading->move(x, bottom - _loading->height());
  int textX = x + _loading->width() - 54;
  _message->move(qMax(0, textX), bottom - _loading->height() / 2 - _message->height() / 2 - 50);
}

}  // namespace fluzz
