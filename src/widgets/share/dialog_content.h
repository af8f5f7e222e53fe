#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace fluzz {

// The message and button row of a dialog: within 17 px on every side, a column spaced evenly
// holding the message (24 px bold, centred), 12 px, the detail as "[detail]" (an empty line
// without one), then the row of buttons built from the confirm action.
class DialogContent : public QWidget {
  Q_OBJECT
 public:
  using ButtonRowBuilder = std::function<QWidget*(std::function<void()> confirm)>;

  DialogContent(QString message, std::optional<QString> detail, std::function<void()> confirm,
                ButtonRowBuilder buttons, QWidget* parent = nullptr);

  static QString detailLine(const std::optional<QString>& detail);
  QString messageText() const;
  QString detailText() const;
  QWidget* buttonRow() const { return _buttons; }
  QLabel* messageLabel() const { return _message; }

 private:
  QLabel* _message;
  QLabel* _detail;
  QWidget* _buttons;
};

}  // namespace fluzz
