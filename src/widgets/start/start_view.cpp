#include "widgets/start/start_view.h"

#include <QPainter>

#include "utils/asset_path.h"
#include "widgets/share/image_sequence_animation.h"

namespace fluzz {

StartView::StartView(QWidget* parent)
    : QWidget(parent),
      _logo(assetPath(QStringLiteral("assets/images/logo_Install_tanse.png"))),
      _loading(new RequestLoading(this)),
      _message(new QLabel(this)) {
  QFont font = _message->font();
  font.setPixelSize(12);
  font.setWeight(QFont::ExtraBold);
  _message->setFont(font);
  _message->setStyleSheet(QStringLiteral("color: #ff5252;"));
  _message->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The spinner keeps its 170 × 170 place in the row but shows at 0.3 of it, about its middle.
  _loading->setPaintScale(0.3);
  _loading->setAttribute(Qt::WA_TransparentForMouseEvents);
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
  // The row (spinner box, then the text) sits in the bottom-left corner moved 50 px left and
  // 50 px down, the text a further 54 px left: the small spinner shows at (35, height − 35)
  // and the text follows it on the same middle line.
  const QPoint rowOrigin(-50, height() - RequestLoading::kBox + 50);
  _loading->move(rowOrigin);
  const int middle = rowOrigin.y() + RequestLoading::kBox / 2;
  _message->move(rowOrigin.x() + RequestLoading::kBox - 54, middle - _message->height() / 2);
}

}  // namespace fluzz
