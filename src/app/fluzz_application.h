#pragma once

#include <QApplication>

namespace fluzz {

// The toolkit application. Exceptions that escape an event handler (layout, paint, input) are
// logged under "ErrorHandler" as "Qt 錯誤" and the event loop goes on.
class FluzzApplication : public QApplication {
  Q_OBJECT
 public:
  FluzzApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // SIGTERM and SIGINT end the event loop normally, so everything shuts down in order.
  void quitOnTerminationSignals();
};

}  // namespace fluzz
