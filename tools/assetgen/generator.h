#pragma once

#include "output.h"

namespace assetgen {

struct GeneratorOptions {
  OutputRoots out;     // empty folders are skipped
  QString previewDir;  // review sheets; empty = none
  // The application icon set, as ICONS/hicolor/NxN/apps/<iconName>.png; empty = none.
  QString iconsDir;
  QString iconName = "fluzz";
};

void runGenerator(const GeneratorOptions& options);

}  // namespace assetgen
