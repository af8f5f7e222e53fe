/*
 * Runs one pet from construction to drawing. create() builds the pet and its helpers, onLoad()
 * turns the part list into components, enters the first state and makes the body. From then on
 * updateTree() runs the behaviour step and poses the parts, and prepareDrawing() turns those poses
 * into the box, stamp and pieces used for drawing. The body's speed and the drag and throw flags
 * set the pace of both: poseSteps() decides how many steps pass between poses, and both sides must
 * use the same value. Until the body exists, updates run no behaviour and drawing prepares
 * nothing.
 */
#include "fluzz/fluzz.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fluzz/body_creator.h"
#include "fluzz/fluzz_animation.h"
#include "fluzz/fluzz_part_component.h"
#include "fluzz/fluzz_physics.h"
#include "fluzz/fluzz_stack_joint.h"
#include "fluzz/fluzz_state.h"
#include "fluzz/fluzz_state_machine.h"
#include "fluzz/state/summon_states.h"
#include "notifier/game_config_notify.h"
#include "service/all_services.h"
#include "service/audio_service.h"
#include "service/fluzz_action_service.h"
#include "service/game_achievement_service.h"
#include "service/game_parameter_service.h"
#include "utils/async.h"

namespace fluzz {

// Reads 0 when the pet is gone or its body part has not loaded, so callers need the parts loaded
// before they rely on the size.
double FluzzProperties::width() const {
  auto fluzz = _fluzz.lock();
  auto* body = fluzz ? fluzz->bodySkeletonDrawable() : nullptr;
  return body ? body->data().width() * GameConfigNotify::instance().spineScale() : 0;
}

double FluzzProperties::height() const {
  auto fluzz = _fluzz.lock();
  auto* body = fluzz ? fluzz->bodySkeletonDrawable() : nullptr;
  return body ? body->data().height() * GameConfigNotify::instance().spineScale() : 0;
}

Fluzz::Fluzz(std::shared_ptr<FluzzActionCount> actionCount, FluzzInfo info, bool isFake, b2Vec2 position,
             PositionNotifier* positionNotifier)
    : _info(std::move(info)),
      _isFake(isFake),
      _position(position),
      _actionCount(std::move(actionCount)),
      _positionNotifier(positionNotifier) {
  auto& services = AllServices::instance();
  _audioService = &services.audio.get();
  _achievementService = &services.gameAchievement.get();
  _actionService = &services.fluzzAction.get();
  _gameParameter = services.gameParams.get().params();
}

Fluzz::~Fluzz() = default;

std::shared_ptr<Fluzz> Fluzz::create(std::shared_ptr<FluzzActionCount> actionCount, FluzzInfo info,
                                     bool isFake, b2Vec2 position, PositionNotifier* positionNotifier) {
  // The constructor is private, which rules out std::make_shared. The helpers are made afterwards
  // because weakFromThis() works only once a shared_ptr owns the pet; called from the constructor
  // it would throw.
  std::shared_ptr<Fluzz> pet(
      new Fluzz(std::move(actionCount), std::move(info), isFake, position, positionNotifier));
  pet->initManagersAndProperties();
  if (isFake) {
    pet->_initialState = std::make_shared<FakeSummonAppearState>();
  } else {
    pet->_initialState = std::make_shared<SummonAppearState>();
  }
  return pet;
}

void Fluzz::initManagersAndProperties() {
  auto self = weakFromThis();
  _animation = std::make_unique<FluzzAnimation>(self);
  _properties = std::make_unique<FluzzProperties>(self);
  _physics = std::make_unique<FluzzPhysics>(self);
  _parts = FluzzPart::getDefaultParts(_info);
}

std::shared_ptr<FluzzState> Fluzz::currentState() const {
  return _stateMachine ? _stateMachine->currentState() : nullptr;
}

void Fluzz::setCurrentState(std::shared_ptr<FluzzState> state) {
  if (!state) return;
  if (_stateMachine) {
    _stateMachine->changeState(std::move(state));
  } else {
    _initialState = std::move(state);
  }
}

// Returns a borrowed pointer to the first match, or null; the child list keeps the ownership.
FluzzPartComponent* Fluzz::getPartComponentByType(FluzzPartType type) const {
  for (const auto& c : children()) {
    auto* part = dynamic_cast<FluzzPartComponent*>(c.get());
    if (part && part->part().type == type) return part;
  }
  return nullptr;
}

std::vector<FluzzPartComponent*> Fluzz::partComponents() const {
  std::vector<FluzzPartComponent*> parts;
  parts.reserve(children().size());
  for (const auto& c : children())
    if (auto* part = dynamic_cast<FluzzPartComponent*>(c.get())) parts.push_back(part);
  return parts;
}

skeleton::SkeletonDrawable* Fluzz::bodySkeletonDrawable() const {
  return _bodyComponent ? _bodyComponent->drawable() : nullptr;
}

QRectF Fluzz::getBounds() const {
  if (!isMounted() || !body()) return {};
  const b2Vec2& p = body()->GetPosition();
  const double w = _properties->width(), h = _properties->height();
  return {p.x - w / 2, p.y - h / 2, w, h};
}

QRectF Fluzz::getTalkBounds() const {
  if (!isMounted() || !body()) return {};
  const auto state = currentState();
  if (!state || (state->kind() != StateKind::hungry && state->kind() != StateKind::waitingCleanup)) return {};
  const b2Vec2& p = body()->GetPosition();
  // talkRect()'s left and top serve as the offset of the bubble's centre, not of its corner. With
  // the body at (100, 50) the centre is (100 − 8.91, 50 − 5.49) = (91.09, 44.51), and the
  // 6.75-unit square extends 3.375 to each side.
  const QRectF talk = talkRect();
  QRectF r(0, 0, talk.width(), talk.height());
  r.moveCenter(QPointF(p.x + talk.left(), p.y + talk.top()));
  return r;
}

void Fluzz::updateNormalTriggerAchievement(const FluzzAction& action) {
  if (auto type = gameAchievementTypeForAction(action.actionName)) reportAchievement(*type);
}

void Fluzz::reportAchievement(GameAchievementType type, nlohmann::json count) {
  fireAndForget(_achievementService->triggerAchievementAsync(type, std::move(count)));
}

// The sound and callback are passed to the coroutine as parameters, which its frame keeps. Lambda
// captures would die with the temporary closure while the coroutine is still suspended. The
// coroutine does not keep the pet alive, so `keep` must guard whatever it touches.
void Fluzz::playSound(QCoro::Task<AudioPlayer*> sound, std::function<void(AudioPlayer*)> keep) {
  fireAndForget([](QCoro::Task<AudioPlayer*> s, std::function<void(AudioPlayer*)> k) -> QCoro::Task<> {
    AudioPlayer* player = co_await std::move(s);
    if (k) k(player);
  }(std::move(sound), std::move(keep)));
}

// The order matters: animations and the body size need the loaded parts, and createBody() comes
// last, so the first state's onEnter() runs before this call has made the body.
QCoro::Task<> Fluzz::onLoad() {
  co_await loadAndAddParts();
  setupAnimationsAndInitialState();
  _loadCompleter.complete();
  createBody();
}

QCoro::Task<> Fluzz::loadAndAddParts() {
  // One after the other, in list order: the list order is the drawing order.
  for (const auto& part : _parts) co_await loadAndAdd(std::make_shared<FluzzPartComponent>(part));
  for (const auto& c : children()) {
    auto part = std::dynamic_pointer_cast<FluzzPartComponent>(c);
    if (part && part->part().type == FluzzPartType::body) {
      _bodyComponent = part;
      break;
    }
  }
  for (auto* part : partComponents()) part->setBodyComponent(_bodyComponent);
}

void Fluzz::setupAnimationsAndInitialState() {
  _animation->setBaseAnimations();
  // The machine must exist before onEnter(): a setCurrentState() made from inside it then goes
  // through changeState() instead of merely replacing _initialState.
  _stateMachine = std::make_unique<FluzzStateMachine>(*this, _initialState);
  // No previous state to leave.
  _initialState->onEnter(*this);
}

// Does nothing without a game or when a body exists, so repeated calls are harmless. The body part
// must be loaded first: with a size of 0 the height passed on would be −0.6.
void Fluzz::createBody() {
  Game* g = game();
  if (!g || body()) return;
  setBody(BodyCreator::createBody(_properties->height() - 0.6, _position, _properties->width(), g->world(),
                                  this));
}

void Fluzz::update(double dt) {
  (void)dt;
  if (!body() || !_stateMachine) return;
  _animation->updateFace();
  // The body keeps this vector for its whole life: listeners read the live position.
  if (_positionNotifier) _positionNotifier->setValue(&body()->GetPosition());
  if (positionHandler) positionHandler(body()->GetPosition());
  _stateMachine->executeBehavior();
}

// With poseSteps() at 3, the parts pose at step 6, steps 7 and 8 only add dt to _heldSeconds, and
// step 9 hands over 2 × dt before updateTree(dt) supplies the third. update() runs first because
// behaviour can change the speed or the children on which this choice depends.
void Fluzz::updateTree(double dt) {
  if (!isMounted()) return;
  update(dt);
  const auto& kids = children();
  // Compares addresses in order and never dereferences the remembered pointers, which may dangle
  // after a part was removed. The size test comes first because std::equal reads as many
  // remembered entries as there are children.
  const bool together = !_posedTogether.empty() && kids.size() == _posedTogether.size() &&
                        std::equal(kids.begin(), kids.end(), _posedTogether.begin(),
                                   [](const std::shared_ptr<Component>& c, const FluzzPartComponent* p) {
                                     return c.get() == p;
                                   });
  if (together && !posesPartsThisStep()) {
    _heldSeconds += dt;
    return;
  }
  // Each part left out since the last posing step counts its own time again from what it was
  // not given (one that has left the pet since is not looked at: it may be gone).
  for (FluzzPartComponent* part : _posedTogether) {
    if (together || std::any_of(kids.begin(), kids.end(), [part](const auto& c) { return c.get() == part; }))
      part->takeHeldSeconds(_heldSeconds);
  }
  _heldSeconds = 0;
  _posedTogether.clear();
  // Indexed, with the size read again each round, so that a child added during an update does not
  // invalidate the loop.
  for (size_t i = 0; i < kids.size(); ++i) kids[i]->updateTree(dt);
  // One child that is not a part, or did not pose, empties the list; the children are then visited
  // at every step until a step where they all pose.
  for (const auto& c : kids) {
    auto* part = dynamic_cast<FluzzPartComponent*>(c.get());
    if (!part || !part->isMounted() || !part->posedAtLastUpdate()) {
      _posedTogether.clear();
      break;
    }
    _posedTogether.push_back(part);
  }
}

void Fluzz::prepareDrawing() {
  if (!body()) return;
  // The pet is drawn where its body is now: one that moved (or gained or lost a part) shows it
  // at once.
  // One standing where it was is prepared again once its parts have posed since.
  const b2Vec2 at = body()->GetPosition();
  const uint64_t step = game() ? game()->stepNumber() : 0;
  const auto poses = static_cast<uint64_t>(poseSteps());
  // Integer division numbers the posing intervals. With poses = 3, a picture prepared at step 7 (7
  // / 3 = 2) still holds at step 8, while step 9 gives 3 and asks for a new one.
  const bool posedSince = step / poses != _preparedStep / poses;
  if (_preparedChildren == children().size() && at == _preparedAt && !posedSince && !movesFast()) return;
  _preparedStep = step;
  _preparedChildren = children().size();
  _preparedAt = at;
  const auto parts = partComponents();
  for (auto* part : parts) part->preparePicture();
  // A pet standing still keeps the shown picture of each part that moved too little to see
  // since it was shown (at the turns of an animation, where it slows down, or a part the
  // animation leaves alone while another moves); that part is drawn again once its motion adds
  // up to something visible. A pet that moved, turned or gained or lost a part shows them all.
  const float angle = body()->GetAngle();
  const bool still =
      _shownChildren == children().size() && at == _shownAt && angle == _shownAngle && !movesFast();
  bool shown = false;
  for (auto* part : parts) {
    // preparedMove() is scaled to logical pixels before the test. At ten pixels per world unit, a
    // move of 0.04 is 0.4 px and waits, while 0.06 is 0.6 px and is shown.
    if (still && part->preparedMove() * Game::kZoom < kUnseenMove) continue;
    part->showPrepared();
    shown = true;
  }
  // Leaving here keeps the old stamp, box and pieces, so a pet whose pictures were all kept
  // reports itself as unchanged.
  if (!shown) return;
  _shownChildren = children().size();
  _shownAt = at;
  _shownAngle = angle;
  // Multiplying by an odd constant, xor and rotation are each reversible in 64 bits, so changing a
  // single mixed word always changes the stamp. The result also depends on the order of the words.
  const auto mixInto = [](uint64_t& stamp, uint64_t w) {
    stamp ^= w * 0xff51afd7ed558ccdu;
    stamp = (stamp << 31 | stamp >> 33) * 0x9e3779b97f4a7c15u;
  };
  // Mixes the exact bit pattern, so even the smallest change of a value counts; 0.0 and −0.0
  // differ too.
  const auto mixReal = [&mixInto](uint64_t& stamp, double x) {
    uint64_t w;
    std::memcpy(&w, &x, sizeof w);
    mixInto(stamp, w);
  };
  // A part's picture: its pose and placement in the body's frame, and where the body is.
  const auto pieceStamp = [&](const FluzzPartComponent& part) {
    uint64_t stamp = 0x2545f4914f6cdd1du;
    mixInto(stamp, part.poseStamp());
    const QTransform& t = part.framePlacement();
    for (const double m : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}) mixReal(stamp, m);
    mixReal(stamp, at.x);
    mixReal(stamp, at.y);
    mixReal(stamp, angle);
    return stamp;
  };
  // From body-relative world units to logical pixels: a box at (−5, −3) with the body at (100, 50)
  // and a zoom of 10 starts at (950, 470).
  const auto onScreen = [&at](QRectF r) {
    r.translate(at.x, at.y);
    return QRectF(r.x() * Game::kZoom, r.y() * Game::kZoom, r.width() * Game::kZoom,
                  r.height() * Game::kZoom);
  };
  // What the pet draws: every part's picture.
  QRectF box;
  uint64_t stamp = 0x2545f4914f6cdd1du;
  _drawnPieces.clear();
  for (auto* part : parts) {
    if (part->frameBox().isEmpty()) continue;  // draws nothing
    box |= part->frameBox();
    const uint64_t piece = pieceStamp(*part);
    mixInto(stamp, piece);
    _drawnPieces.push_back({part, onScreen(part->frameBox()), piece});
  }
  _drawnStamp = stamp;
  _drawnBox = box.isEmpty() ? QRectF() : onScreen(box);
}

// Speeds between the two limits fall through to the calm pace: a walk at 10 units per second is
// neither above 15 nor below 1.
int Fluzz::poseSteps() const {
  if (movesFast()) return 1;
  return standsStill() ? Game::kStillStepsPerFrame : Game::kCalmStepsPerFrame;
}

// Uses the game's own step number, so pets with equal poseSteps() pose at the same steps. Without
// a game every update poses.
bool Fluzz::posesPartsThisStep() const {
  const Game* g = game();
  return !g || g->stepNumber() % static_cast<uint64_t>(poseSteps()) == 0;
}

// Squared lengths avoid a square root: (9, 12) gives 225, which equals 15² and so is not yet fast.
bool Fluzz::movesFast() const {
  if (isDragging || isThrown) return true;
  const b2Body* b = body();
  if (!b) return false;
  return b->GetLinearVelocity().LengthSquared() > kFastSpeed * kFastSpeed ||
         std::abs(b->GetAngularVelocity()) > kFastTurn;
}

// A pet without a body counts as still, matching movesFast(), which returns false for it; the two
// are never true together.
bool Fluzz::standsStill() const {
  if (isDragging || isThrown) return false;
  const b2Body* b = body();
  if (!b) return true;
  return b->GetLinearVelocity().LengthSquared() < kStillSpeed * kStillSpeed &&
         std::abs(b->GetAngularVelocity()) < kStillTurn;
}

// Empties what drawnBox() and drawnPieces() return, so a removed pet claims no area on screen.
void Fluzz::onRemove() {
  BodyComponent::onRemove();
  _drawnBox = QRectF();
  _drawnPieces.clear();
}

}  // namespace fluzz
