#pragma once

// One pet on the desktop: a dynamic physics body drawn as a stack of skeleton parts (body, face,
// clothes, hat, accessories, effects, speech bubble, food, droppings) that follow it, with its
// animation tracks, mass and gravity control, and behaviour state machine.
//
// Pets are shared objects (std::shared_ptr); companions and callbacks hold weak references and
// do nothing once the pet is gone. Other code switches a pet's behaviour only through
// setCurrentState().

#include <box2d/box2d.h>
#include <QRectF>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "api/game_achievement.h"
#include "fluzz/fluzz_action_count.h"
#include "model/fluzz_action.h"
#include "model/fluzz_info.h"
#include "model/fluzz_part.h"
#include "model/game_parameter.h"
#include "my_game/game.h"
#include "service/audio/audio_player.h"
#include "utils/change_notifier.h"
#include "utils/completer.h"

namespace fluzz::skeleton {
class SkeletonDrawable;
}

namespace fluzz {

class AudioService;
class Fluzz;
class FluzzActionService;
class FluzzAnimation;
class FluzzPartComponent;
class FluzzPhysics;
class FluzzStackJoint;
class FluzzState;
class FluzzStateMachine;
class GameAchievementService;

// Pet size in world units: the body skeleton data's size × the game's skeleton scale.
class FluzzProperties {
 public:
  explicit FluzzProperties(std::weak_ptr<Fluzz> fluzz) : _fluzz(std::move(fluzz)) {}
  double width() const;
  double height() const;

 private:
  std::weak_ptr<Fluzz> _fluzz;
};

// The shared notifier to which a pet publishes the live position vector of its body.
using PositionNotifier = ValueNotifier<const b2Vec2*>;

class Fluzz : public BodyComponent {
 public:
  // Speech-bubble rectangle relative to the body position (world units).
  static constexpr double kRelativeScale = 0.045;
  static QRectF talkRect() {
    return {-198 * kRelativeScale, -122 * kRelativeScale, 150 * kRelativeScale, 150 * kRelativeScale};
  }

  static std::shared_ptr<Fluzz> create(std::shared_ptr<FluzzActionCount> actionCount, FluzzInfo info,
                                       bool isFake, b2Vec2 position,
                                       PositionNotifier* positionNotifier = nullptr);
  ~Fluzz() override;

  const FluzzInfo& info() const { return _info; }
  bool isFake() const { return _isFake; }
  // Start position (world units), used when the body is created.
  b2Vec2 position() const { return _position; }
  FluzzActionCount& actionCount() { return *_actionCount; }
  // Installed by the pet's pointer overlay; called every frame with the body position.
  std::function<void(b2Vec2)> positionHandler;

  AudioService& audioService() const { return *_audioService; }
  GameAchievementService& achievementService() const { return *_achievementService; }
  FluzzActionService& actionService() const { return *_actionService; }
  const GameParameter& gameParameter() const { return _gameParameter; }

  const std::vector<FluzzPart>& parts() const { return _parts; }
  FluzzPartComponent* bodyComponent() const { return _bodyComponent.get(); }
  FluzzAnimation& animation() const { return *_animation; }
  FluzzProperties& properties() const { return *_properties; }
  FluzzPhysics& physics() const { return *_physics; }

  std::shared_ptr<FluzzState> currentState() const;
  // Exit the current state and enter `state`. Before the pet has loaded, `state` replaces the
  // first state instead (it is entered when loading ends).
  void setCurrentState(std::shared_ptr<FluzzState> state);
  const std::shared_ptr<FluzzState>& initialState() const { return _initialState; }

  FluzzPartComponent* getPartComponentByType(FluzzPartType type) const;
  // The part components in drawing order.
  std::vector<FluzzPartComponent*> partComponents() const;
  skeleton::SkeletonDrawable* bodySkeletonDrawable() const;

  // World units; empty (Rect.zero) until the pet is mounted.
  QRectF getBounds() const;
  // The bubble's rectangle while hungry or waiting for cleanup; empty otherwise.
  QRectF getTalkBounds() const;

  // Counts the action for the achievement named like it (idle_idle_1 → idleIdle1); never for
  // actions matching no type, nor for "recycle" (the recycle state counts that itself).
  void updateNormalTriggerAchievement(const FluzzAction& action);
  // Reports an achievement without waiting; failures go to the process-wide handler.
  void reportAchievement(GameAchievementType type, nlohmann::json count = 1);
  // Starts a sound without waiting; `keep` (optional) receives the player once it exists.
  void playSound(QCoro::Task<AudioPlayer*> sound, std::function<void(AudioPlayer*)> keep = {});

  void createBody();

  bool isDragging = false;
  bool isThrown = false;
  std::shared_ptr<FluzzStackJoint> jointAbove;  // this pet is the lower one
  std::shared_ptr<FluzzStackJoint> jointBelow;  // this pet is the upper one
  Completer& loadCompleter() { return _loadCompleter; }

  std::shared_ptr<Fluzz> sharedFromThis() { return std::static_pointer_cast<Fluzz>(shared_from_this()); }
  std::weak_ptr<Fluzz> weakFromThis() { return sharedFromThis(); }

  QCoro::Task<> onLoad() override;
  void update(double dt) override;
  // The pet, then its parts. Between the steps the parts pose at, a part only adds the step's
  // time to what it will pose with, and every part that posed at the last posing step has
  // added the same times since: the pet keeps that sum for them instead of visiting each at
  // every step (with the caches cold between frames, each visit is a wait for memory), and
  // hands it over when they are visited again. Parts that have not posed with the others (a
  // new one) are visited at every step, as before.
  void updateTree(double dt) override;
  // Prepares the parts' pictures (draw lists, placements) and the pet's drawn box and stamp.
  // A pet at rest keeps its picture for its poseSteps() even while another pet moves fast and
  // every step is drawn: its animation is shown at its own pace either way.
  void prepareDrawing() override;
  void onRemove() override;
  // Held, thrown, or faster than kFastSpeed (falling, jumping, running).
  bool movesFast() const override;
  // Not held or thrown, and slower than kStillSpeed: an idling pet, whose animation changes its
  // figure in place.
  bool standsStill() const override;
  // Steps between two poses of the parts: 1 while the pet moves fast, Game::kStillStepsPerFrame
  // while it stands still, else Game::kCalmStepsPerFrame. They are the steps per frame the pet
  // asks of the game (Game::stepsPerFrame).
  int poseSteps() const;
  // Whether the parts advance and pose their skeletons at this step: at every poseSteps()-th
  // step of the game, with the time of the steps since. The choice depends on the steps and
  // the pet's own motion alone, never on how frames fall, so the world stays the same at any
  // frame rate. Animation events and completions of a calm or still pet arrive up to two steps
  // later, and a frame that ends between two posing steps shows its animation a step or two
  // behind.
  bool posesPartsThisStep() const;
  // World units per second (150 logical px/s): a walking pet (10) moves calmly.
  static constexpr float kFastSpeed = 15.0f;
  // World units per second (10 logical px/s, half a pixel in a frame of three steps): a pet
  // slower than this is drawn where it stands.
  static constexpr float kStillSpeed = 1.0f;
  // Radians per second: a still pet turns slower than this.
  static constexpr float kStillTurn = 0.05f;
  // Radians per second.
  static constexpr float kFastTurn = 1.5f;
  // Logical pixels: no vertex of a still pet's parts moved this far since its picture was last
  // shown, so the change cannot be seen and the picture is kept.
  static constexpr double kUnseenMove = 0.5;
  // Union of the parts' boxes at the last update, in logical pixels.
  QRectF drawnBox() const override { return _drawnBox; }
  // The parts' pose stamps and placements, and the body's position and angle.
  uint64_t drawnStamp() const override { return _drawnStamp; }
  // One piece per part that draws something: its box and the stamp of its pose and placement.
  void drawnPieces(std::vector<DrawnPiece>& out) const override {
    out.insert(out.end(), _drawnPieces.begin(), _drawnPieces.end());
  }

 private:
  Fluzz(std::shared_ptr<FluzzActionCount> actionCount, FluzzInfo info, bool isFake, b2Vec2 position,
        PositionNotifier* positionNotifier);
  void initManagersAndProperties();
  QCoro::Task<> loadAndAddParts();
  void setupAnimationsAndInitialState();

  FluzzInfo _info;
  bool _isFake;
  b2Vec2 _position;
  std::shared_ptr<FluzzActionCount> _actionCount;
  PositionNotifier* _positionNotifier;
  AudioService* _audioService;
  GameAchievementService* _achievementService;
  FluzzActionService* _actionService;
  GameParameter _gameParameter;
  std::vector<FluzzPart> _parts;
  std::shared_ptr<FluzzPartComponent> _bodyComponent;
  std::unique_ptr<FluzzAnimation> _animation;
  std::unique_ptr<FluzzProperties> _properties;
  std::unique_ptr<FluzzPhysics> _physics;
  std::unique_ptr<FluzzStateMachine> _stateMachine;
  std::shared_ptr<FluzzState> _initialState;
  Completer _loadCompleter;
  QRectF _drawnBox;
  uint64_t _drawnStamp = 0;
  std::vector<DrawnPiece> _drawnPieces;
  uint64_t _preparedStep = 0;    // the game's step when the picture was last prepared
  size_t _preparedChildren = 0;  // children then (0: never prepared)
  b2Vec2 _preparedAt{0, 0};      // the body's position then
  // The shown picture: children, body position and angle when it was prepared.
  size_t _shownChildren = 0;
  b2Vec2 _shownAt{0, 0};
  float _shownAngle = 0;
  // The children, every one a part that posed at the last posing step (empty when any is not),
  // and the step time since then that they have not been given.
  std::vector<FluzzPartComponent*> _posedTogether;
  double _heldSeconds = 0;
};

}  // namespace fluzz
