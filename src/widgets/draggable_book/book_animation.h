#pragma once

// The book's 300 ms open/close controller: a value running from 0 (closed, at rest) to 1
// (open) and back, with the status a listener needs (dismissed at 0, completed at 1).

#include <QObject>
#include <QVariantAnimation>

namespace fluzz {

class BookAnimation : public QObject {
  Q_OBJECT
 public:
  enum class Status { dismissed, forward, reverse, completed };
  static constexpr int kDurationMs = 300;

  explicit BookAnimation(QObject* parent = nullptr);

  double value() const { return _value; }
  Status status() const { return _status; }
  bool isDismissed() const { return _status == Status::dismissed; }
  void forward();
  void reverse();
  // Eased values of the open face: ease-in opacity, ease-in-out-back scale (overshoots 1).
  double opacity() const;
  double scale() const;
  // For tests: jumps to the end of the running direction.
  void finish();

 signals:
  void valueChanged();
  void statusChanged(BookAnimation::Status status);

 private:
  void run(double target);
  void setStatus(Status status);

  QVariantAnimation _animation;
  double _value = 0;
  Status _status = Status::dismissed;
};

}  // namespace fluzz
