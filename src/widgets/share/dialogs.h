#pragma once

// The program's one-button dialogs, each in the common 600 × 410 frame on
// "assets/images/ui_pop_tooltip_03.png" with a confirm icon, shown as modal routes.

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <optional>

#include "widgets/share/dialog_content.h"

namespace fluzz {

class DialogRoute;
class ErrorMixin;
class Navigator;

inline constexpr const char* kConfirmImage = "assets/images/btn_confirm_ye.png";

// The button row of the program's dialogs: one confirm icon running the confirm action.
QWidget* defaultCloseButton(std::function<void()> confirm);

// The common frame holding `message`, the optional detail and one confirm icon (or the row
// `buttons` builds). A tap on the button closes the dialog and then runs `afterClose`. The
// dialog cannot be dismissed otherwise.
DialogRoute* showConfirmDialog(Navigator& navigator, const QString& message,
                               const std::optional<QString>& detail, std::function<void()> afterClose,
                               DialogContent::ButtonRowBuilder buttons = {});

// The load-error dialog of the loading screen: completes when the user has confirmed and the
// dialog has closed (or the navigator went away).
QCoro::Task<> loadErrorDialog(Navigator& navigator, QString message);

// An error by its text key: the key's text in the current language, or the text of
// "AccountServerErrorCommonHint" when the key is absent (a code the table does not know), with
// the code as detail. Confirming closes the dialog, then runs `afterClose`. This is the dialog
// the sign-in model asks for when a sign-in failed.
DialogRoute* showKeyedErrorDialog(Navigator& navigator, const std::optional<QString>& key,
                                  std::optional<int> code, std::function<void()> afterClose,
                                  DialogContent::ButtonRowBuilder buttons = {});

// A failure the program cannot go on from (the user's data could not be loaded after a valid
// sign-in): the text of `key` and one confirm icon that ends the program with exit code 0.
DialogRoute* showFatalDialog(Navigator& navigator, const QString& key, std::function<void(int)> exitProcess);

// The error of a view model: nothing when its message is empty; otherwise the message's text
// in the current language (or "AccountServerErrorCommonHint" for an unknown code) with the
// code as detail. Confirming closes the dialog, then clears the model's error. `model` must
// outlive the dialog or be cleared first: `onConfirm`, when given, replaces the reset.
// `buttons` builds the row from the confirm action (the confirm icon when not given).
DialogRoute* showErrorDialog(Navigator& navigator, ErrorMixin& model, std::function<void()> onConfirm = {},
                             DialogContent::ButtonRowBuilder buttons = {});

}  // namespace fluzz
