#pragma once

// The instructions: four manual pages in the current language, one at a time, changed by a
// horizontal swipe or the arrows at the edges; under the pages the page dots and the program's
// version ("V." and its first number, "N/A" when unknown).

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include "utils/change_notifier.h"

namespace fluzz {

class AppSettings;
class PictureButton;

class InstructionsCarousel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPageCount = 4;
  static constexpr int kArrowSize = 64;
  static constexpr int kArrowTop = 30;
  static constexpr int kDotSize = 9;
  static constexpr int kDotGap = 6;
  static constexpr int kFooterHeight = 40;
  static constexpr int kPictureLift = 20;
  static constexpr int kSlideMs = 300;
  // Keeps the pages, arrows and dots inside the dialog picture's frame.
  static constexpr int kFrameInset = 40;

  explicit InstructionsCarousel(QWidget* parent = nullptr);
  InstructionsCarousel(AppSettings& appSettings, QWidget* parent = nullptr);

  // The pages' pictures for a language code: "…en.png" for "en", "…zh-tw.png" otherwise.
  static QStringList pagePictures(const QString& lang);
  // "V." + the first dot-separated part of `version`, or "N/A" when it is empty.
  static QString versionText(const QString& version);

  QStringList pictures() const { return pagePictures(_lang); }
  int currentPage() const { return _page; }
  void setCurrentPage(int page);
  PictureButton* leftArrow() const { return _left; }
  PictureButton* rightArrow() const { return _right; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void refreshArrows();
  QRect pageArea() const;

  AppSettings& _appSettings;
  QString _lang;
  int _page = 0;
  // Horizontal scroll in pages (0 = the first page fully shown).
  double _scroll = 0;
  QVariantAnimation _slide;
  bool _dragging = false;
  double _dragStartX = 0;
  double _dragStartScroll = 0;
  PictureButton* _left;
  PictureButton* _right;
  Subscription _settingsSubscription;
};

}  // namespace fluzz
