#include "widgets/home/home_view.h"

#include <QPainter>

#include "widgets/share/text_styles.h"

namespace fluzz {

HomeView::HomeView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("HomeView"));
}

void HomeView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(kDialogTextColor);
  p.setFont(pixelFont(28, QFont::Bold));
  p.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Signed in"));
  p.setFont(pixelFont(14));
  p.drawText(rect().adjusted(0, 40, 0, 0), Qt::AlignCenter,
             QStringLiteral("The home screen with your pets is not part of this build yet."));
}

}  // namespace fluzz
