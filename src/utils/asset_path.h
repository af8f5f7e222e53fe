#pragma once

#include <QString>

namespace fluzz {

// Where bundled files ("assets/images/...", "sounds/...") live: the folder named by the
// environment variable FLUZZ_ASSET_DIR when it is set; else the installed data folder found from
// the executable's folder (PREFIX/share/fluzz beside PREFIX/bin) when it exists; else the
// executable's folder itself (a build tree, where they are generated next to the program).
QString assetRoot();
// The absolute path of a bundled file given by its relative name, e.g. "assets/images/x.png".
QString assetPath(const QString& relative);
// The folder the window plug-ins are loaded from: the installed plug-in folder found from the
// executable's folder (PREFIX/lib/fluzz beside PREFIX/bin) when it exists, else the executable's
// folder (a build tree).
QString pluginFolder();

}  // namespace fluzz
