#pragma once

#include <QString>

namespace fluzz {

// Compares two dotted version texts component by component as decimal integers; a missing
// component counts as 0 ("2" equals "2.0.0"). Answers −1, 0 or 1. A component of either text
// that is not a decimal integer throws std::invalid_argument naming it.
int compareVersions(const QString& a, const QString& b);

}  // namespace fluzz
