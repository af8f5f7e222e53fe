#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "service/login_view_model.h"
#include "utils/subscription_holder.h"

namespace fluzz {

class ForgetKey;
class ImageButton;
class LoginDecorationImage;
class RequestLoading;
class TextFieldWidget;

// The sign-in form: the e-mail row, the obscured key row, the forgotten-key link and the
// sign-in button, which is enabled exactly when both fields hold text and no sign-in runs.
class LoginForm : public QWidget {
  Q_OBJECT
 public:
  explicit LoginForm(LoginViewModel& model, QWidget* parent = nullptr);

  TextFieldWidget* emailField() const { return _email; }
  TextFieldWidget* keyField() const { return _key; }
  ImageButton* submitButton() const { return _submit; }
  ForgetKey* forgetKeyLink() const { return _forgetKey; }
  // What the sign-in button does: sign in, check the result, always end the loading state.
  void submit();
  void refresh();

 private:
  LoginViewModel& _model;
  TextFieldWidget* _email;
  TextFieldWidget* _key;
  ForgetKey* _forgetKey = nullptr;
  ImageButton* _submit;
};

// The sign-in route: it leaves full-screen mode, waits for the stored token's check and then
// moves on to the home screen, or shows the form on its background picture.
class LoginView : public QWidget {
  Q_OBJECT
 public:
  using ServicesFactory = std::function<LoginServices()>;
  explicit LoginView(ServicesFactory services = &LoginServices::fromRegistry, QWidget* parent = nullptr);
  ~LoginView() override;

  LoginViewModel& model() const { return *_model; }
  LoginForm* form() const { return _form; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void rebuild();

  std::unique_ptr<LoginViewModel> _model;
  LoginDecorationImage* _background;
  LoginForm* _form = nullptr;
  RequestLoading* _loading;
  bool _leaving = false;
  SubscriptionHolder _subscriptions;
};

}  // namespace fluzz
