// The cell preview: where each part goes, the composed picture against one drawn straight from
// the bones, the silhouette of pets not acquired, and the cached still picture.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "collection_fixture.h"
#include "widgets/fluzz_widget_view/fluzz_widget_view.h"

namespace fluzz::test {
namespace {

struct PlacementCase {
  const char* what;
  SkeletonBox body, child;
  QPointF bone;  // y up
  double scale;
};

// A part's box starts where its skeleton origin falls on the bone: the box corner plus the
// origin's place in the box equals the bone's place in the body box.
TEST(FluzzWidgetPlacement, EveryPartsOriginLandsOnItsBone) {
  const PlacementCase cases[] = {
      {"hat on a wide body", {-298, -4, 596, 474}, {-105, -15, 210, 250}, {0, 450}, 0.15},
      {"item off to the side", {-283, -4, 566, 654}, {-70, -20, 140, 240}, {-260, 178}, 0.15},
      {"bottom accessory under the feet", {-328, -4, 656, 414}, {180, -10, 140, 140}, {0, 0}, 0.2},
      {"face at the reveal's scale", {-288, -4, 576, 554}, {-188, -82, 376, 144}, {0, 240}, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QPointF offset = FluzzWidgetViewModel::childOffset(c.body, c.child, c.bone, c.scale);
    const QPointF originInChildBox(-c.child.x * c.scale, (c.child.height + c.child.y) * c.scale);
    const QPointF boneInBodyBox((c.bone.x() - c.body.x) * c.scale,
                                (c.body.height + c.body.y - c.bone.y()) * c.scale);
    EXPECT_NEAR((offset + originInChildBox).x(), boneInBodyBox.x(), 1e-9);
    EXPECT_NEAR((offset + originInChildBox).y(), boneInBodyBox.y(), 1e-9);
    // The right-hand item turns about that same point of its box.
    const QPointF a = FluzzWidgetViewModel::rotationAnchor(c.child);
    const QSizeF box(c.child.width * c.scale, c.child.height * c.scale);
    EXPECT_NEAR((a.x() + 1) / 2 * box.width(), originInChildBox.x(), 1e-9);
    EXPECT_NEAR((a.y() + 1) / 2 * box.height(), originInChildBox.y(), 1e-9);
  }
  // The first case in numbers: 193 units right of, 215 units above the body box's corner.
  const QPointF hat =
      FluzzWidgetViewModel::childOffset({-298, -4, 596, 474}, {-105, -15, 210, 250}, {0, 450}, 0.15);
  EXPECT_NEAR(hat.x(), 28.95, 1e-9);
  EXPECT_NEAR(hat.y(), -32.25, 1e-9);
  // The bubble's box is fixed, and follows the scale.
  EXPECT_EQ(FluzzWidgetViewModel::talkBox(0.15), QRectF(-38, -32, 48, 48));
  EXPECT_EQ(FluzzWidgetViewModel::talkBox(0.3), QRectF(-76, -64, 96, 96));
}

class FluzzWidgetViewTest : public CollectionTest {
 protected:
  std::unique_ptr<FluzzWidgetViewModel> loaded(const QString& id,
                                               double scale = FluzzWidgetViewModel::kCellScale) {
    auto model = std::make_unique<FluzzWidgetViewModel>(info(id), scale);
    auto loading = model->loadDrawables();
    QCoro::waitFor(std::move(loading));
    EXPECT_TRUE(model->isLoaded()) << id.toStdString();
    return model;
  }
};

TEST_F(FluzzWidgetViewTest, PartListDropsTheHatOfTheFirstPetOnly) {
  auto types = [](const QString& id) {
    std::vector<FluzzPartType> out;
    for (const auto& p : FluzzWidgetViewModel::previewParts(info(id))) out.push_back(p.type);
    return out;
  };
  using T = FluzzPartType;
  EXPECT_EQ(types(QStringLiteral("fluzz_001")), (std::vector<T>{T::body, T::face, T::charTalk}));
  EXPECT_EQ(types(QStringLiteral("fluzz_036")),
            (std::vector<T>{T::fluzzAccBot, T::body, T::face, T::hat, T::mask, T::fluzzAccTop, T::charTalk}));
}

// The preview of a pet with a hat, a mask, a right-hand item and a top accessory, against
// the same skeletons drawn straight at their bones (origin, bone rotation, scale).
TEST_F(FluzzWidgetViewTest, ManyPartPetMatchesThePartsDrawnAtTheirBones) {
  auto model = loaded(QStringLiteral("fluzz_034"));
  FluzzWidgetView view(*model);
  const QImage shown = render(view);

  QImage expected(view.size(), QImage::Format_ARGB32_Premultiplied);
  expected.fill(Qt::transparent);
  {
    QPainter p(&expected);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = model->scale();
    const skeleton::SkeletonDrawable* body = nullptr;
    for (const auto& part : model->fluzzWidget())
      if (part.part.type == FluzzPartType::body) body = part.drawable.get();
    ASSERT_NE(body, nullptr);
    const auto& data = body->data();
    const QRectF bodyRect = view.bodyRect();
    const QPointF bodyOrigin = bodyRect.topLeft() + QPointF(-data.x() * s, (data.height() + data.y()) * s);
    for (const auto& part : model->fluzzWidget()) {
      if (!part.drawable || part.part.type == FluzzPartType::charTalk) continue;
      QPointF origin = bodyOrigin;
      double degrees = 0;
      if (part.part.type != FluzzPartType::body) {
        const auto* bone = body->skeleton().findBone(part.part.parentBone.toStdString());
        ASSERT_NE(bone, nullptr) << part.part.parentBone.toStdString();
        origin += QPointF(bone->worldX * s, -bone->worldY * s);
        if (part.part.type == FluzzPartType::propR) {
          degrees = -body->skeleton().findBone("prop_r")->worldRotationX();
        }
      }
      p.save();
      p.translate(origin);
      p.rotate(degrees);
      p.scale(s, s);
      part.drawable->draw(p);
      p.restore();
    }
    if (!model->isAcquired()) {  // this pet is not owned: both are silhouettes
      p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
      p.fillRect(expected.rect(), QColor::fromRgbF(0, 0, 0, FluzzWidgetView::kSilhouetteOpacity));
    }
  }

  int drawn = 0, differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
      if (qAlpha(a) > 0 || qAlpha(b) > 0) ++drawn;
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      if (d > 48) ++differing;
    }
  }
  EXPECT_GT(drawn, 3000) << "a pet of about 90 × 90 px";
  EXPECT_LT(differing, drawn / 100) << "edges may differ by resampling, nothing more";
  if (qEnvironmentVariableIsSet("FLUZZ_DUMP_DIR")) {
    shown.save(qEnvironmentVariable("FLUZZ_DUMP_DIR") + QStringLiteral("/preview_shown.png"));
    expected.save(qEnvironmentVariable("FLUZZ_DUMP_DIR") + QStringLiteral("/preview_expected.png"));
  }
}

// Black at 87 % over the pet's own pixels when it is not acquired; colours otherwise.
TEST_F(FluzzWidgetViewTest, SilhouetteForPetsNotAcquired) {
  struct Case {
    const char* id;
    bool acquired;
  } cases[] = {{"fluzz_031", true}, {"fluzz_002", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto model = loaded(QString::fromLatin1(c.id));
    EXPECT_EQ(model->isAcquired(), c.acquired);
    FluzzWidgetView view(*model);
    const QImage image = render(view);
    int opaque = 0, brightest = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor px = QColor::fromRgba(image.pixel(x, y));
        if (px.alpha() < 250) continue;
        ++opaque;
        brightest = std::max({brightest, px.red(), px.green(), px.blue()});
      }
    }
    EXPECT_GT(opaque, 1000);
    if (c.acquired) {
      EXPECT_GT(brightest, 150);
    } else {
      EXPECT_LE(brightest, static_cast<int>(std::ceil(255 * (1 - FluzzWidgetView::kSilhouetteOpacity))) + 1);
    }
  }
}

// The still picture is painted once; the bubble's animation repaints only itself.
TEST_F(FluzzWidgetViewTest, StillPictureIsPaintedOnceAndTheBubbleAloneAnimates) {
  auto model = loaded(QStringLiteral("fluzz_031"));
  collection().addShowNewFluzzId(QStringLiteral("fluzz_031"));
  model->refreshFluzzTalkStatus();
  ASSERT_TRUE(model->showNewTalk());
  FluzzWidgetView view(*model);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.stillPaints() == 1; }));
  EXPECT_TRUE(view.isTalkAnimating());
  const QImage before = render(view);
  for (int i = 0; i < 10; ++i) view.advanceTalk(0.04f);
  view.repaint();
  EXPECT_EQ(view.stillPaints(), 1);
  EXPECT_NE(render(view), before) << "the bubble moved";

  model->setShowNewTalk(false);  // "hide_all": nothing moves any more
  spinUntil([] { return false; }, 50);
  EXPECT_FALSE(view.isTalkAnimating());
  collection().removeShowNewFluzzId(QStringLiteral("fluzz_031"));
}

TEST_F(FluzzWidgetViewTest, APreviewThatCannotLoadStaysEmpty) {
  FluzzInfo broken = info(QStringLiteral("fluzz_002"));
  broken.body = QStringLiteral("fluzz_body_missing");
  FluzzWidgetViewModel model(broken);
  auto loading = model.loadDrawables();
  QCoro::waitFor(std::move(loading));
  EXPECT_FALSE(model.isLoaded());
  FluzzWidgetView view(model);
  EXPECT_EQ(render(view).pixel(250, 450), qRgba(0, 0, 0, 0));
}

}  // namespace
}  // namespace fluzz::test
