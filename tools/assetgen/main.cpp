// assetgen: draws, synthesises and writes every picture, skeleton, sound and catalog document
// of the game. Deterministic: two runs write identical bytes.
//
//   assetgen --bin DIR --content DIR      assets/ and sounds/ into DIR, the served tree into DIR
//   assetgen --preview DIR                review sheets (PNG) of every pet and UI picture
//   assetgen --icons DIR --icon-name NAME the application icon set, DIR/hicolor/NxN/apps/NAME.png

#include "generator.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  // Drawing text needs a GUI application; no window is ever shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  assetgen::GeneratorOptions options;
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    auto next = [&]() -> QString {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "assetgen: %s needs a value\n", qPrintable(a));
        std::exit(2);
      }
      return args[++i];
    };
    if (a == "--bin") {
      options.out.bin = next();
    } else if (a == "--content") {
      options.out.content = next();
    } else if (a == "--preview") {
      options.previewDir = next();
    } else if (a == "--icons") {
      options.iconsDir = next();
    } else if (a == "--icon-name") {
      options.iconName = next();
    } else {
      std::fprintf(stderr,
                   "usage: assetgen --bin DIR --content DIR [--preview DIR] [--icons DIR --icon-name NAME]\n"
                   "       assetgen --preview DIR\n");
      return 2;
    }
  }
  if (options.out.bin.isEmpty() && options.out.content.isEmpty() && options.previewDir.isEmpty() &&
      options.iconsDir.isEmpty()) {
    std::fprintf(stderr, "usage: assetgen --bin DIR --content DIR [--preview DIR]\n");
    return 2;
  }
  // The icon name becomes a file name: letters, digits, '.', '-' and '_' only.
  static const QRegularExpression iconName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]*$"));
  if (!iconName.match(options.iconName).hasMatch()) {
    std::fprintf(stderr, "assetgen: --icon-name must be a plain file name\n");
    return 2;
  }
  try {
    assetgen::runGenerator(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
