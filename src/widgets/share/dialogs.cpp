/*
 * Opens modal dialogs, all of them through showConfirmDialog(): the keyed, fatal and load-error
 * variants only choose the message, the detail and what happens after closing, and
 * showErrorDialog() goes through the keyed one. A single confirm action serves the button row and,
 * with the default row, the keyboard as well. It closes the route first and runs the caller's
 * action second.
 */
#include "widgets/share/dialogs.h"

#include <QHBoxLayout>
#include <QPointer>

#include "utils/error_mixin.h"
#include "utils/get_lang_text.h"
#include "widgets/share/confirm_icon.h"
#include "widgets/share/dialog_content.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/navigator.h"

namespace fluzz {

QWidget* defaultCloseButton(std::function<void()> confirm) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ConfirmIcon(std::move(confirm), QString::fromLatin1(kConfirmImage)));
  return row;
}

DialogRoute* showConfirmDialog(Navigator& navigator, const QString& message,
                               const std::optional<QString>& detail, std::function<void()> afterClose,
                               DialogContent::ButtonRowBuilder buttons) {
  // Read before the default is filled in, since afterwards the builder is set in both cases.
  const bool onlyConfirm = !buttons;
  if (!buttons) buttons = defaultCloseButton;
  // The route does not exist yet when the content is built; the confirm action finds it.
  auto route = std::make_shared<QPointer<DialogRoute>>();
  // The copies of this action share one slot, which is filled after the push below. The slot is a
  // QPointer, so it turns null when the route is destroyed; the action then skips the close and
  // still runs `afterClose`.
  std::function<void()> confirm = [route, afterClose = std::move(afterClose)] {
    if (*route) {
      if ((*route)->outcome()->isClosed()) return;  // a key and a click in the same moment
      (*route)->close();
    }
    if (afterClose) afterClose();
  };
  DialogWrapperDef def;
  def.content = [message, detail, confirm, buttons = std::move(buttons)]() -> QWidget* {
    return new DialogContent(message, detail, confirm, buttons);
  };
  *route =
      navigator.pushDialog(new DialogWrapper(std::move(def)), DialogOptions{QColor(0, 0, 0, 0x8A), false});
  // With the confirm button as the only way out, the keyboard confirms too.
  if (onlyConfirm && *route) (*route)->setKeyAction(confirm);
  return *route;
}

QCoro::Task<> loadErrorDialog(Navigator& navigator, QString message) {
  DialogRoute* route = showConfirmDialog(navigator, message, std::nullopt, {});
  // The wait uses a shared copy of the outcome, so it does not depend on the route object living
  // until the dialog has closed.
  std::shared_ptr<DialogOutcome> outcome = route->outcome();
  co_await outcome->closed().future();
}

DialogRoute* showKeyedErrorDialog(Navigator& navigator, const std::optional<QString>& key,
                                  std::optional<int> code, std::function<void()> afterClose,
                                  DialogContent::ButtonRowBuilder buttons) {
  const QString message = getLangText(key ? *key : QStringLiteral("AccountServerErrorCommonHint"));
  // Code 503 becomes the text "503", which DialogContent shows as "[503]"; without a code the
  // detail line stays blank.
  const std::optional<QString> detail = code ? std::optional<QString>(QString::number(*code)) : std::nullopt;
  return showConfirmDialog(navigator, message, detail, std::move(afterClose), std::move(buttons));
}

DialogRoute* showFatalDialog(Navigator& navigator, const QString& key, std::function<void(int)> exitProcess) {
  return showConfirmDialog(navigator, getLangText(key), std::nullopt, [exitProcess = std::move(exitProcess)] {
    if (exitProcess) exitProcess(0);
  });
}

DialogRoute* showErrorDialog(Navigator& navigator, ErrorMixin& model, std::function<void()> onConfirm,
                             DialogContent::ButtonRowBuilder buttons) {
  const std::optional<QString>& key = model.errorMessage();
  // Empty and absent keys differ: an empty one means there is no error and yields a null route,
  // which callers must expect, while an absent one goes on to the common hint.
  if (key && key->isEmpty()) return nullptr;
  if (!onConfirm) onConfirm = [&model] { model.resetError(); };
  return showKeyedErrorDialog(navigator, key, model.errorCode(), std::move(onConfirm), std::move(buttons));
}

}  // namespace fluzz
