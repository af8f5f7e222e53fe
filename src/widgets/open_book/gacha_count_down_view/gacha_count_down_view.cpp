/*
 * Draws the minutes left until the next draw as a badge: a panel, an animated marker, the number
 * and a unit picture. Each model change runs refresh(), which sets visibility and asks for a
 * repaint, and the paint step reads the minutes from the model at that moment, so no copy here can
 * go stale.
 */
#include "widgets/open_book/gacha_count_down_view/gacha_count_down_view.h"

#include <QPainter>

#include "widgets/share/image_painting.h"
#include "widgets/share/image_sequence_animation.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {
const QString kPanel = QStringLiteral("assets/images/ui_pop_collection_04.png");
const QString kMin = QStringLiteral("assets/images/font_min_01.png");
const QColor kPink(0xE9, 0x1E, 0x63);
constexpr int kMarkerLeft = 20;
constexpr int kTextRight = 62;
constexpr int kTextWidth = 60;
constexpr int kMinRight = 12;
}  // namespace

GachaCountDownView::GachaCountDownView(GachaCountDownViewModel& model, QWidget* parent)
    : QWidget(parent), _model(model), _marker(new SmallGachaAnimation(this)) {
  setFixedSize(kSize);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  _marker->setFixedSize(48, 48);
  _marker->move(kMarkerLeft, (kSize.height() - _marker->height()) / 2);
  _subscription = _model.addListener([this] { refresh(); });
  refresh();
}

void GachaCountDownView::refresh() {
  // Hidden, the marker's animation stops too.
  setVisible(_model.showCountDownView());
  update();
}

void GachaCountDownView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Stretched to the badge's size, unlike the unit picture, which keeps its own.
  painter.drawPixmap(rect(), cachedPixmap(kPanel));
  const QPixmap min = cachedPixmap(kMin);
  // Logical size, so a high-density picture is still placed correctly.
  const QSizeF minSize = min.deviceIndependentSize();
  painter.drawPixmap(QPointF(width() - kMinRight - minSize.width(), (height() - minSize.height()) / 2), min);
  painter.setFont(pixelFont(18, QFont::Bold));
  painter.setPen(kPink);
  // Starts 122 pixels from the right edge and ends 62 from it; centring keeps one and two digits
  // balanced.
  const QRect text(width() - kTextRight - kTextWidth, 0, kTextWidth, height());
  painter.drawText(text, Qt::AlignCenter, QString::number(_model.countDownMin()));
}

}  // namespace fluzz
