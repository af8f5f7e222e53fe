// Every picture, frame sequence and sound the screens name exists with its size and format, and
// a second run of the generator writes the same bytes.

#include "generated_tree.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace assetgen_test;

namespace {

// Builds only the path and loads nothing, so the same helper serves QImage and QFile::exists. A
// name may carry a subfolder, as in "big_gacha/efx_fluzz_get_03_start_00.png".
QString image(const QString& name) {
  return binDir() + "/assets/images/" + name;
}

// Walks each folder below root recursively and maps every file to the SHA-256 of its contents. Two
// trees under different roots can be compared entry by entry, because the keys leave the root out.
std::map<QString, QByteArray> hashes(const QString& root, const QStringList& folders) {
  std::map<QString, QByteArray> out;
  for (const QString& folder : folders) {
    // A folder that does not exist simply gives no entries here, so callers have to check the size
    // of the result themselves.
    QDirIterator it(root + "/" + folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      // Cutting root.size() characters keeps the slash after the root: with root "/tmp/x", the
      // file "/tmp/x/content/settings.json" gets the key "/content/settings.json".
      out[path.mid(root.size())] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
  }
  return out;
}

// Mean absolute difference of alpha and green (premultiplied) per pixel of two same-sized images.
double meanDifference(const QImage& a, const QImage& b) {
  // The loops follow the size of `a` and read `b` at the same coordinates, so `b` must not be
  // smaller. One pixel adds at most 255 + 255 = 510.
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qAlpha(p) - qAlpha(q)) + std::abs(qGreen(p) - qGreen(q));
    }
  }
  // The width is cast first, so the product and the division are done in double. If 10 pixels of a
  // 100 × 100 picture differ by 50 in alpha and 50 in green, the result is 1000 / 10000 = 0.1.
  return sum / (double(a.width()) * a.height());
}

// How alike two same-sized pictures are in shape: the correlation (-1..1) of alpha + green
// (premultiplied), with `b` moved by up to one pixel in each direction (the best match counts).
// Indifferent to how heavy strokes are drawn, so small text rasterised at each size compares well.
double shapeCorrelation(const QImage& a, const QImage& b) {
  // One number from 0 to 510 per pixel. Alpha carries the outline of a shape and green adds some
  // of what is drawn inside it.
  const auto value = [](QRgb p) { return double(qAlpha(p) + qGreen(p)); };
  // The lowest possible correlation. It is also what comes back when every shift is skipped below,
  // so a picture of one flat value counts as unlike anything.
  double best = -1;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
      int n = 0;
      // The bounds keep both (x, y) in `a` and (x - dx, y - dy) in `b` inside their pictures. With
      // two pictures 10 wide and dx = 1, columns 1 to 9 of `a` meet columns 0 to 8 of `b`.
      for (int y = std::max(0, dy); y < std::min(a.height(), b.height() + dy); ++y) {
        for (int x = std::max(0, dx); x < std::min(a.width(), b.width() + dx); ++x) {
          const double u = value(a.pixel(x, y)), v = value(b.pixel(x - dx, y - dy));
          sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v;
          // Counted anew for each shift because the overlap changes: two 10 × 10 pictures share
          // 100 pixels unshifted, 90 after a sideways step and 81 after a diagonal one.
          ++n;
        }
      }
      // Covariance and variances are left multiplied by n, which cancels in the quotient below.
      // For u = 0, 2 and v = 0, 4 they are 4, 2 and 8, and 4 / sqrt(16) = 1: doubling every value
      // does not lower the score.
      const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
      // An overlap of one flat value has no variance, and dividing by it would be meaningless.
      // Rounding can also leave a tiny negative number, which must not reach the square root.
      if (va <= 0 || vb <= 0) continue;
      best = std::max(best, cov / std::sqrt(va * vb));
    }
  }
  return best;
}

}  // namespace

// The sizes are those of the plain pictures; the "@2x" twins are held to exactly double by
// EveryPictureHasADoubleResolutionTwin. A changed size has to be changed in this table too.
TEST(BundledFiles, PicturesHaveTheSizesTheScreensUse) {
  const struct {
    const char* name;
    int w, h;
  } cases[] = {
      {"btn_menu.png", 148, 192},
      {"ui_pop_collection_01.png", 954, 694},
      {"btn_checkbox_01.png", 36, 36},
      {"btn_checkbox_02.png", 36, 36},
      {"btn_arrow_ye_s.png", 30, 39},
      {"btn_arrow_gy_s.png", 30, 39},
      {"tab_menu_01_h.png", 92, 59},
      {"tab_menu_01_n.png", 92, 59},
      {"tab_menu_04_h.png", 92, 59},
      {"tab_menu_04_n.png", 92, 59},
      {"tips_name_01.png", 64, 56},
      {"ui_pop_tooltip_03.png", 600, 410},
      {"ui_pop_tooltip_02.png", 480, 800},
      {"ui_pop_achievement_01.png", 330, 598},
      {"btn_login_d.png", 96, 100},
      {"btn_login_n.png", 96, 100},
      {"btn_generic_oval_ye_01.png", 198, 58},
      {"box_guide_02.png", 366, 184},
      {"btn_confirm_ye.png", 80, 80},
      {"btn_close_co.png", 50, 50},
      {"btn_arrow_ye.png", 72, 72},
      {"btn_arrow_gy.png", 72, 72},
      {"efx_loading_0.png", 170, 170},
      {"fluzz_loading/game_loading0001.png", 288, 162},
      {"exf_emblem/exf_emblem_get_start_00.png", 123, 177},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img(image(c.name));
    // An unreadable picture ends the whole test, since its sizes would mean nothing, while a wrong
    // size is reported and the remaining pictures are still checked.
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), c.w);
    EXPECT_EQ(img.height(), c.h);
  }
  // The name tooltip stretches its centre slice (42, 14)-(50, 22): it must be plain there.
  const QImage tip(image("tips_name_01.png"));
  // The reference pixel lies in the middle of the slice. The loops stop before 50 and 22, so 8 × 8
  // = 64 pixels are compared with it, in red only, with 6 steps of 255 allowed.
  const QRgb centre = tip.pixel(46, 18);
  for (int y = 14; y < 22; ++y)
    for (int x = 42; x < 50; ++x)
      EXPECT_LE(std::abs(qRed(tip.pixel(x, y)) - qRed(centre)), 6) << x << "," << y;
}

// Names are listed one by one instead of read from the folder, so a picture that is no longer
// generated is noticed.
TEST(BundledFiles, EveryNamedPictureExists) {
  const char* names[] = {"avatar_fluzz_guide_01.png",
                         "avatar_fluzz_guide_02.png",
                         "bg_login_02.png",
                         "box_collection_bot_01.png",
                         "box_collection_bot_02.png",
                         "box_guide_02.png",
                         "btn_arrow_gy.png",
                         "btn_arrow_gy_s.png",
                         "btn_arrow_ye.png",
                         "btn_arrow_ye_s.png",
                         "btn_checkbox_01.png",
                         "btn_checkbox_02.png",
                         "btn_close_co.png",
                         "btn_close_rd.png",
                         "btn_close_ye.png",
                         "btn_confirm_ye.png",
                         "btn_generic_oval_s_bu_01.png",
                         "btn_generic_oval_ye_01.png",
                         "btn_internet_achv.png",
                         "btn_internet_os.png",
                         "btn_login_d.png",
                         "btn_login_n.png",
                         "btn_manual_ye.png",
                         "btn_menu.png",
                         "btn_recycle_ye.png",
                         "btn_rubbish_d.png",
                         "btn_rubbish_n.png",
                         "btn_shutdown_vt.png",
                         "btn_staff.png",
                         "font_cretid_01_tw.png",
                         "font_min_01.png",
                         "icon_lock_gy.png",
                         "icon_login_identity.png",
                         "icon_login_password.png",
                         "icon_question_cof.png",
                         "icon_screen_gn.png",
                         "icon_set_01.png",
                         "icon_set_02.png",
                         "icon_set_03.png",
                         "icon_set_04.png",
                         "icon_set_05.png",
                         "img_guide_01.png",
                         "img_title_01.png",
                         "logo_Install_mossy.png",
                         "logo_Install_orbit.png",
                         "logo_Install_tanse.png",
                         "logo_Install_vela.png",
                         "tab_menu_01_h.png",
                         "tab_menu_01_n.png",
                         "tab_menu_04_h.png",
                         "tab_menu_04_n.png",
                         "tips_name_01.png",
                         "ui_pop_achievement_01.png",
                         "ui_pop_collection_01.png",
                         "ui_pop_collection_02.png",
                         "ui_pop_collection_03.png",
                         "ui_pop_collection_04.png",
                         "ui_pop_tooltip_02.png",
                         "ui_pop_tooltip_03.png"};
  // A QImage is null both when the file is missing and when it cannot be decoded, so this asks for
  // more than existence. EXPECT lets one run list every bad name.
  for (const char* n : names) EXPECT_FALSE(QImage(image(n)).isNull()) << n;
  // Four manual pages in two languages give eight pictures, such as "pc_img_manual_02_zh-tw.png".
  // Only the second page has the "pc_" prefix.
  for (const char* page : {"img_manual_01_", "pc_img_manual_02_", "img_manual_03_", "img_manual_04_"})
    for (const char* lang : {"en", "zh-tw"})
      EXPECT_FALSE(QImage(image(QString(page) + lang + ".png")).isNull()) << page << lang;
}

TEST(BundledFiles, FrameSequencesHaveTheirFrameCounts) {
  const struct {
    QString prefix;
    // `first` is the number of the first frame and `digits` the width it is padded to with zeros.
    // The first row runs from game_loading0001.png to game_loading0051.png, and
    // game_loading0052.png must not exist.
    int first, count, digits;
  } sequences[] = {
      {"fluzz_loading/game_loading", 1, 51, 4},      {"big_gacha/efx_fluzz_get_03_start_", 0, 8, 2},
      {"small_gacha/icon_fluzz_get_03_", 0, 9, 1},   {"efx_loading_", 0, 8, 1},
      {"exf_emblem/exf_emblem_get_start_", 0, 9, 2}, {"exf_emblem/exf_emblem_get_stand_", 0, 13, 2},
  };
  for (const auto& s : sequences) {
    SCOPED_TRACE(s.prefix.toStdString());
    // Starts invalid for each sequence, so the first frame has nothing to be compared with and
    // only sets the size.
    QSize size;
    for (int i = s.first; i < s.first + s.count; ++i) {
      const QImage frame(image(s.prefix + QString("%1").arg(i, s.digits, 10, QChar('0')) + ".png"));
      ASSERT_FALSE(frame.isNull()) << i;
      if (size.isValid()) {
        EXPECT_EQ(frame.size(), size) << "frames of one sequence share a size";
      }
      // Each frame is compared with the one before it, so a single odd frame in the middle is
      // reported twice: on entering it and on leaving it.
      size = frame.size();
    }
    // One past the end does not exist, so players cannot pick up a stray frame.
    EXPECT_FALSE(QFile::exists(
        image(s.prefix + QString("%1").arg(s.first + s.count, s.digits, 10, QChar('0')) + ".png")));
  }
}

TEST(BundledFiles, SoundsAreWaveAndMp3Files) {
  for (const char* n :
       {"background_music.wav", "effect_e001.wav", "effect_e002.wav", "effect_e003.wav", "effect_e004.wav",
        "effect_e009.wav", "effect_e010.wav", "effect_e011.wav", "effect_e012.wav", "effect_e013.wav",
        "effect_e014.wav", "effect_e016.wav", "effect_e017.wav", "effect_e018.wav", "effect_e019.wav",
        "effect_e020.wav", "effect_e021.wav", "effect_e022.wav", "effect_e023.wav"}) {
    QFile f(binDir() + "/sounds/" + n);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << n;
    const QByteArray bytes = f.readAll();
    // Asserted before the header is looked at, so an empty or cut-off file stops here. A WAVE file
    // begins with "RIFF", then four bytes of length, then "WAVE" at offset 8.
    ASSERT_GT(bytes.size(), 1000) << n;
    EXPECT_EQ(bytes.left(4), "RIFF") << n;
    EXPECT_EQ(bytes.mid(8, 4), "WAVE") << n;
  }
  for (const char* n : {"effect_e024.mp3", "effect_e025.mp3", "effect_e026.mp3"}) {
    QFile f(binDir() + "/sounds/" + n);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << n;
    const QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 500) << n;
    // An MPEG audio frame starts with eleven set bits: 0xFF and the top three bits of the next
    // byte, so 0xFF 0xFB passes. The casts matter because a signed char holding 0xFF is -1 and
    // never equals 255.
    const bool mpegFrame = uchar(bytes[0]) == 0xFF && (uchar(bytes[1]) & 0xE0) == 0xE0;
    // A RIFF container under the .mp3 name is accepted as well. A file that opens with an "ID3"
    // tag matches neither form and fails.
    EXPECT_TRUE(mpegFrame || bytes.left(4) == "RIFF") << n;
  }
}

// Compares the tree already in the build directory with one written now into a temporary
// directory, which is removed when the test ends.
TEST(BundledFiles, ASecondRunWritesIdenticalBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The generator runs without a display this way, so the test does not depend on one.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // Leaks reported at exit would turn the exit code checked below into a failure in an address
  // sanitizer build. The value replaces inherited options instead of adding to them.
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  run.setProcessEnvironment(env);
  QElapsedTimer timer;
  timer.start();
  run.start(QStringLiteral(FLUZZ_BIN_DIR) + "/assetgen",
            {"--bin", dir.path() + "/bin", "--content", dir.path() + "/content"});
  // Allows six minutes, where Qt's default is 30 seconds. It is also false when the program could
  // not be started.
  ASSERT_TRUE(run.waitForFinished(360000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  std::printf("assetgen run: %lld ms\n", static_cast<long long>(timer.elapsed()));
  // Both calls name the same three folders, and the arguments above give the new tree the same
  // layout, so the relative keys line up.
  const auto first = hashes(buildDir(), {"bin/assets", "bin/sounds", "content"});
  const auto second = hashes(dir.path(), {"bin/assets", "bin/sounds", "content"});
  // Two empty trees would compare as equal; this lower bound rules that out.
  EXPECT_GT(first.size(), 200u);
  ASSERT_EQ(first.size(), second.size());
  // With equal sizes, finding each path of the first tree in the second proves that both hold the
  // same set of files.
  for (const auto& [path, hash] : first) {
    auto other = second.find(path);
    ASSERT_NE(other, second.end()) << path.toStdString();
    EXPECT_EQ(hash, other->second) << path.toStdString();
  }
}

// High-density screens load "NAME@2x.png": every picture has one, twice as large in each
// direction, showing the same picture at the same place (its half-size version has the plain
// one's shapes, give or take a pixel: text is rasterised at each size) drawn at the higher
// resolution (it differs from the plain picture scaled up).
TEST(BundledFiles, EveryPictureHasADoubleResolutionTwin) {
  QDirIterator it(binDir() + "/assets/images", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
  int pictures = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith("@2x.png")) {
      EXPECT_TRUE(QFile::exists(path.chopped(7) + ".png")) << "no plain picture for " << path.toStdString();
      continue;
    }
    SCOPED_TRACE(path.toStdString());
    ++pictures;
    // Both pictures are brought to one premultiplied format, where fully transparent pixels are
    // all zero and hidden colours cannot count as a difference.
    const QImage plain = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage twin =
        QImage(path.chopped(4) + "@2x.png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(twin.isNull());
    // Has to hold before the comparisons below, which expect matching sizes after scaling. A 148 ×
    // 192 picture needs a 296 × 384 twin.
    ASSERT_EQ(twin.size(), plain.size() * 2);
    const QImage down = twin.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(shapeCorrelation(plain, down), 0.9) << "the twin shows another picture";
    EXPECT_GT(
        meanDifference(plain.scaled(twin.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), twin),
        0.05)
        << "the twin is the plain picture scaled up";
  }
  // Counts plain pictures only and keeps the test from passing on an empty or misplaced folder.
  EXPECT_GT(pictures, 100);
  // The measure sees the fault it is here for: a twin drawn without the doubled scale (the
  // plain picture in the top-left quarter of the larger canvas).
  const QImage confirm =
      QImage(image("btn_confirm_ye.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before the picture is drawn into one
  // corner.
  QImage unscaled(confirm.size() * 2, QImage::Format_ARGB32_Premultiplied);
  unscaled.fill(Qt::transparent);
  // The painter is a temporary that is destroyed at the semicolon, so drawing has ended before the
  // canvas is read.
  QPainter(&unscaled).drawImage(0, 0, confirm);
  // The 80 × 80 button sits on a 160 × 160 canvas. Scaled back to 80 × 80 it fills only the
  // top-left 40 × 40, far beyond the one pixel of shift that is forgiven.
  const double score = shapeCorrelation(
      confirm, unscaled.scaled(confirm.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  std::printf("shape correlation of btn_confirm_ye with an unscaled twin: %.4f\n", score);
  // The same 0.9 that real twins must exceed. Whoever moves one limit has to move the other, or
  // this no longer shows that the check can fail.
  EXPECT_LT(score, 0.9);
}
