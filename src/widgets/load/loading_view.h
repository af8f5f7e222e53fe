#pragma once

#include <QUrl>
#include <QWidget>
#include <memory>

#include "utils/subscription_holder.h"

class QLabel;

namespace fluzz {

class ImageSequenceAnimation;
class LoadingViewModel;
class ProgressIndicator;

// The loading screen: the 288 × 162 loading film in the middle, the activity bar under it and
// the status line at the bottom right. It owns the loading model and shows its dialogs.
class LoadingView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFilmWidth = 288;
  static constexpr int kFilmHeight = 162;

  explicit LoadingView(QWidget* parent = nullptr);
  ~LoadingView() override;

  LoadingViewModel& model() const { return *_model; }
  QString statusText() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void checkForUpdates(const QUrl& feed);

  ImageSequenceAnimation* _film;
  ProgressIndicator* _progress;
  QLabel* _status;
  std::unique_ptr<LoadingViewModel> _model;
  SubscriptionHolder _subscriptions;
};

}  // namespace fluzz
