#pragma once

#include <QString>

namespace fluzz {

// "idle_idle_1" → "idleIdle1": the first piece lower-cased, every further piece with its first
// character upper-cased and the rest lower-cased; empty pieces add nothing.
QString snakeCaseToCamelCase(const QString& text);

}  // namespace fluzz
