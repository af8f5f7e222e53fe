/*
 * Builds the sign-in screen around one LoginViewModel that LoginView owns and LoginForm borrows.
 * The form reports its field contents to the model and starts the sign-in, but does not listen to
 * the model itself. LoginView does, and each notification runs rebuild(), which either schedules
 * the move to the home screen or chooses between form and loading animation. Errors come back
 * through two presenter callbacks that open dialogs on the navigator. Steps that touch the view
 * after a wait hold a QPointer, because the view may be gone by then.
 */
#include "widgets/login/login_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "pane_control/pane_control.h"
#include "service/app_settings.h"
#include "utils/async.h"
#include "utils/error_record.h"
#include "utils/get_lang_text.h"
#include "utils/singleton.h"
#include "widgets/home/home_view.h"
#include "widgets/login/login_forget_key.h"
#include "widgets/share/dialogs.h"
#include "widgets/share/image_button.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/image_sequence_animation.h"
#include "widgets/share/navigator.h"
#include "widgets/share/text_field.h"

namespace fluzz {

namespace {
constexpr int kRowWidth = 350;
constexpr int kFieldHeight = 40;

// The row has no parent until the column layout takes it over. The field gets what the icon and
// the gap leave: beside an icon 40 px wide, 350 - 40 - 8 = 302 px.
QWidget* fieldRow(const QString& icon, TextFieldWidget* field) {
  auto* row = new QWidget;
  row->setFixedWidth(kRowWidth);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* picture = new QLabel;
  picture->setPixmap(cachedPixmap(icon));
  layout->addWidget(picture);
  field->setFixedHeight(kFieldHeight);
  layout->addWidget(field, 1);
  return row;
}
}  // namespace

LoginForm::LoginForm(LoginViewModel& model, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _email(new TextFieldWidget(getLangText(QStringLiteral("AccountPlaceholder")))),
      _key(new TextFieldWidget(getLangText(QStringLiteral("ProductKeyPlaceholder")), true)),
      _submit(new ImageButton(
          QStringLiteral("assets/images/btn_login_d.png"), QStringLiteral("assets/images/btn_login_d.png"),
          [this] { submit(); }, QStringLiteral("assets/images/btn_login_n.png"), true)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addSpacing(100);
  column->addWidget(fieldRow(QStringLiteral("assets/images/icon_login_identity.png"), _email), 0,
                    Qt::AlignHCenter);
  column->addSpacing(25);
  column->addWidget(fieldRow(QStringLiteral("assets/images/icon_login_password.png"), _key), 0,
                    Qt::AlignHCenter);
  column->addSpacing(5);
  _forgetKey = new ForgetKey;
  column->addWidget(_forgetKey, 0, Qt::AlignHCenter);
  column->addSpacing(8);
  _submit->setFixedSize(96, 100);
  column->addWidget(_submit, 0, Qt::AlignHCenter);
  column->addSpacing(8);
  const auto filled = [this] {
    // Nothing is trimmed, so a field holding only spaces counts as filled.
    _model.setTextFieldFilled(!_email->text().isEmpty() && !_key->text().isEmpty());
  };
  connect(_email, &QLineEdit::textChanged, this, filled);
  connect(_key, &QLineEdit::textChanged, this, filled);
  // Return goes from the address to the key, and from the key sends the form when it may be sent.
  connect(_email, &QLineEdit::returnPressed, this, [this] { _key->setFocus(Qt::TabFocusReason); });
  connect(_key, &QLineEdit::returnPressed, this, [this] {
    if (_submit->isEnabled()) submit();
  });
  refresh();
}

// LoginView::rebuild() calls this on model changes; the constructor calls it once so that the
// button starts in the right state.
void LoginForm::refresh() {
  _submit->setDisabled(!(_model.isTextFieldFilled() && !_model.isRequestLoading()));
}

// The loading flag goes up before the coroutine starts, so a second press is refused while the
// first runs. An exception from login() is recorded and the status check still follows.
void LoginForm::submit() {
  if (_model.isRequestLoading()) return;
  _model.setRequestLoading(true);
  // The lambda captures nothing: parameters are copied into the coroutine frame, while captures
  // would die with the temporary lambda and dangle after the first suspension.
  fireAndForget(
      [](QPointer<LoginForm> self, LoginViewModel* model, QString key, QString email) -> QCoro::Task<> {
        try {
          co_await model->login(key, email);
        } catch (...) {
          recordError(std::current_exception());
        }
        // LoginView owns both form and model, so a live form also means that the raw model pointer
        // may still be used.
        if (!self) co_return;
        try {
          co_await model->checkLoginStatus();
        } catch (...) {
          recordError(std::current_exception());
        }
        if (self) model->setRequestLoading(false);
      }(QPointer<LoginForm>(this), &_model, _key->text(), _email->text()));
}

LoginView::LoginView(ServicesFactory services, QWidget* parent)
    : QWidget(parent),
      _background(new LoginDecorationImage(QStringLiteral("assets/images/bg_login_02.png"), this)),
      _loading(new RequestLoading(this)) {
  // The sign-in screen is a normal window; a full-screen layer from an earlier run goes.
  fireAndForget([]() -> QCoro::Task<> {
    try {
      co_await PaneControl::exitFullScreen();
    } catch (...) {
      recordError(std::current_exception());
    }
  }());
  QPointer<LoginView> self(this);
  auto errorPresenter = [self](const std::optional<QString>& key, std::optional<int> code) {
    Navigator* navigator = self ? Navigator::of(self) : nullptr;
    if (!navigator) return;
    showKeyedErrorDialog(*navigator, key, code, [self] {
      if (self) self->_model->resetError();
    });
  };
  auto fatalPresenter = [self](const QString& key) {
    Navigator* navigator = self ? Navigator::of(self) : nullptr;
    if (!navigator) return;
    showFatalDialog(*navigator, key, [](int code) { QCoreApplication::exit(code); });
  };
  // Must come before the form, which keeps a reference to the model, and before the first
  // rebuild(), which reads it.
  _model = std::make_unique<LoginViewModel>(Singleton::getInstance<AppSettings>(), services(), errorPresenter,
                                            fatalPresenter);
  _form = new LoginForm(*_model, this);
  _subscriptions.add(_model->addListener([this] { rebuild(); }));
  rebuild();
}

// Unsubscribing first keeps a notification during dispose() from running rebuild() on a view that
// is being destroyed.
LoginView::~LoginView() {
  _subscriptions.clear();
  if (_model) _model->dispose();
}

void LoginView::rebuild() {
  if (_model->isLoggedIn()) {
    _background->hide();
    _form->hide();
    _loading->hide();
    // Later notifications while signed in must not schedule a second replacement.
    if (_leaving) return;
    _leaving = true;
    // After the current frame: the home screen takes over with a fade.
    QPointer<LoginView> self(this);
    // The first rebuild() runs inside the constructor, before a caller can have placed the view in
    // a navigator, so the lookup waits for the event loop.
    QTimer::singleShot(0, this, [self] {
      if (Navigator* navigator = self ? Navigator::of(self) : nullptr) navigator->replace(new HomeView);
    });
    return;
  }
  const bool checking = _model->isChecking();
  _background->setVisible(!checking);
  _form->setVisible(!checking);
  _form->refresh();
  // During the stored token's check the animation stands alone; during a sign-in it covers the
  // visible form.
  _loading->setVisible(checking || _model->isRequestLoading());
  // The form was created after the animation and would otherwise be stacked above it.
  _loading->raise();
  update();
}

void LoginView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
}

void LoginView::resizeEvent(QResizeEvent*) {
  _background->setGeometry(rect());
  // The form keeps its preferred size: 350 px wide in a view of 1280, it starts at x = 465. In a
  // smaller view the offset turns negative and both sides are cut alike.
  const QSize form = _form->sizeHint();
  _form->setGeometry((width() - form.width()) / 2, (height() - form.height()) / 2, form.width(),
                     form.height());
  _loading->move((width() - _loading->width()) / 2, (height() - _loading->height()) / 2);
}

}  // namespace fluzz
