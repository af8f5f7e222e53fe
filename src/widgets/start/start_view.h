#pragma once

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace fluzz {

class RequestLoading;

// Shown while the settings and catalogs load: the installer logo filling the window, and at the
// bottom-left a small spinner with the current download message (red accent, 12 px, weight 800).
class StartView : public QWidget {
  Q_OBJECT
 public:
  explicit StartView(QWidget* parent = nullptr);

  void setMessage(const QString& text);
  QString message() const;
  void setLoading(bool loading);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void layoutBottomRow();

  QPixmap _logo;
  RequestLoading* _loading;
  QLabel* _message;
};

}  // namespace fluzz
