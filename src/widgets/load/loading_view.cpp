/*
 * Builds the loading screen and carries out what the loading model asks of it. The constructor
 * lays the model's requests out as callbacks, and the model reports back through one listener that
 * refreshes the status line. Dialogs and page changes go through the Navigator found from this
 * widget, and are dropped when the widget or its Navigator is gone.
 */
#include "widgets/load/loading_view.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "service/update_checker.h"
#include "utils/app_dir.h"
#include "utils/async.h"
#include "utils/log.h"
#include "widgets/load/loading_view_model.h"
#include "widgets/load/progress_indicator.h"
#include "widgets/load/select_lang.h"
#include "widgets/load/update_dialog.h"
#include "widgets/login/login_view.h"
#include "widgets/share/dialogs.h"
#include "widgets/share/image_sequence_animation.h"
#include "widgets/share/navigator.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

LoadingView::LoadingView(QWidget* parent)
    : QWidget(parent),
      _film(new ImageSequenceAnimation(2000, loadingFilmFrames(), true, this)),
      _progress(new ProgressIndicator(this)),
      _status(new QLabel(this)) {
  _film->setFixedSize(kFilmWidth, kFilmHeight);
  _progress->setFixedWidth(300);
  _status->setFont(pixelFont(10));
  _status->setStyleSheet(QStringLiteral("color: #9e9e9e;"));
  _status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // The callbacks can be called or resumed after the widget is deleted, so they hold a QPointer,
  // which turns null then, and test it before use.
  QPointer<LoadingView> self(this);
  LoadingViewModel::Delegate delegate;
  delegate.showLoadError = [self](QString message) -> QCoro::Task<> {
    if (!self) co_return;
    Navigator* navigator = Navigator::of(self);
    if (!navigator) co_return;
    co_await loadErrorDialog(*navigator, std::move(message));
  };
  delegate.closeWindow = [self] {
    if (self && self->window()) self->window()->close();
    // The window's close is the program's end, also when something keeps it open.
    QCoreApplication::exit(0);
  };
  delegate.exitProcess = [](int code) { QCoreApplication::exit(code); };
  delegate.navigate = [self](bool chooseLanguage) {
    if (!self) return;
    if (Navigator* navigator = Navigator::of(self)) {
      navigator->replace(chooseLanguage ? static_cast<QWidget*>(new SelectLang) : new LoginView);
    }
  };
  delegate.checkForUpdates = [self](QUrl feed) {
    if (self) self->checkForUpdates(feed);
  };
  _model = std::make_unique<LoadingViewModel>(std::move(delegate), applicationSupportDirectory(),
                                              QCoreApplication::applicationVersion());
  _status->setText(_model->loadingMessage());
  // Subscribing after construction misses nothing, because the model begins its work only on a
  // later event-loop turn.
  _subscriptions.add(_model->addListener([this] {
    _status->setText(_model->loadingMessage());
    // A new text changes the label's width, so it must be placed again to stay at the right edge;
    // the handler ignores its event, so null will do.
    resizeEvent(nullptr);
  }));
}

LoadingView::~LoadingView() = default;

QString LoadingView::statusText() const {
  return _status->text();
}

void LoadingView::checkForUpdates(const QUrl& feed) {
  const QString version = QCoreApplication::applicationVersion();
  logConsole(QStringLiteral("更新檢查: ") + feed.toString());
  QPointer<LoadingView> self(this);
  // The coroutine takes its values as parameters, which are copied into its frame; captures would
  // die with the temporary lambda at the first suspension.
  fireAndForget([](QPointer<LoadingView> self, QUrl feed, QString version) -> QCoro::Task<> {
    const UpdateCheckResult result = co_await UpdateChecker::check(feed, version);
    if (!self) co_return;
    Navigator* navigator = Navigator::of(self);
    if (!navigator) co_return;
    showUpdateDialog(*navigator, result, version);
  }(self, feed, version));
}

void LoadingView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
}

void LoadingView::resizeEvent(QResizeEvent*) {
  // The film and the bar (20 px free around it) as one centred column.
  const int columnHeight = kFilmHeight + 20 + _progress->height() + 20;
  // With the 10 px bar the column is 162 + 20 + 10 + 20 = 212 px: in a height of 600 the film
  // starts at 194 and the bar at 376.
  const int top = (height() - columnHeight) / 2;
  _film->move((width() - kFilmWidth) / 2, top);
  _progress->move((width() - _progress->width()) / 2, top + kFilmHeight + 20);
  _status->adjustSize();
  _status->move(width() - 20 - _status->width(), height() - 20 - _status->height());
}

}  // namespace fluzz
