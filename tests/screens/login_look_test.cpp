// How the sign-in screens look: the form with its forgotten-key link, the forgotten-key dialog
// with the country menu open, and the confirmation, checked at the places whose colours are
// given. With FLUZZ_CAPTURE_DIR set the pictures are kept there (under Xvfb, run with
// QT_QPA_PLATFORM=xcb, the screen as the X server shows it).
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "client_test_env.h"
#include "service/conststring_service.h"
#include "utils/singleton.h"
#include "widgets/login/custom_dropdown_button.h"
#include "widgets/login/login_forget_key.h"
#include "widgets/login/login_view.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/form_button.h"
#include "widgets/share/navigator.h"
#include "widgets/share/text_field.h"

namespace fluzz::test {
namespace {

// qRgb() makes fully opaque values, so these can be compared directly with the pixels of an opaque
// picture.
const QRgb kDark = qRgb(0x38, 0x37, 0x32);
const QRgb kYellow = qRgb(0xfc, 0xdd, 0x03);
const QRgb kWhite = qRgb(0xff, 0xff, 0xff);
const QRgb kTrack = qRgb(0x7e, 0x7d, 0x75);

// Draws the sign-in screens in an 800 by 700 window and compares single pixels with fixed colours.
// capture() takes a picture of the current state, and at() turns a point inside a widget into a
// point in that picture.
class LoginLookTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    nlohmann::json texts = nlohmann::json::array();
    const std::pair<const char*, const char*> entries[] = {
        {"AccountPlaceholder", "請輸入帳號 E-mail"},
        {"ProductKeyPlaceholder", "請輸入產品金鑰"},
        {"ForgetKeyTitle", "忘記金鑰"},
        {"UserPhonePlaceholder", "請輸入手機號碼"},
        {"SendButtonTexthodler", "傳送"},
        {"ForgetKeyHint", "金鑰將以簡訊傳送至帳號綁定的手機"},
        {"SMSSentHint", "簡訊已傳送"},
        {"SendKeyAgainHint", "重新傳送"}};
    // The English text is the key itself, so a label in the wrong language stands out in a
    // picture.
    for (const auto& [key, zh] : entries) texts.push_back({{"id", key}, {"en", key}, {"zh_tw", zh}});
    Singleton::getInstance<ConststringService>().initData(texts);
    navigator = std::make_unique<Navigator>();
    navigator->setWindowTitle(QStringLiteral("fluzz"));
    navigator->resize(800, 700);
    navigator->show();
    // Waits until the window system has really put the window up, before anything is drawn from
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(navigator.get()));
  }
  void TearDown() override {
    navigator.reset();
    ClientTest::TearDown();
  }

  // The navigator as drawn now; kept as `name`.png when pictures are asked for.
  QImage capture(const QString& name) {
    // The condition is never true, so this simply runs the event loop for 150 ms and lets pending
    // layout and painting finish before the picture is taken.
    waitUntil([] { return false; }, 150);
    // Renders the widget tree itself, so the checks do not depend on what else is on the screen.
    QImage picture = navigator->grab().toImage();
    const QString dir = qEnvironmentVariable("FLUZZ_CAPTURE_DIR");
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
      // Only with a real X server is there a screen to photograph; the extra picture shows the
      // whole screen and is not used by the checks.
      if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name +
                                                             QStringLiteral("-screen.png"));
      }
    }
    return picture;
  }
  // Navigator coordinates match the picture's pixels one to one at a device pixel ratio of 1.
  QPoint at(QWidget* w, QPoint local) const { return w->mapTo(navigator.get(), local); }

  std::unique_ptr<Navigator> navigator;
};

// One walk through the screens in order: each picture builds on the state the steps before it
// left, so moving a step changes what the later pixel checks see.
TEST_F(LoginLookTest, FormDialogMenuAndConfirmation) {
  auto* view = new LoginView;
  navigator->replace(view, 0);
  ASSERT_TRUE(waitUntil([&] { return !view->model().isChecking(); }, 10000));
  QTest::keyClicks(view->form()->emailField(), QStringLiteral("mia@example.org"));

  QImage form = capture(QStringLiteral("1-login-form"));
  TextFieldWidget* email = view->form()->emailField();
  EXPECT_EQ(email->width(), 350 - 40 - 8) << "icon 40, gap 8, the field the rest of 350";
  EXPECT_EQ(email->height(), 40);
  // At half height, x = 1 lies inside the 4 px outline and x = 6 just past it, so the two checks
  // together cover border and fill.
  EXPECT_EQ(form.pixel(at(email, {1, email->height() / 2})), kWhite) << "the 4 px outline";
  EXPECT_EQ(form.pixel(at(email, {6, email->height() / 2})), kDark) << "the dark fill";
  ForgetKey* link = view->form()->forgetKeyLink();
  EXPECT_EQ(link->width(), 340);
  EXPECT_TRUE(link->isVisible());

  // The forgotten-key dialog with the country menu open.
  ForgetKey::openForgetKeyDialog(view);
  ASSERT_EQ(navigator->dialogs().size(), 1u);
  auto* box = navigator->dialogs().front()->findChild<ForgetKeyDialog*>();
  ASSERT_NE(box, nullptr);
  LoginForgetKey* dialog = box->content();
  CustomDropdownButton* selector = dialog->phoneRow()->countrySelector();
  EXPECT_EQ(dialog->phoneRow()->size(), QSize(350, 40));
  EXPECT_GE(selector->width(), 100);
  QImage closed = capture(QStringLiteral("2-forget-key-dialog"));
  EXPECT_EQ(closed.pixel(at(selector, {selector->width() / 2, 1})), kWhite) << "the closed box's border";
  EXPECT_EQ(closed.pixel(at(selector, {8, selector->height() / 2})), kDark) << "the closed box's fill";
  FormButton* send = dialog->sendButton();
  // Grey is recognised by equal red, green and blue, whatever its brightness.
  const QRgb disabled = closed.pixel(at(send, {send->width() / 2, 6}));
  EXPECT_EQ(qRed(disabled), qGreen(disabled)) << "disabled: grey";
  EXPECT_EQ(qGreen(disabled), qBlue(disabled)) << "disabled: grey";

  QTest::mouseClick(selector, Qt::LeftButton, {}, selector->rect().center());
  CountryMenu* menu = selector->menu();
  ASSERT_NE(menu, nullptr);
  QImage open = capture(QStringLiteral("3-country-menu-open"));
  QWidget* panel = menu->panel();
  // Both positions are in the coordinates of the menu's parent. The panel therefore starts 5 px
  // left of the box and covers its lowest 10 px.
  EXPECT_EQ(panel->pos(),
            selector->mapTo(menu->parentWidget(), QPoint(0, selector->height())) + QPoint(-5, -10))
      << "shifted (-5, -10) from below the closed box";
  // Row 0 is border and row 3 already fill, so the border must be at most 3 px thick here.
  EXPECT_EQ(open.pixel(at(panel, {panel->width() / 2, 0})), kWhite) << "the menu's white border";
  EXPECT_EQ(open.pixel(at(panel, {panel->width() / 2, 3})), kDark) << "the menu's dark fill";
  EXPECT_EQ(open.pixel(at(menu->searchField(), {menu->searchField()->width() / 2, 4})), kWhite)
      << "the white search field";
  QWidget* bar = menu->list()->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible()) << "the scrollbar is always shown";
  EXPECT_EQ(bar->width(), 5);
  // x = 2 is the middle of the 5 px bar. The list has not been scrolled, so the thumb is at the
  // top and the track shows near the bottom.
  EXPECT_EQ(open.pixel(at(bar, {2, 4})), kYellow) << "the thumb at the top";
  EXPECT_EQ(open.pixel(at(bar, {2, bar->height() - 4})), kTrack) << "the track below it";
  // Closed so that the menu is gone from the next picture and typing goes to the fields beneath.
  selector->closeMenu();

  // Filled in, the send button shows its yellow picture.
  QTest::keyClicks(dialog->emailField(), QStringLiteral("mia@example.org"));
  QTest::keyClicks(dialog->phoneRow()->phoneField(), QStringLiteral("912345678"));
  QImage filled = capture(QStringLiteral("3b-forget-key-filled"));
  const QRgb enabled = filled.pixel(at(send, {send->width() / 2, send->height() / 2 + 14}));
  // Yellow has far more red than blue: kYellow has 252 against 3, while a grey has no difference
  // at all. The margin of 60 allows for shading in the picture.
  EXPECT_GT(qRed(enabled), qBlue(enabled) + 60) << "enabled: the yellow picture";

  // The confirmation over it.
  DialogWrapperDef def;
  def.showCloseButton = true;
  def.content = [dialog]() -> QWidget* {
    // SuccessDialog wants a shared pointer, but this model belongs to the forgotten-key dialog.
    // The deleter does nothing so that the model is not destroyed twice, and the dialog must stay
    // open beneath for as long as the confirmation uses it.
    return new SuccessDialog(std::shared_ptr<LoginViewModel>(&dialog->model(), [](LoginViewModel*) {}),
                             QStringLiteral("mia@example.org"), QStringLiteral("886912345678"));
  };
  navigator->pushDialog(new DialogWrapper(std::move(def)));
  auto* confirmation = navigator->dialogs().back()->findChild<SuccessDialog*>();
  ASSERT_NE(confirmation, nullptr);
  QImage success = capture(QStringLiteral("4-confirmation"));
  FormButton* resend = confirmation->resendButton();
  EXPECT_EQ(resend->size(), QSize(208, 58));
  // The confirmation begins a fresh countdown at 60, in front of the zh_tw text loaded in SetUp().
  EXPECT_EQ(resend->label(), QStringLiteral("60S 重新傳送"));
}

}  // namespace
}  // namespace fluzz::test
