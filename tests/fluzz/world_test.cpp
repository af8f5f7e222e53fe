#include <box2d/box2d.h>

#include "fluzz/body_creator.h"
#include "fluzz/fluzz_physics.h"
#include "fluzz/state/summon_states.h"
#include "game_fixture.h"
#include "support/log_capture.h"

namespace fluzz::test {
namespace {

TEST_F(GameTest, StartPositionsAreTheGridWithoutItsCentre) {
  makeWorld({1000, 800});
  // The screen is 100 by 80 units and the grid lies at 10, 50 and 90 percent of each side, listed
  // column by column. The centre (50, 40) is left out, which makes eight positions.
  const b2Vec2 expected[] = {{10, 8}, {10, 40}, {10, 72}, {50, 8}, {50, 72}, {90, 8}, {90, 40}, {90, 72}};
  const auto positions = viewModel->positions();
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(positions[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(positions[i].y, expected[i].y);
  }
  EXPECT_FLOAT_EQ(viewModel->getPosition().x, 10);
  EXPECT_FLOAT_EQ(viewModel->getPosition().y, 72);
  // If the centre were one of nine equally likely results, 200 draws would miss it with a chance
  // below one in a billion.
  for (int i = 0; i < 200; ++i) {
    const b2Vec2 p = viewModel->randomPosition();
    EXPECT_FALSE(p.x == 50 && p.y == 40);
  }
}

TEST_F(GameTest, DemonstrationPetsLineUpAndTheSecondSharesItsPosition) {
  makeWorld({1000, 800});
  PositionNotifier shared(nullptr);
  viewModel->setFluzzPositionNotifier(&shared);
  viewModel->addFluzz(info("fluzz_001"), true);
  viewModel->addFluzz(info("fluzz_002"), true);
  ASSERT_EQ(viewModel->fluzzs().size(), 2u);
  EXPECT_FLOAT_EQ(viewModel->fluzzs()[0]->position().x, 10);
  EXPECT_FLOAT_EQ(viewModel->fluzzs()[1]->position().x, 30);
  EXPECT_FLOAT_EQ(viewModel->fluzzs()[1]->position().y, 72);
  step(2);
  // Only the second demonstration pet publishes its live position.
  ASSERT_NE(shared.value(), nullptr);
  // The addresses are compared, not the coordinates: the notifier points into the Box2D body, so a
  // reader sees every move without a new notification, but only while that body exists.
  EXPECT_EQ(shared.value(), &viewModel->fluzzs()[1]->body()->GetPosition());
}

TEST_F(GameTest, WallsCloseTheScreenOnePixelInside) {
  makeWorld({1920, 1080});
  ASSERT_EQ(view->walls().size(), 4u);
  // Inner faces in world units: ceiling bottom, floor top, left wall right, right wall left.
  b2AABB boxes[4];
  for (int i = 0; i < 4; ++i) {
    b2Body* body = view->walls()[i]->body();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    // The box's own vertices (the collision skin of b2_polygonRadius lies around them).
    const auto* box = static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape());
    // The vertices are local to the body and are compared with world coordinates without a
    // transform, so this holds only while the wall bodies sit at the origin.
    boxes[i].lowerBound = boxes[i].upperBound = box->m_vertices[0];
    for (int v = 1; v < box->m_count; ++v) {
      boxes[i].lowerBound = b2Min(boxes[i].lowerBound, box->m_vertices[v]);
      boxes[i].upperBound = b2Max(boxes[i].upperBound, box->m_vertices[v]);
    }
    EXPECT_FLOAT_EQ(body->GetFixtureList()->GetFriction(), 0.3f);
  }
  // One pixel is 0.1 units, so on a world of 192 by 108 the far faces lie at 107.9 and 191.9.
  EXPECT_NEAR(boxes[0].upperBound.y, 0.1, 1e-4);
  EXPECT_NEAR(boxes[1].lowerBound.y, 107.9, 1e-4);
  EXPECT_NEAR(boxes[2].upperBound.x, 0.1, 1e-4);
  EXPECT_NEAR(boxes[3].lowerBound.x, 191.9, 1e-4);
  // Corners are closed: the side walls reach past the ceiling and the floor.
  EXPECT_LT(boxes[2].lowerBound.y, boxes[0].upperBound.y);
  EXPECT_GT(boxes[3].upperBound.y, boxes[1].lowerBound.y);
}

TEST_F(GameTest, AZeroScreenKeepsTheOldWalls) {
  makeWorld({800, 600});
  // This is a copy of the list, so walls rebuilt by the update would show up as a difference.
  const auto before = view->walls();
  LogCapture log;
  screen.updateRect({0, 0});
  view->updateScreenSize();
  EXPECT_TRUE(log.contains(QStringLiteral("default"), QStringLiteral("創建Wall失敗，無法取得畫面大小")));
  EXPECT_EQ(view->walls(), before);
  // A count of four also rules out a second set of bodies left in the world beside the old walls.
  EXPECT_EQ(view->world().GetBodyCount(), 4);
}

TEST_F(GameTest, APetPushedDownStopsOnTheFloor) {
  makeWorld({1920, 1080});
  auto pet = addPetAt(QStringLiteral("fluzz_002"), {96, 90});
  ASSERT_NE(pet->body(), nullptr);
  pet->physics().increaseGravity();
  step(240);
  b2AABB box;
  // ComputeAABB applies the body's transform, so the box is in world units; the factor of ten
  // below turns 107.9 into 1079 px.
  pet->body()->GetFixtureList()->GetShape()->ComputeAABB(&box, pet->body()->GetTransform(), 0);
  // Lowest point of the shape on the floor's top face (1079 px), within the solver's slop.
  EXPECT_NEAR(box.upperBound.y * 10, 1079, 0.2);
}

// A fast pet sent along the floor into a resting one never sinks into it by more than twice
// Box2D's slop (0.005 world units): the step finds where they meet. Without the continuous pass
// it would sink by up to a step's way (0.29 units here) before the contact pushes it back.
TEST_F(GameTest, APetRunIntoAnotherStopsAtItsSkin) {
  struct Case {
    const char* name;
    float speed;  // world units a second
  } cases[] = {{"thrown", 100}, {"running", 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remakeWorld({1920, 1080});
    auto runner = addPetAt(QStringLiteral("fluzz_002"), {60, 100});
    auto resting = addPetAt(QStringLiteral("fluzz_002"), {96, 100});
    step(60);
    b2Body *a = runner->body(), *b = resting->body();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const auto* shapeA = static_cast<const b2PolygonShape*>(a->GetFixtureList()->GetShape());
    const auto* shapeB = static_cast<const b2PolygonShape*>(b->GetFixtureList()->GetShape());
    double deepest = 0;
    bool met = false;
    for (int i = 0; i < 120 && !met; ++i) {
      a->SetLinearVelocity({c.speed, a->GetLinearVelocity().y});
      step(1);
      b2Manifold m;
      b2CollidePolygons(&m, shapeA, a->GetTransform(), shapeB, b->GetTransform());
      b2WorldManifold w;
      w.Initialize(&m, a->GetTransform(), shapeA->m_radius, b->GetTransform(), shapeB->m_radius);
      for (int p = 0; p < m.pointCount; ++p) {
        met = true;
        deepest = std::max(deepest, -static_cast<double>(w.separations[p]));
      }
    }
    EXPECT_TRUE(met);
    EXPECT_LT(deepest, 0.01);
  }
}

TEST(ShapeTest, HexagonOfAFifteenByFifteenPet) {
  // The vertices lie 60 degrees apart on half axes of 7.5 and 7.2 (half of 14.4). The second is
  // 7.5 * cos 60 = 3.75 and 7.2 * sin 60 = 6.235.
  const auto v = ShapeUtils::createEllipseVertices(15, 15 - 0.6);
  const b2Vec2 expected[] = {{7.5f, 0},  {3.75f, 6.235f},   {-3.75f, 6.235f},
                             {-7.5f, 0}, {-3.75f, -6.235f}, {3.75f, -6.235f}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(v[i].x, expected[i].x, 1e-3);
    EXPECT_NEAR(v[i].y, expected[i].y, 1e-3);
  }
}

TEST_F(GameTest, AScreenChangeEmptiesTheWorldAndResetsTheSharedCount) {
  makeWorld({1000, 800});
  viewModel->addFluzz(info("fluzz_001"));
  viewModel->addFluzz(info("fluzz_002"));
  step(1);
  ASSERT_EQ(view->children().size(), 4u + 2u);
  // Raising the count from zero first makes the reset visible.
  viewModel->actionCount()->incrementActionCount();
  screen.updateRect({1280, 720});
  // The view model is already empty here, before any frame; the view lets go of its children in
  // processLifecycle() below.
  EXPECT_TRUE(viewModel->fluzzs().empty());
  EXPECT_EQ(viewModel->actionCount()->count(), 0);
  EXPECT_DOUBLE_EQ(viewModel->gameSize().width(), 128);
  view->processLifecycle();
  EXPECT_EQ(view->children().size(), 4u);  // only the walls
  EXPECT_EQ(view->world().GetBodyCount(), 4);
}

TEST_F(GameTest, RemovingADesignRecyclesItsPetsAndAnnouncesThemAtTheEnd) {
  makeWorld({1000, 800});
  viewModel->addFluzz(info("fluzz_003"));
  viewModel->addFluzz(info("fluzz_003"));
  viewModel->addFluzz(info("fluzz_004"));
  step(1);
  // Taken before the removal, because the pet leaves the list at once while the test follows it to
  // its end.
  auto leaving = viewModel->fluzzs()[0];
  std::vector<Fluzz*> removed;
  auto sub = viewModel->removedFluzz().addListener(
      [&] { removed.push_back(viewModel->removedFluzz().value().get()); });
  viewModel->removeFluzz(info("fluzz_003"));
  ASSERT_EQ(viewModel->fluzzs().size(), 1u);
  EXPECT_EQ(viewModel->fluzzs()[0]->info().id, QStringLiteral("fluzz_004"));
  EXPECT_EQ(leaving->currentState()->kind(), StateKind::recycle);
  EXPECT_EQ(leaving->parent(), view.get());  // still visible while it leaves
  const size_t partsBefore = leaving->children().size();
  // The figure vanishes at the effect's "fluzo" event; only the effect is left.
  ASSERT_TRUE(stepUntil([&] { return leaving->children().size() == 1; }, 5)) << leaving->children().size();
  EXPECT_GT(partsBefore, 1u);
  EXPECT_NE(leaving->getPartComponentByType(FluzzPartType::efxAppear), nullptr);
  ASSERT_TRUE(stepUntil([&] { return leaving->parent() == nullptr; }, 5));
  // Both pets of the design are announced, in the order they were added; the pet of the other
  // design is not.
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0], leaving.get());
  EXPECT_EQ(leaving->body(), nullptr);
}

}  // namespace
}  // namespace fluzz::test
