#pragma once

#include <QString>

namespace fluzz {

class DialogRoute;
class Navigator;
struct UpdateCheckResult;

// Shows what the update check found: a newer release with its notes and a button that opens
// its page in the browser; or that this version is the newest; or why the check failed. The
// texts follow the chosen language. The dialog has a close button and nothing is downloaded.
DialogRoute* showUpdateDialog(Navigator& navigator, const UpdateCheckResult& result,
                              const QString& currentVersion);

}  // namespace fluzz
