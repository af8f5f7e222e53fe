// The forgotten-key screens: the phone row's leading-zero rule, the country menu's search, the
// confirmation's countdown on a manual clock, and key reminders against the real fluzz-server
// (the key reaches the server's outbox; an unknown account gets its error text and code).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "client_test_env.h"
#include "data/country_code.h"
#include "service/app_settings.h"
#include "service/conststring_service.h"
#include "utils/clock.h"
#include "utils/get_lang_text.h"
#include "utils/singleton.h"
#include "widgets/login/custom_dropdown_button.h"
#include "widgets/login/login_forget_key.h"
#include "widgets/login/login_view.h"
#include "widgets/login/resend_countdown.h"
#include "widgets/share/dialog_content.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/form_button.h"
#include "widgets/share/image_sequence_animation.h"
#include "widgets/share/navigator.h"
#include "widgets/share/text_field.h"

namespace fluzz::test {
namespace {

using server::testing::runServerCommand;

// Texts of the keys these screens show, so that each test can tell them apart.
nlohmann::json screenTexts() {
  nlohmann::json texts = nlohmann::json::array();
  for (const char* key :
       {"ForgetKeyTitle", "AccountPlaceholder", "UserPhonePlaceholder", "SendButtonTexthodler",
        "ForgetKeyHint", "SMSSentHint", "SendKeyAgainHint", "AccountErrorHint", "PhoneInconsistentHint",
        "LoginPasswordIncorrect", "AccountServerErrorCommonHint"}) {
    // Key and language are both visible in the text, for example "zh:AccountErrorHint", so a wrong
    // key or a wrong language shows in the failure message.
    texts.push_back({{"id", key}, {"en", std::string("en:") + key}, {"zh_tw", std::string("zh:") + key}});
  }
  return texts;
}

// Holds a shown Navigator with recognisable texts loaded, in which the tests open the
// forgotten-key dialog. The helpers return null when a dialog or its content is absent, so the
// tests assert on the result before using it.
class ForgetKeyTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    // The texts are loaded before a screen is built, so the widgets find them when they look up
    // their labels.
    Singleton::getInstance<ConststringService>().initData(screenTexts());
    navigator = std::make_unique<Navigator>();
    navigator->resize(800, 700);
    navigator->show();
  }
  void TearDown() override {
    // Destroys the dialogs, and with them their running countdowns, before the clock is removed
    // and the base fixture is taken down.
    navigator.reset();
    Clock::install(nullptr);
    ClientTest::TearDown();
  }

  // Looks the text up in the language currently in effect, so expectations need no language prefix
  // of their own.
  static QString text(const char* key) { return getLangText(QString::fromLatin1(key)); }

  // Opens the forgotten-key dialog as the link on the form does.
  LoginForgetKey* openDialog() {
    DialogRoute* route = ForgetKey::openForgetKeyDialog(navigator.get());
    // No route means the dialog did not open; the null is passed on for the test's assertion to
    // catch.
    if (!route) return nullptr;
    return route->findChild<LoginForgetKey*>();
  }

  static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

  DialogContent* topDialogContent() const {
    auto shown = navigator->dialogs();
    // The last dialog in the list is the topmost one, so an error shown over the forgotten-key
    // dialog is found here.
    return shown.empty() ? nullptr : shown.back()->findChild<DialogContent*>();
  }

  std::unique_ptr<Navigator> navigator;
};

TEST_F(ForgetKeyTest, WithTaiwanChosenALeadingZeroIsRefusedAndAnotherCountryTakesIt) {
  LoginForgetKey* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  PhoneRow* row = dialog->phoneRow();
  TextFieldWidget* phone = row->phoneField();
  // Taiwan is preset without a choice, which is why the zero rule applies from the first key.
  EXPECT_EQ(dialog->selectedCode(), 886);
  EXPECT_EQ(row->countrySelector()->selectedLabel(), QStringLiteral("TW+886"));

  QTest::keyClicks(phone, QStringLiteral("0"));
  EXPECT_EQ(phone->text(), QString()) << "886: a number does not begin with 0";
  QTest::keyClicks(phone, QStringLiteral("912"));
  // The refused 0 leaves no trace: the digits typed after it stand alone.
  EXPECT_EQ(phone->text(), QStringLiteral("912"));
  // A 0 put in front of what is there leaves the field empty.
  phone->setCursorPosition(0);
  QTest::keyClicks(phone, QStringLiteral("0"));
  EXPECT_EQ(phone->text(), QString());

  // Canada, picked from the open menu.
  click(row->countrySelector());
  CountryMenu* menu = row->countrySelector()->menu();
  // menu() is null while the menu is closed, so this checks that the click opened it.
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->isVisible());
  // Rows are addressed by value, country letters and dialling code joined by an underscore, while
  // the closed box shows them with a plus sign.
  QWidget* canada = menu->itemFor(QStringLiteral("CA_1"));
  ASSERT_NE(canada, nullptr);
  click(canada);
  EXPECT_EQ(row->countrySelector()->menu(), nullptr) << "picking closes the menu";
  EXPECT_EQ(row->countrySelector()->selectedValue(), QStringLiteral("CA_1"));
  EXPECT_EQ(row->countrySelector()->selectedLabel(), QStringLiteral("CA+1"));
  EXPECT_EQ(dialog->selectedCode(), 1);

  QTest::keyClicks(phone, QStringLiteral("0412"));
  // The zero rule belongs to Taiwan's code: under 1 the same kind of entry is kept whole.
  EXPECT_EQ(phone->text(), QStringLiteral("0412"));
  // The dialling code is put straight in front of the typed number: 1 and 0412 give 10412, with
  // the zero kept.
  EXPECT_EQ(dialog->fullPhone(), QStringLiteral("10412"));
}

TEST_F(ForgetKeyTest, TheSearchKeepsTheRowsWhoseValueHoldsTheText) {
  LoginForgetKey* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  CustomDropdownButton* selector = dialog->phoneRow()->countrySelector();
  click(selector);
  CountryMenu* menu = selector->menu();
  ASSERT_NE(menu, nullptr);
  // With nothing typed in the search the full list is shown.
  EXPECT_EQ(menu->shownValues().size(), 193);
  EXPECT_EQ(menu->list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_LE(menu->panel()->height(), CountryMenu::kMaxHeight);
  EXPECT_LE(menu->panel()->width(), CountryMenu::kMaxWidth);

  QTest::keyClicks(menu->searchField(), QStringLiteral("1"));
  const QStringList shown = menu->shownValues();
  for (const char* value : {"US_1", "CA_1", "BS_1242"})
    EXPECT_TRUE(shown.contains(QLatin1String(value))) << value;
  // Works the expected result out again from the country table. Checking each row and then the
  // total also catches a row that is shown twice or does not belong.
  int expected = 0;
  for (const Country& country : countries()) {
    const bool hasOne = country.value().contains(QLatin1Char('1'));
    expected += hasOne ? 1 : 0;
    EXPECT_EQ(shown.contains(country.value()), hasOne) << country.value().toStdString();
  }
  EXPECT_EQ(shown.size(), expected);
  // Guards against a search that filters nothing, which the check of the three sample rows alone
  // would let through.
  EXPECT_LT(shown.size(), 193);

  const struct {
    const char* search;
    QStringList shown;
  } cases[] = {{"TW", {"TW_886"}}, {"W_8", {"TW_886"}}, {"886", {"TW_886"}}, {"tw", {}}, {"CA_", {"CA_1"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    // setText replaces the earlier search, whereas typed keys would be added to the 1 already
    // there.
    menu->searchField()->setText(QString::fromLatin1(c.search));
    EXPECT_EQ(menu->shownValues(), c.shown);
  }

  // Escape closes the menu; the choice stays.
  QTest::keyClick(menu->searchField(), Qt::Key_Escape);
  EXPECT_EQ(selector->menu(), nullptr);
  // None of the searches above may change the selection; only picking a row does.
  EXPECT_EQ(selector->selectedValue(), QStringLiteral("TW_886"));
}

TEST_F(ForgetKeyTest, TheSendButtonWaitsForBothFields) {
  LoginForgetKey* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  FormButton* send = dialog->sendButton();
  EXPECT_EQ(send->width(), 198);
  EXPECT_EQ(send->height(), 58);
  EXPECT_EQ(send->label(), text("SendButtonTexthodler"));
  EXPECT_FALSE(send->isEnabledForTaps());
  QTest::keyClicks(dialog->emailField(), QStringLiteral("a@b.c"));
  EXPECT_FALSE(send->isEnabledForTaps()) << "no phone yet";
  // One digit is enough: the button asks for a filled field, not for a complete number.
  QTest::keyClicks(dialog->phoneRow()->phoneField(), QStringLiteral("9"));
  EXPECT_TRUE(send->isEnabledForTaps());
  // The button follows the fields both ways, so emptying one after both were filled closes it
  // again.
  dialog->emailField()->clear();
  EXPECT_FALSE(send->isEnabledForTaps());
}

TEST_F(ForgetKeyTest, TheResendButtonCountsDownAndOpensOnTheTickAfterZero) {
  auto clock = std::make_shared<ManualClock>();
  // Has to come before the dialog is built, because its countdown is already running at 60 once
  // the constructor is done.
  Clock::install(clock);
  // Made on the stack and never shown, so the test drives the countdown itself through poll().
  SuccessDialog dialog(
      std::make_shared<LoginViewModel>(Singleton::getInstance<AppSettings>(), LoginServices::fromRegistry()),
      QStringLiteral("mia@example.org"), QStringLiteral("886912345678"));
  FormButton* resend = dialog.resendButton();
  const QString hint = text("SendKeyAgainHint");
  EXPECT_EQ(resend->width(), 208);
  EXPECT_EQ(resend->label(), QStringLiteral("60S ") + hint);
  EXPECT_FALSE(resend->isEnabledForTaps());

  // Nothing moves until a second has passed on the clock.
  clock->advanceMs(999);
  // At 999 ms no whole second has passed, so polling must not count down yet.
  dialog.countdown().poll();
  EXPECT_EQ(resend->label(), QStringLiteral("60S ") + hint);

  // The 999 ms from above are still on the clock, so after the first round 1999 ms have passed,
  // one whole second, and the label shows 59. Each further round adds exactly one tick until 1 is
  // left.
  for (int left = 59; left >= 1; --left) {
    clock->advanceMs(1000);
    dialog.countdown().poll();
    ASSERT_EQ(resend->label(), QString::number(left) + QStringLiteral("S ") + hint);
    ASSERT_FALSE(resend->isEnabledForTaps());
  }
  clock->advanceMs(1000);
  dialog.countdown().poll();
  // At zero the number and its S vanish and only the space before the hint remains.
  EXPECT_EQ(resend->label(), QStringLiteral(" ") + hint);
  EXPECT_FALSE(resend->isEnabledForTaps()) << "0 reached: the next tick opens the button";
  EXPECT_TRUE(dialog.countdown().isRunning());

  // This is the 61st tick: sixty lead from 60 to 0, and one more opens the button and stops the
  // timer.
  clock->advanceMs(1000);
  dialog.countdown().poll();
  EXPECT_TRUE(resend->isEnabledForTaps());
  EXPECT_EQ(resend->label(), QStringLiteral(" ") + hint);
  EXPECT_FALSE(dialog.countdown().isRunning()) << "the timer stops once resending is possible";
}

TEST(ResendCountdown, AStalledLoopCatchesUpTheSecondsItMissed) {
  auto clock = std::make_shared<ManualClock>();
  Clock::install(clock);
  int changes = 0;
  ResendCountdown countdown([&] { ++changes; });
  countdown.restart();
  // Three whole seconds fit into 3500 ms, so a single poll has to take off three: 60 - 3 = 57.
  clock->advanceMs(3500);
  countdown.poll();
  EXPECT_EQ(countdown.secondsLeft(), 57);
  countdown.stop();
  // Time passing after stop() must not be made up by a later poll, or 57 would have dropped to 52.
  clock->advanceMs(5000);
  countdown.poll();
  EXPECT_EQ(countdown.secondsLeft(), 57) << "stopped: no more ticks";
  // A plain test without a fixture, so it has to remove its clock itself.
  Clock::install(nullptr);
}

// Adds a running server to the dialog tests, so that sending a reminder goes through a real
// request and its effect can be read from the server's outbox.
class ForgetKeyServerTest : public ForgetKeyTest {
 protected:
  void SetUp() override {
    ForgetKeyTest::SetUp();
    startServer();
  }

  std::string outbox() const {
    // Runs the server's own command line on the database and clock file of the running server, so
    // the listing shows what that server has queued.
    auto listing = runServerCommand(
        {"outbox", "--db", server->db(), "--clock-file", (server->dir() / "clock").string()});
    // Only an expectation, so the output is still returned and can appear in the caller's message.
    EXPECT_EQ(listing.exitCode, 0);
    return listing.out;
  }

  // Fills the dialog and presses the send button as a user would.
  static void send(LoginForgetKey& dialog, const QString& email, const QString& phone) {
    QTest::keyClicks(dialog.emailField(), email);
    QTest::keyClicks(dialog.phoneRow()->phoneField(), phone);
    // Checked before the click, so that a form that is not ready fails here and not as a timeout
    // while waiting for the reply.
    ASSERT_TRUE(dialog.sendButton()->isEnabledForTaps());
    click(dialog.sendButton());
  }
};

TEST_F(ForgetKeyServerTest, AReminderReachesTheOutboxAndOpensTheConfirmation) {
  // The link on the sign-in form opens the dialog.
  auto* view = new LoginView;
  navigator->replace(view, 0);
  // The view first checks for an existing sign-in; the form and its link are used only after that
  // has ended.
  ASSERT_TRUE(waitUntil([&] { return !view->model().isChecking(); }, 10000));
  ASSERT_NE(view->form()->forgetKeyLink(), nullptr);
  EXPECT_EQ(view->form()->forgetKeyLink()->text(), text("ForgetKeyTitle"));
  click(view->form()->forgetKeyLink());
  ASSERT_EQ(navigator->dialogs().size(), 1u);
  auto* box = navigator->dialogs().front()->findChild<ForgetKeyDialog*>();
  ASSERT_NE(box, nullptr);
  LoginForgetKey* dialog = box->content();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(box->size(), QSize(600, 410));

  // Taken before sending, so that finding the message later proves this click caused it.
  ASSERT_EQ(outbox().find("Your Fluzz app key"), std::string::npos) << "nothing sent yet";
  send(*dialog, QString::fromStdString(email), QStringLiteral("912345678"));
  // These three are checked right after the click, before the test waits for the reply, because
  // they hold only while the request is running.
  EXPECT_TRUE(dialog->isSending());
  EXPECT_TRUE(box->loading()->isVisible()) << "the loading animation while the request runs";
  EXPECT_FALSE(dialog->sendButton()->isEnabledForTaps()) << "no second request while one runs";

  // The confirmation is stacked on the forgotten-key dialog, so success shows as a second open
  // dialog.
  ASSERT_TRUE(waitUntil([&] { return navigator->dialogs().size() == 2; }, 15000));
  EXPECT_FALSE(dialog->isSending());
  EXPECT_FALSE(box->loading()->isVisible());
  auto* confirmation = navigator->dialogs().back()->findChild<SuccessDialog*>();
  ASSERT_NE(confirmation, nullptr);
  EXPECT_EQ(confirmation->resendButton()->label(), QStringLiteral("60S ") + text("SendKeyAgainHint"));
  EXPECT_TRUE(confirmation->countdown().isRunning());

  const std::string listing = outbox();
  EXPECT_NE(listing.find("Your Fluzz app key"), std::string::npos) << listing;
  // The number arrives with its dialling code in front: 886 and 912345678.
  EXPECT_NE(listing.find("886912345678"), std::string::npos) << listing;
  EXPECT_NE(countRequests(*server, "/account/sendappkey"), 0);

  // Closing the confirmation leaves the forgotten-key dialog open beneath.
  QPointer<SuccessDialog> gone(confirmation);
  navigator->pop();
  ASSERT_EQ(navigator->dialogs().size(), 1u);
  // Objects released with deleteLater() go only when their deferred-delete event is handled;
  // sending those events here makes the deletion visible to the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull()) << "the confirmation and its timer go with the route";
  EXPECT_EQ(navigator->dialogs().front()->findChild<LoginForgetKey*>(), dialog);
}

TEST_F(ForgetKeyServerTest, AReminderForAnUnknownAccountShowsItsErrorAndCode) {
  LoginForgetKey* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  send(*dialog, QStringLiteral("nobody@example.org"), QStringLiteral("912345678"));
  // A failure also opens a second dialog, so the count alone does not tell it from success; the
  // content checked below does.
  ASSERT_TRUE(waitUntil([&] { return navigator->dialogs().size() == 2; }, 15000));
  DialogContent* content = topDialogContent();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->messageText(), text("AccountErrorHint"));
  EXPECT_EQ(content->detailText(), QStringLiteral("[10037]"));
  // An error dialog is not enough: the server must not have queued a key for the unknown account
  // either.
  EXPECT_EQ(outbox().find("Your Fluzz app key"), std::string::npos);

  // Its button is the form button "確認"; it closes the error and clears the model's error,
  // and the forgotten-key dialog stays, still filled.
  auto* confirm = content->buttonRow()->findChild<FormButton*>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->label(), QStringLiteral("確認"));
  EXPECT_EQ(confirm->size(), QSize(198, 58));
  click(confirm);
  // Waits instead of checking at once, since the dialog may close only after the event loop has
  // run.
  ASSERT_TRUE(waitUntil([&] { return navigator->dialogs().size() == 1; }, 2000));
  EXPECT_FALSE(dialog->model().hasError());
  EXPECT_EQ(dialog->emailField()->text(), QStringLiteral("nobody@example.org"));
  // The dialog is ready for another try: its fields are kept and the button is open again.
  EXPECT_TRUE(dialog->sendButton()->isEnabledForTaps());
}

TEST_F(ForgetKeyServerTest, AWrongPhoneShowsItsErrorAndCode) {
  LoginForgetKey* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  // The account exists and only the phone differs from the one used for the successful reminder,
  // so this error has a different text and code from the unknown account's.
  send(*dialog, QString::fromStdString(email), QStringLiteral("911111111"));
  ASSERT_TRUE(waitUntil([&] { return navigator->dialogs().size() == 2; }, 15000));
  DialogContent* content = topDialogContent();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->messageText(), text("PhoneInconsistentHint"));
  EXPECT_EQ(content->detailText(), QStringLiteral("[10034]"));
}

}  // namespace
}  // namespace fluzz::test
