#include "widgets/login/login_view.h"

#include <QPainter>

#include "widgets/share/text_styles.h"

namespace fluzz {

LoginView::LoginView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("LoginView"));
}

void LoginView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(kDialogTextColor);
  p.setFont(pixelFont(28, QFont::Bold));
  p.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Sign in"));
  p.setFont(pixelFont(14));
  p.drawText(rect().adjusted(0, 40, 0, 0), Qt::AlignCenter,
             QStringLiteral("The sign-in form is not part of this build yet."));
}

}  // namespace fluzz
