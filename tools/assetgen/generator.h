#pragma once

#include "output.h"

namespace assetgen {

struct GeneratorOptions {
  OutputRoots out;     // empty folders are skipped
  QString previewDir;  // review sheets; empty = none
};

void runGenerator(const GeneratorOptions& options);

}  // namespace assetgen
