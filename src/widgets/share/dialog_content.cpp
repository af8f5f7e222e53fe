/*
 * Builds the inner column of a dialog once, in the constructor: two labels and whatever widget the
 * caller's builder returns for the confirm action. The text accessors read back from the labels,
 * which are the only place the strings are kept. The action is handed on to the button row and is
 * not run here.
 */
#include "widgets/share/dialog_content.h"

#include <QLabel>
#include <QVBoxLayout>

#include "widgets/share/text_styles.h"

namespace fluzz {

QString DialogContent::detailLine(const std::optional<QString>& detail) {
  // A detail of "404" gives "[404]"; a present but empty one still gives "[]", and only an absent
  // one gives an empty string.
  return detail ? QStringLiteral("[") + *detail + QStringLiteral("]") : QString();
}

DialogContent::DialogContent(QString message, std::optional<QString> detail, std::function<void()> confirm,
                             ButtonRowBuilder buttons, QWidget* parent)
    : QWidget(parent), _message(new QLabel(message, this)), _detail(new QLabel(detailLine(detail), this)) {
  // DialogWrapper tests the expand flag of this policy and then gives the content the whole box
  // instead of its size hint.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  _message->setAlignment(Qt::AlignCenter);
  _message->setWordWrap(true);
  _message->setFont(pixelFont(24, QFont::Bold));
  _message->setStyleSheet(QStringLiteral("color: %1;").arg(kDialogTextColor.name(QColor::HexArgb)));
  _detail->setAlignment(Qt::AlignCenter);
  _detail->setFont(pixelFont(14, QFont::Normal));
  _detail->setStyleSheet(_message->styleSheet());
  // One line high with or without a detail, so the message sits at the same place either way.
  _detail->setFixedHeight(_detail->fontMetrics().height() + 2);
  // Without a builder an empty widget stands in, so the column below still has a row to add.
  _buttons = buttons ? buttons(std::move(confirm)) : new QWidget;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(17, 17, 17, 17);
  column->setSpacing(0);
  // Evenly spaced: equal stretch before, between and after the three parts.
  column->addStretch(1);
  column->addWidget(_message);
  column->addSpacing(12);
  column->addWidget(_detail);
  column->addStretch(1);
  column->addWidget(_buttons, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

QString DialogContent::messageText() const {
  return _message->text();
}

QString DialogContent::detailText() const {
  return _detail->text();
}

}  // namespace fluzz
