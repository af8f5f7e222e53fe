// Screens captured at a scale factor of 2 are drawn from the pictures made at twice the
// resolution: their edges are sharper than those of the 1x capture scaled up (and than those of
// the same screen drawn at 2x from the plain pictures), while their layout is the 1x layout. The
// screens: a dialog (a framed box, a close button, a picture button, a nine-slice name tooltip)
// and the screen of a failed start.
//
// Qt fixes the scale factor when it starts, so the test runs this program again for each
// capture (the case HighDensityCapture.Screen, which only draws when FLUZZ_CAPTURE_TO is set)
// and for each warm-up of the picture cache (HighDensityWarmUp.Check, likewise with
// FLUZZ_WARM_UP_CHECK). With FLUZZ_CAPTURE_DIR set the captures are kept there.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <qcoro/qcorotask.h>

#include "skeleton/skeleton_drawable.h"
#include "utils/zip_archive.h"
#include "widgets/open_book/fluzz_name_tooltip.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/image_button.h"
#include "widgets/share/image_cache_service.h"
#include "widgets/share/image_painting.h"
#include "widgets/start/init_error_view.h"

namespace fluzz::test {
namespace {

// The picture over white, opaque.
QImage overWhite(const QImage& picture) {
  QImage image(picture.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawImage(0, 0, picture);
  return image;
}

// Mean squared luminance step between neighbouring pixels (right and down), over white. Blurring
// an edge spreads its step over more pixels: the sum of the steps stays, the sum of their
// squares falls, so this rises with the steepness of the edges.
double edgeEnergy(const QImage& picture) {
  const QImage image = overWhite(picture);
  const auto luma = [&](int x, int y) {
    const QRgb c = image.pixel(x, y);
    return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c);
  };
  double sum = 0;
  for (int y = 0; y + 1 < image.height(); ++y)
    for (int x = 0; x + 1 < image.width(); ++x)
      sum += std::pow(luma(x + 1, y) - luma(x, y), 2) + std::pow(luma(x, y + 1) - luma(x, y), 2);
  return sum / (double(image.width() - 1) * (image.height() - 1));
}

// The share of pixels of two same-sized pictures that differ by more than 48 levels in a channel.
double differingShare(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max(
          {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      if (d > 48) ++differing;
    }
  }
  return double(differing) / (double(a.width()) * a.height());
}

// Runs one case of this program in a child at `scale` with `extra` in its environment; answers
// whether it passed (a failure is reported with the child's output).
bool runChild(double scale, const QString& filter, const QProcessEnvironment& extra) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("QT_SCALE_FACTOR", QString::number(scale));
  env.insert(extra);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
  if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
    ADD_FAILURE() << filter.toStdString() << " at " << scale << " failed:\n" << child.readAll().toStdString();
    return false;
  }
  return true;
}

// Runs this program to capture `screen` at `scale`; answers the capture (device pixels).
QImage capture(const QString& screen, double scale, const QString& file, const QString& assetDir = {}) {
  QProcessEnvironment env;
  env.insert("FLUZZ_CAPTURE_SCREEN", screen);
  env.insert("FLUZZ_CAPTURE_TO", file);
  if (!assetDir.isEmpty()) env.insert("FLUZZ_ASSET_DIR", assetDir);
  if (!runChild(scale, "HighDensityCapture.Screen", env)) return {};
  return QImage(file);
}

// The screens compared, each with its size in logical pixels.
struct Screen {
  const char* name;
  QSize size;
};
const Screen kScreens[] = {{"dialog", QSize(600, 410)}, {"init_error", QSize(700, 500)}};

std::unique_ptr<QWidget> makeScreen(const QString& name) {
  if (name == "init_error") {
    auto view = std::make_unique<InitErrorView>(QStringLiteral("The game could not start."), [] {});
    view->resize(700, 500);
    return view;
  }
  DialogWrapperDef def;
  def.showCloseButton = true;
  def.content = [] {
    // A picture button at its own size and a name tooltip (a nine-slice picture).
    auto* content = new QWidget;
    content->setFixedSize(300, 200);
    auto* button = new ImageButton(
        QStringLiteral("assets/images/btn_confirm_ye.png"),
        QStringLiteral("assets/images/btn_confirm_ye.png"), [] {}, {}, false, content);
    button->setGeometry(QRect(QPoint(110, 90), button->sizeHint()));
    auto* tooltip = new FluzzNameTooltip(content);
    tooltip->setText(QStringLiteral("Fluzz the Fluffy"));
    tooltip->move(20, 10);
    return content;
  };
  return std::make_unique<DialogWrapper>(def);
}

}  // namespace

TEST(HighDensityCapture, Screen) {
  const QString target = qEnvironmentVariable("FLUZZ_CAPTURE_TO");
  if (target.isEmpty())
    GTEST_SKIP() << "drawn only for HighDensity.ScreensAreDrawnFromDoubleResolutionPictures";
  std::unique_ptr<QWidget> screen = makeScreen(qEnvironmentVariable("FLUZZ_CAPTURE_SCREEN"));
  screen->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
  const QPixmap grabbed = screen->grab();
  ASSERT_TRUE(grabbed.toImage().save(target));
}

TEST(HighDensity, ScreensAreDrawnFromDoubleResolutionPictures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The same pictures without their twins: the screen at 2x as it was before they existed.
  const QString bin = QCoreApplication::applicationDirPath();
  const QString plain = dir.filePath("plain");
  QDirIterator it(bin + "/assets/images", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith("@2x.png")) continue;
    const QString copy = plain + path.mid(bin.size());
    QDir().mkpath(QFileInfo(copy).path());
    ASSERT_TRUE(QFile::link(path, copy));
  }

  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const QString name = QString::fromLatin1(screen.name);
    const QImage one = capture(name, 1, dir.filePath(name + "-1x.png"));
    const QImage two = capture(name, 2, dir.filePath(name + "-2x.png"));
    const QImage twoPlain = capture(name, 2, dir.filePath(name + "-2x-plain-pictures.png"), plain);
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    ASSERT_FALSE(twoPlain.isNull());
    ASSERT_EQ(one.size(), screen.size);
    ASSERT_EQ(two.size(), one.size() * 2);
    ASSERT_EQ(twoPlain.size(), two.size());

    // Same layout: the 2x capture reduced to 1x looks like the 1x capture.
    const QImage reduced = overWhite(two).scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double layoutDifference = differingShare(reduced, overWhite(one));
    // Sharper: more, steeper edges per device pixel than the 1x capture scaled up as Qt scales a
    // 1x picture (bilinear), and than the 2x screen drawn from the plain pictures.
    const QImage upscaled = one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double sharp = edgeEnergy(two), blurred = edgeEnergy(upscaled),
                 plainPictures = edgeEnergy(twoPlain);
    std::printf(
        "%s: edge energy at 2x: %.3f; 1x scaled up: %.3f (x%.2f); 2x from plain pictures: %.3f (x%.2f); "
        "pixels unlike the 1x capture: %.2f%%\n",
        screen.name, sharp, blurred, sharp / blurred, plainPictures, sharp / plainPictures,
        layoutDifference * 100);
    EXPECT_LT(layoutDifference, 0.005);
    EXPECT_GT(sharp / blurred, 1.3);
    EXPECT_GT(sharp / plainPictures, 1.3);

    const QString keep = qEnvironmentVariable("FLUZZ_CAPTURE_DIR");
    if (!keep.isEmpty()) {
      QDir().mkpath(keep);
      one.save(keep + "/" + name + "-1x.png");
      two.save(keep + "/" + name + "-2x.png");
      twoPlain.save(keep + "/" + name + "-2x-plain-pictures.png");
      upscaled.save(keep + "/" + name + "-1x-scaled-up.png");
    }
  }
}

// Run in a child: warms the cache from the pictures in FLUZZ_ASSET_DIR, deletes them, and checks
// that every warmed picture is still drawn, from the cache, at the screen's density.
TEST(HighDensityWarmUp, Check) {
  if (qEnvironmentVariableIsEmpty("FLUZZ_WARM_UP_CHECK"))
    GTEST_SKIP() << "run only for HighDensity.WarmUpFillsTheCacheAtTheScreensDensity";
  const int ratio = qRound(qGuiApp->devicePixelRatio());
  QCoro::Task<> warming = ImageCacheService::setup();
  QCoro::waitFor(warming);
  EXPECT_EQ(ImageCacheService::failures(), 0);
  ASSERT_TRUE(QDir(qEnvironmentVariable("FLUZZ_ASSET_DIR")).removeRecursively());
  const QString originals = QCoreApplication::applicationDirPath() + "/";
  int pictures = 0;
  for (const QStringList& group : ImageCacheService::groups()) {
    for (const QString& asset : group) {
      SCOPED_TRACE(asset.toStdString());
      const QPixmap pixmap = cachedPixmap(asset);
      ASSERT_FALSE(pixmap.isNull()) << "not in the cache";
      EXPECT_EQ(qRound(pixmap.devicePixelRatio()), ratio);
      EXPECT_EQ(pixmap.size(), QImageReader(originals + asset).size() * ratio);
      ++pictures;
    }
  }
  std::printf("%d pictures warmed at a device pixel ratio of %d\n", pictures, ratio);
}

TEST(HighDensity, WarmUpFillsTheCacheAtTheScreensDensity) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    // A copy of the pictures the child may delete.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = QCoreApplication::applicationDirPath();
    QDirIterator it(bin + "/assets/images", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString copy = dir.path() + path.mid(bin.size());
      QDir().mkpath(QFileInfo(copy).path());
      ASSERT_TRUE(QFile::link(path, copy));
    }
    QProcessEnvironment env;
    env.insert("FLUZZ_WARM_UP_CHECK", "1");
    env.insert("FLUZZ_ASSET_DIR", dir.path());
    runChild(scale, "HighDensityWarmUp.Check", env);
  }
}

// The pets are drawn by the skeleton rasteriser straight into device pixels: at a device pixel
// ratio of 2 it samples the atlas pages at their full resolution (the world shows a pet at 0.3
// logical pixels per skeleton unit and the pages hold 0.6 texels per unit, so one texel per
// device pixel), where at 1 it samples the half-size mip level. The pet at 2x has the 1x shape
// and steeper edges than the 1x picture scaled up.
TEST(HighDensity, PetIsDrawnAtDeviceResolution) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  unpackZip(QStringLiteral(FLUZZ_BIN_DIR "/../content/addressable/1.0.0/spine.zip"), dir.path());
  const std::string files = dir.filePath("spine/Character/fluzz_body_001/fluzz_body_001").toStdString();
  auto pet = skeleton::SkeletonDrawable::load(files + ".atlas.txt", files + ".json");
  pet->skeleton().setScale(0.3f, 0.3f);  // 0.03 world units per skeleton unit, 10 px per world unit
  pet->animationState().setAnimationByName(0, "idle_01", true);
  pet->update(0.4f);
  const auto render = [&](int ratio) {
    QImage image(QSize(240, 200) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(120, 190);  // the pet's feet
    EXPECT_GT(pet->draw(painter), 0);
    painter.end();
    image.setDevicePixelRatio(1);  // compared pixel for pixel from here on
    return image;
  };
  const QImage one = render(1), two = render(2);
  const QImage reduced = overWhite(two).scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const double shapeDifference = differingShare(reduced, overWhite(one));
  const QImage upscaled = one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const double sharp = edgeEnergy(two), blurred = edgeEnergy(upscaled);
  std::printf(
      "pet edge energy at 2x: %.3f; 1x scaled up: %.3f (x%.2f); pixels unlike the 1x picture: %.2f%%\n",
      sharp, blurred, sharp / blurred, shapeDifference * 100);
  EXPECT_LT(shapeDifference, 0.01);
  EXPECT_GT(sharp / blurred, 1.3);
  const QString keep = qEnvironmentVariable("FLUZZ_CAPTURE_DIR");
  if (!keep.isEmpty()) {
    QDir().mkpath(keep);
    one.save(keep + "/pet-1x.png");
    two.save(keep + "/pet-2x.png");
    upscaled.save(keep + "/pet-1x-scaled-up.png");
  }
}

}  // namespace fluzz::test
