// The sign-in screen against the real fluzz-server: the form signs in and leads to the home
// screen; a wrong key shows the error with its code, and the keyboard alone tries again; a
// stored valid token skips the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "client_test_env.h"
#include "service/account_service.h"
#include "service/conststring_service.h"
#include "support/await_task.h"
#include "utils/get_lang_text.h"
#include "utils/singleton.h"
#include "widgets/home/home_view.h"
#include "widgets/login/login_view.h"
#include "widgets/share/dialog_content.h"
#include "widgets/share/image_button.h"
#include "widgets/share/navigator.h"
#include "widgets/share/text_field.h"

namespace fluzz::test {
namespace {

class LoginViewTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    startServer();
    navigator = std::make_unique<Navigator>();
    navigator->resize(800, 700);
    navigator->show();
  }
  void TearDown() override {
    navigator.reset();
    ClientTest::TearDown();
  }

  LoginView* showLogin() {
    auto* view = new LoginView;
    navigator->replace(view, 0);
    return view;
  }
  // Types into the form and presses the sign-in button as a user would.
  static void signIn(LoginView& view, const QString& email, const QString& key) {
    ImageButton* submit = view.form()->submitButton();
    EXPECT_TRUE(submit->isDisabled()) << "empty fields";
    QTest::keyClicks(view.form()->emailField(), email);
    EXPECT_TRUE(submit->isDisabled()) << "the key is still empty";
    QTest::keyClicks(view.form()->keyField(), key);
    ASSERT_FALSE(submit->isDisabled());
    QTest::mouseClick(submit, Qt::LeftButton, {}, submit->rect().center());
  }

  std::unique_ptr<Navigator> navigator;
};

TEST_F(LoginViewTest, TheFormSignsInAndTheHomeScreenFollows) {
  LoginView* view = showLogin();
  ASSERT_TRUE(waitUntil([&] { return !view->model().isChecking(); }, 10000));
  EXPECT_TRUE(view->form()->isVisible()) << "no stored token: the form";
  signIn(*view, QString::fromStdString(email), QString::fromStdString(appKey));
  ASSERT_TRUE(waitUntil([&] { return qobject_cast<HomeView*>(navigator->current()) != nullptr; }, 15000));
  EXPECT_TRUE(awaitTask(Singleton::getInstance<AccountService>().getToken()).has_value());

  // The next start finds the stored token and goes on without the form.
  LoginView* again = showLogin();
  bool formShown = false;
  ASSERT_TRUE(waitUntil(
      [&] {
        if (navigator->current() == again && again->form()->isVisible()) formShown = true;
        return qobject_cast<HomeView*>(navigator->current()) != nullptr;
      },
      15000));
  EXPECT_FALSE(formShown);
}

TEST_F(LoginViewTest, AWrongKeyShowsTheErrorWithItsCodeAndTheFormStays) {
  Singleton::getInstance<ConststringService>().initData(nlohmann::json::array(
      {{{"id", "LoginPasswordIncorrect"}, {"en", "Wrong key"}, {"zh_tw", "金鑰錯誤"}}}));
  LoginView* view = showLogin();
  ASSERT_TRUE(waitUntil([&] { return !view->model().isChecking(); }, 10000));
  signIn(*view, QString::fromStdString(email), QStringLiteral("not-the-key"));
  ASSERT_TRUE(waitUntil([&] { return !navigator->dialogs().empty(); }, 15000));
  auto* content = navigator->dialogs().front()->findChild<DialogContent*>();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->detailText(), QStringLiteral("[10003]"));
  EXPECT_EQ(content->messageText(), getLangText(QStringLiteral("LoginPasswordIncorrect")));
  EXPECT_FALSE(content->messageText().isEmpty());
  EXPECT_EQ(navigator->current(), view);
  EXPECT_EQ(view->form()->emailField()->text(), QString::fromStdString(email)) << "the form stays filled";
  EXPECT_EQ(view->form()->keyField()->text(), QStringLiteral("not-the-key"));
  ASSERT_TRUE(waitUntil([&] { return !view->model().isRequestLoading(); }, 5000));
  EXPECT_FALSE(view->form()->submitButton()->isDisabled()) << "ready for another try";

  // Another try by keyboard alone: Return closes the error and gives the keyboard back to the
  // key, which is typed again and sent with Return.
  TextFieldWidget* key = view->form()->keyField();
  navigator->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(navigator.get()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(navigator->dialogs().empty());
  key->setFocus();
  key->selectAll();
  QTest::keyClicks(key, QString::fromStdString(appKey));
  QTest::keyClick(key, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return qobject_cast<HomeView*>(navigator->current()) != nullptr; }, 15000));
}

}  // namespace
}  // namespace fluzz::test
