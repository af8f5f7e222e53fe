#include "generator.h"

#include "catalogs.h"

#include <QElapsedTimer>

#include <cstdio>

namespace assetgen {

void runGenerator(const GeneratorOptions& options) {
  QElapsedTimer timer;
  timer.start();
  if (!options.out.content.isEmpty()) writeCatalogs(options.out);
  std::printf("assetgen: done in %lld ms\n", static_cast<long long>(timer.elapsed()));
}

}  // namespace assetgen
