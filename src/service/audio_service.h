#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <memory>

#include "service/audio/audio_player.h"

namespace fluzz {

class AudioOutput;
class MusicPlayer;
class SoundEffectPlayers;

// Background music and every short sound effect of the program. Created once by the service
// registry; the constructor touches no device or file. On the first frame after construction
// the output device is opened and the music player prepared; if that fails the service stays
// silent for the whole run ("背景音樂播放器初始化失敗: " + reason), except that the recycle sound
// still tries its own pool. Every operation catches and logs its own failures; none throws.
// UI thread only.
class AudioService {
 public:
  static constexpr int kEffectPlayers = 10;
  static constexpr int kRecyclePlayers = 1;

  AudioService();
  ~AudioService();
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  // Where the stored settings come from. `soundEffect` is the effect volume in percent, read at
  // every effect start; `completedTutorial` says whether the first-run tutorial is done (music
  // plays at full volume before that). Until they are connected the effect volume is 100 and
  // the tutorial counts as not completed, the stored defaults of a first run.
  void setEffectVolumeSource(std::function<int()> soundEffectPercent);
  void setTutorialCompletedSource(std::function<bool()> completedTutorial);

  bool isInitialized() const { return _isInitialized; }

  // Music. Volumes are fractions 0..1 (clamped).
  QCoro::Task<> playBackgroundMusic(double volume);
  QCoro::Task<> setBackgroundVolume(double volume);
  QCoro::Task<> pauseBackgroundMusic();
  QCoro::Task<> windowSleepHandler();
  QCoro::Task<> windowWokeUpHandler();

  // Effects: each yields the player that sounds, or none (not initialised, pool full, failure).
  QCoro::Task<AudioPlayer*> playOpenBookUI();
  QCoro::Task<AudioPlayer*> playSummonAppearUI();
  QCoro::Task<AudioPlayer*> playRecycleUI();
  QCoro::Task<AudioPlayer*> playCameraUI();
  QCoro::Task<AudioPlayer*> playAir();
  QCoro::Task<AudioPlayer*> playFall();
  // Loops until its player is stopped; see LoopingEffect for holding it.
  QCoro::Task<AudioPlayer*> playRoll();
  QCoro::Task<AudioPlayer*> playPet();
  QCoro::Task<AudioPlayer*> playDrag();
  QCoro::Task<AudioPlayer*> playStack();
  QCoro::Task<AudioPlayer*> playDizzy();
  QCoro::Task<AudioPlayer*> playChew();
  QCoro::Task<AudioPlayer*> playSummonAppear();
  // The pet-leaving sound: its own one-player pool and no initialisation check, so it sounds
  // before the first frame too, and only one at a time.
  QCoro::Task<AudioPlayer*> playRecycle();
  QCoro::Task<AudioPlayer*> playMerge();
  QCoro::Task<AudioPlayer*> playClickRemovePoo();
  QCoro::Task<AudioPlayer*> playPooRemoving();
  QCoro::Task<AudioPlayer*> playPooRemoveAfter();
  QCoro::Task<AudioPlayer*> playAchievementPopUp();
  QCoro::Task<AudioPlayer*> playAchievementShaking();
  QCoro::Task<AudioPlayer*> playAchievementClick();

  MusicPlayer& musicPlayer() { return *_musicPlayer; }
  SoundEffectPlayers& effectPool() { return *_effectPool; }
  SoundEffectPlayers& recyclePool() { return *_recyclePool; }

 private:
  QCoro::Task<AudioPlayer*> _playSoundEffect(QString asset, bool loop = false);
  void _initialize();
  int _effectVolumePercent() const;

  // Declared first so it is destroyed last: players release their sounds before it closes.
  std::unique_ptr<AudioOutput> _output;
  std::unique_ptr<MusicPlayer> _musicPlayer;
  std::unique_ptr<SoundEffectPlayers> _effectPool;
  std::unique_ptr<SoundEffectPlayers> _recyclePool;
  std::function<int()> _soundEffectSource;
  std::function<bool()> _completedTutorialSource;
  bool _isInitialized = false;
  // Lets the first-frame callback notice that the service is gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace fluzz
