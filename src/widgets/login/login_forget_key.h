#pragma once

// The forgotten-key screens: the link on the sign-in form, the dialog that asks for the key to
// be sent again by SMS (e-mail, country and phone), and the confirmation that offers to send
// it once more after a minute.

#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

#include "data/country_code.h"
#include "service/login_view_model.h"

namespace fluzz {

class CustomDropdownButton;
class DialogRoute;
class FormButton;
class RequestLoading;
class ResendCountdown;
class TextFieldWidget;

// The "forgot your key" link under the key row: blue bold text, right-aligned in 340 px.
class ForgetKey : public QLabel {
  Q_OBJECT
 public:
  static constexpr int kWidth = 340;
  explicit ForgetKey(QWidget* parent = nullptr);

  // Opens the forgotten-key dialog over the navigator `context` is shown in; nullptr when
  // there is none.
  static DialogRoute* openForgetKeyDialog(QWidget* context);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The country selector and the phone field, 350 × 40. While the code 886 is chosen the field
// takes no number that begins with "0": an edit whose result would begin with it empties the
// field.
class PhoneRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 350;
  static constexpr int kHeight = 40;
  static constexpr int kNoLeadingZeroCode = 886;

  PhoneRow(const std::vector<Country>& countries, std::function<void(int code)> onCountryChanged,
           QWidget* parent = nullptr);

  CustomDropdownButton* countrySelector() const { return _selector; }
  TextFieldWidget* phoneField() const { return _phone; }
  // Puts the leading-zero filter on or off for the chosen code.
  void setCode(int code);

 private:
  CustomDropdownButton* _selector;
  TextFieldWidget* _phone;
};

// The content of the forgotten-key dialog, with a sign-in model of its own.
class LoginForgetKey : public QWidget {
  Q_OBJECT
 public:
  using ServicesFactory = std::function<LoginServices()>;
  // `onSending` tells the dialog when the request starts (true) and ends (false).
  explicit LoginForgetKey(std::function<void(bool sending)> onSending,
                          ServicesFactory services = &LoginServices::fromRegistry, QWidget* parent = nullptr);
  ~LoginForgetKey() override;

  TextFieldWidget* emailField() const { return _email; }
  PhoneRow* phoneRow() const { return _phoneRow; }
  FormButton* sendButton() const { return _send; }
  bool canSubmit() const { return _canSubmit; }
  bool isSending() const { return _sending; }
  int selectedCode() const { return _selectedCode; }
  // What is sent as the phone: the chosen code in decimal followed directly by the number.
  QString fullPhone() const;
  LoginViewModel& model() const { return *_model; }

  // What the send button does: ask for the key, then show the error or the confirmation.
  void submit();

 private:
  void refresh();
  void setSending(bool sending);

  std::function<void(bool)> _onSending;
  std::shared_ptr<LoginViewModel> _model;
  TextFieldWidget* _email;
  PhoneRow* _phoneRow;
  FormButton* _send;
  bool _canSubmit = false;
  bool _sending = false;
  int _selectedCode;
};

// The confirmation after a key was sent: the hint and the resend button, which counts down
// from 60 s and then sends the key again to the same account and phone.
class SuccessDialog : public QWidget {
  Q_OBJECT
 public:
  SuccessDialog(std::shared_ptr<LoginViewModel> model, QString account, QString phone,
                QWidget* parent = nullptr);
  ~SuccessDialog() override;

  FormButton* resendButton() const { return _resend; }
  ResendCountdown& countdown() const { return *_countdown; }
  // The resend button's text for `secondsLeft`: "60S " + hint, and at 0 " " + hint.
  static QString resendLabel(int secondsLeft);
  void resend();

 private:
  void refresh();

  std::shared_ptr<LoginViewModel> _model;
  QString _account;
  QString _phone;
  FormButton* _resend;
  ResendCountdown* _countdown;
};

// A picture drawn over its whole box, the aspect kept and the overflow cut off; it takes no
// pointer. The sign-in screen's background.
class LoginDecorationImage : public QWidget {
  Q_OBJECT
 public:
  explicit LoginDecorationImage(QString asset, QWidget* parent = nullptr);
  const QString& asset() const { return _asset; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _asset;
};

// The forgotten-key dialog box: the common frame with its close button holding LoginForgetKey,
// and the request-loading animation over it while a request runs.
class ForgetKeyDialog : public QWidget {
  Q_OBJECT
 public:
  explicit ForgetKeyDialog(LoginForgetKey::ServicesFactory services = &LoginServices::fromRegistry,
                           QWidget* parent = nullptr);
  LoginForgetKey* content() const { return _content; }
  RequestLoading* loading() const { return _loading; }

 private:
  LoginForgetKey* _content = nullptr;
  RequestLoading* _loading;
};

}  // namespace fluzz
