/*
 * Runs the forgotten-key flow from the link to the confirmation. The link pushes a dialog that
 * frames a form; the form sends the account and phone through a LoginViewModel and then opens
 * either an error dialog or a success dialog with a timed resend. The form and the success dialog
 * share one model, so a resend does not depend on the form still existing. Requests are coroutines
 * that hold the model strongly and their widget weakly, and they check the widget after each wait
 * before touching it.
 */
#include "widgets/login/login_forget_key.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "service/app_settings.h"
#include "utils/async.h"
#include "utils/error_record.h"
#include "utils/get_lang_text.h"
#include "utils/singleton.h"
#include "widgets/login/custom_dropdown_button.h"
#include "widgets/login/resend_countdown.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/dialogs.h"
#include "widgets/share/form_button.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/image_sequence_animation.h"
#include "widgets/share/navigator.h"
#include "widgets/share/text_field.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {
const QColor kDark(0x38, 0x37, 0x32);
const QColor kLinkBlue(0x1e, 0x9b, 0xe3);
const QString kOvalButton = QStringLiteral("assets/images/btn_generic_oval_ye_01.png");
constexpr int kFieldWidth = 350;
constexpr int kFieldHeight = 40;
constexpr int kSendWidth = 198;
constexpr int kSendHeight = 58;
constexpr int kResendWidth = 208;

QLabel* darkText(const QString& text, int pixelSize) {
  auto* label = new QLabel(text);
  label->setFont(pixelFont(pixelSize, QFont::Bold));
  label->setAlignment(Qt::AlignCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kDark);
  label->setPalette(palette);
  return label;
}

// The grey look of a disabled picture button.
std::optional<ColorFilter> greyUnless(bool enabled) {
  // No filter means the picture keeps its own colours.
  return enabled ? std::nullopt : std::optional<ColorFilter>(ColorFilter::grey());
}

// The error dialog's button: "確認" on the oval picture, running the confirm action.
QWidget* confirmFormButton(std::function<void()> confirm) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new FormButton(QStringLiteral("確認"), std::move(confirm), std::nullopt, kSendWidth,
                                   kSendHeight, kOvalButton, 20),
                    0, Qt::AlignCenter);
  return row;
}
}  // namespace

// --- ForgetKey ------------------------------------------------------------------------------

ForgetKey::ForgetKey(QWidget* parent) : QLabel(getLangText(QStringLiteral("ForgetKeyTitle")), parent) {
  setFixedWidth(kWidth);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setFont(pixelFont(16, QFont::Bold));
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, kLinkBlue);
  setPalette(palette);
  setCursor(Qt::PointingHandCursor);
}

void ForgetKey::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void ForgetKey::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    openForgetKeyDialog(this);
  }
}

// Returns nullptr, without building the dialog, when the context has no navigator.
DialogRoute* ForgetKey::openForgetKeyDialog(QWidget* context) {
  Navigator* navigator = Navigator::of(context);
  if (!navigator) return nullptr;
  return navigator->pushDialog(new ForgetKeyDialog);
}

// --- ForgetKeyDialog ------------------------------------------------------------------------

ForgetKeyDialog::ForgetKeyDialog(LoginForgetKey::ServicesFactory services, QWidget* parent)
    : QWidget(parent), _loading(new RequestLoading) {
  DialogWrapperDef def;
  def.showCloseButton = true;
  // The factory is moved into the callback, which may run after this constructor's parameter is
  // gone.
  def.content = [this, services = std::move(services)]() -> QWidget* {
    _content = new LoginForgetKey(
        [this](bool sending) {
          // Raised each time as well as shown, so the indicator lies over the form while a request
          // runs.
          _loading->setVisible(sending);
          _loading->raise();
        },
        services);
    return _content;
  };
  auto* frame = new DialogWrapper(std::move(def), this);
  // The dialog takes the frame's size here, before the indicator is centred with width() and
  // height() below.
  setFixedSize(frame->size());
  // Parented after the frame was created, which stacks the indicator above it.
  _loading->setParent(this);
  _loading->move((width() - _loading->width()) / 2, (height() - _loading->height()) / 2);
  _loading->hide();
}

// --- PhoneRow -------------------------------------------------------------------------------

PhoneRow::PhoneRow(const std::vector<Country>& countries, std::function<void(int)> onCountryChanged,
                   QWidget* parent)
    : QWidget(parent),
      _selector(new CustomDropdownButton(countries,
                                         [this, onCountryChanged = std::move(onCountryChanged)](int code) {
                                           // Runs only on a pick. The field's rule is changed
                                           // before the outer callback hears of the new code.
                                           setCode(code);
                                           if (onCountryChanged) onCountryChanged(code);
                                         })),
      _phone(new TextFieldWidget(getLangText(QStringLiteral("UserPhonePlaceholder")))) {
  setFixedSize(kWidth, kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  _selector->setFixedHeight(kHeight);
  row->addWidget(_selector);
  _phone->setFixedHeight(kHeight);
  row->addWidget(_phone, 1);
  // The dropdown reports picks but not its starting value, so the rule for the first country is
  // set by hand. An empty list counts as code 0.
  setCode(countries.empty() ? 0 : countries.front().code);
}

// Keeps one rule: the field has a validator exactly while the code is kNoLeadingZeroCode. Choosing
// that code twice does not stack a second filter.
void PhoneRow::setCode(int code) {
  if (code == kNoLeadingZeroCode) {
    if (!_phone->validator())
      _phone->setValidator(new AllowPatternFilter(QStringLiteral("^(?!0).*$"), _phone));
  } else if (const QValidator* filter = _phone->validator()) {
    // A line edit does not own its validator, so the filter is detached and then deleted;
    // otherwise each change of country would leave one more behind until the field goes.
    _phone->setValidator(nullptr);
    delete filter;
  }
}

// --- LoginForgetKey -------------------------------------------------------------------------

LoginForgetKey::LoginForgetKey(std::function<void(bool)> onSending, ServicesFactory services, QWidget* parent)
    : QWidget(parent),
      _onSending(std::move(onSending)),
      _model(std::make_shared<LoginViewModel>(Singleton::getInstance<AppSettings>(), services())),
      _email(new TextFieldWidget(getLangText(QStringLiteral("AccountPlaceholder")))),
      _selectedCode(countries().front().code) {
  // _selectedCode starts as the first country's code, which is also the dropdown's first choice,
  // and follows each pick from here. The country table must not be empty.
  _phoneRow = new PhoneRow(countries(), [this](int code) { _selectedCode = code; });
  // Created without a tap action; refresh() at the end of the constructor greys it, and later
  // attaches submit().
  _send = new FormButton(getLangText(QStringLiteral("SendButtonTexthodler")), {}, std::nullopt, kSendWidth,
                         kSendHeight, kOvalButton, 20);

  auto* column = new QVBoxLayout(this);
  // The column sits 15 px above the middle of the box.
  column->setContentsMargins(0, 0, 0, 30);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(darkText(getLangText(QStringLiteral("ForgetKeyTitle")), 24), 0, Qt::AlignHCenter);
  column->addSpacing(25);
  _email->setFixedSize(kFieldWidth, kFieldHeight);
  column->addWidget(_email, 0, Qt::AlignHCenter);
  column->addSpacing(8 + 15);
  column->addWidget(_phoneRow, 0, Qt::AlignHCenter);
  column->addSpacing(24);
  column->addWidget(_send, 0, Qt::AlignHCenter);
  column->addSpacing(24);
  column->addWidget(darkText(getLangText(QStringLiteral("ForgetKeyHint")), 16), 0, Qt::AlignHCenter);
  column->addStretch(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  // Both fields are read again on each edit, whichever one changed. Only emptiness is tested, so a
  // single space counts as filled.
  const auto changed = [this] {
    _canSubmit = !_email->text().isEmpty() && !_phoneRow->phoneField()->text().isEmpty();
    refresh();
  };
  connect(_email, &QLineEdit::textChanged, this, changed);
  connect(_phoneRow->phoneField(), &QLineEdit::textChanged, this, changed);
  refresh();
}

LoginForgetKey::~LoginForgetKey() {
  // The window-control handler goes now; a confirmation still open keeps the model itself.
  _model->dispose();
}

// Joins the digits with no plus sign or separator: code 886 and "912345678" give "886912345678".
QString LoginForgetKey::fullPhone() const {
  return QString::number(_selectedCode) + _phoneRow->phoneField()->text();
}

// The one place that derives the button's look and its action from _canSubmit and _sending, so the
// two cannot disagree. Whoever changes either flag must call it afterwards.
void LoginForgetKey::refresh() {
  const bool enabled = _canSubmit && !_sending;
  _send->setColorFilter(greyUnless(enabled));
  if (enabled) {
    _send->setOnTap([this] { submit(); });
  } else {
    _send->setOnTap({});
  }
}

// The flag is set before refresh() reads it; the dialog's loading indicator follows through the
// callback.
void LoginForgetKey::setSending(bool sending) {
  _sending = sending;
  refresh();
  if (_onSending) _onSending(sending);
}

void LoginForgetKey::submit() {
  if (_sending || !_canSubmit) return;
  setSending(true);
  // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
  // whereas captures would die with the temporary lambda at the first wait. The account and phone
  // are thus fixed at the tap, and later edits do not reach the request or a resend.
  fireAndForget([](QPointer<LoginForgetKey> self, std::shared_ptr<LoginViewModel> model, QString account,
                   QString phone) -> QCoro::Task<> {
    // Stays empty if the request throws, and is then handled below like a failed answer.
    std::optional<HttpResult<nlohmann::json>> result;
    try {
      result = co_await model->forgetKey(account, phone);
    } catch (...) {
      recordError(std::current_exception());
    }
    // The user may have closed the form during the wait; the QPointer is then null and nothing
    // more is shown.
    if (!self) co_return;
    // Done before either dialog opens, so the form beneath is usable again whatever the outcome.
    self->setSending(false);
    Navigator* navigator = Navigator::of(self);
    if (!navigator) co_return;
    if (!result || result->isFail()) {
      // The callback holds the model too, so it can still reset the error if the form is destroyed
      // while the error dialog is open.
      showErrorDialog(
          *navigator, *model, [model] { model->resetError(); }, confirmFormButton);
      co_return;
    }
    DialogWrapperDef def;
    def.showCloseButton = true;
    // Passes on the values that were sent, not the fields' present text, so a resend repeats the
    // same request.
    def.content = [model, account, phone]() -> QWidget* { return new SuccessDialog(model, account, phone); };
    navigator->pushDialog(new DialogWrapper(std::move(def)));
  }(QPointer<LoginForgetKey>(this), _model, _email->text(), fullPhone()));
}

// --- SuccessDialog --------------------------------------------------------------------------

SuccessDialog::SuccessDialog(std::shared_ptr<LoginViewModel> model, QString account, QString phone,
                             QWidget* parent)
    : QWidget(parent),
      _model(std::move(model)),
      _account(std::move(account)),
      _phone(std::move(phone)),
      _resend(new FormButton(resendLabel(ResendCountdown::kSeconds), {}, ColorFilter::grey(), kResendWidth,
                             kSendHeight, kOvalButton, 20)),
      _countdown(new ResendCountdown([this] { refresh(); }, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 70, 0, 0);
  column->setSpacing(0);
  column->addWidget(darkText(getLangText(QStringLiteral("SMSSentHint")), 28), 0, Qt::AlignHCenter);
  column->addSpacing(80);
  column->addWidget(_resend, 0, Qt::AlignHCenter);
  column->addStretch(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The first message has already been sent when this dialog opens, so the wait starts at once.
  // The button was created grey, with the full count in its label, to match.
  _countdown->restart();
}

// The countdown is a child that is deleted only later, in the base destructor; stopping it here
// keeps it from calling refresh() on a half-destroyed dialog.
SuccessDialog::~SuccessDialog() {
  _countdown->stop();
}

// With 42 seconds left the label is "42S " and the hint; at zero it is one space and the hint.
QString SuccessDialog::resendLabel(int secondsLeft) {
  const QString hint = getLangText(QStringLiteral("SendKeyAgainHint"));
  return secondsLeft > 0 ? QString::number(secondsLeft) + QStringLiteral("S ") + hint
                         : QStringLiteral(" ") + hint;
}

// Run by the countdown's callback; label, colour and action all come from the countdown, so this
// dialog keeps no state of its own about the wait.
void SuccessDialog::refresh() {
  const bool enabled = _countdown->canResend();
  _resend->setLabel(resendLabel(_countdown->secondsLeft()));
  _resend->setColorFilter(greyUnless(enabled));
  if (enabled) {
    _resend->setOnTap([this] { resend(); });
  } else {
    _resend->setOnTap({});
  }
}

void SuccessDialog::resend() {
  if (!_countdown->canResend()) return;
  // Cleared before the request starts, so the check above refuses a second tap while it is
  // running.
  _countdown->setCanResend(false);
  fireAndForget([](QPointer<SuccessDialog> self, std::shared_ptr<LoginViewModel> model, QString account,
                   QString phone) -> QCoro::Task<> {
    bool sent = false;
    try {
      // An exception skips this assignment, leaving sent false, so it ends the same way as a
      // failed answer.
      sent = !(co_await model->forgetKey(account, phone)).isFail();
    } catch (...) {
      recordError(std::current_exception());
    }
    // A failed resend leaves the button disabled for good; nothing else is shown.
    if (self && sent) self->_countdown->restart();
  }(QPointer<SuccessDialog>(this), _model, _account, _phone));
}

// --- LoginDecorationImage -------------------------------------------------------------------

LoginDecorationImage::LoginDecorationImage(QString asset, QWidget* parent)
    : QWidget(parent), _asset(std::move(asset)) {
  // Clicks pass through the picture to whatever lies beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoginDecorationImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Smooths the picture when it is drawn at a size other than its own.
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  drawCover(p, rect(), cachedPixmap(_asset));
}

}  // namespace fluzz
