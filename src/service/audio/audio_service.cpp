/*
 * Puts background music and short effects on one output device, with one music player and two
 * separate pools of effect players. Construction only builds these objects; a callback after the
 * next frame opens the device and sets _isInitialized, and until then music calls and ordinary
 * effects return without doing anything. The recycle sound ignores that flag and tries to open the
 * device itself. Music failures are caught and logged here, while a failed effect start is logged
 * by its pool and comes back as nullptr.
 */
#include "service/audio_service.h"

#include <algorithm>
#include <cmath>

#include "service/audio/audio_output.h"
#include "service/audio/audio_service_log.h"
#include "service/audio/sound_effect_players.h"
#include "utils/error_record.h"
#include "utils/frame_scheduler.h"
#include "utils/log.h"

namespace fluzz {

void logAudio(const QString& text) {
  logNamed(QString::fromLatin1(kAudioLogName), text);
}

namespace {

const QString kBackgroundMusic = QStringLiteral("sounds/background_music.wav");

// NaN needs its own branch because every comparison with it is false, so std::clamp would hand it
// through unchanged. 1.7 becomes 1.0 and -0.2 becomes 0.0.
double clampVolume(double volume) {
  return std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

// Runs one music operation, logging its failure after `prefix`.
template <typename Operation>
void guarded(const QString& prefix, Operation&& operation) {
  try {
    operation();
  } catch (...) {
    // The reason has to be read inside the handler, because std::current_exception() no longer
    // gives this exception once the handler is left.
    logAudio(prefix + errorText(std::current_exception()));
  }
}

}  // namespace

// The output is sized for 10 + 1 = 11 channels: effects use channels 0 to 9 and the recycle sound
// uses channel 10. The players keep a reference to *_output, so it has to exist before them.
AudioService::AudioService()
    : _output(std::make_unique<AudioOutput>(kEffectPlayers + kRecyclePlayers)),
      _musicPlayer(std::make_unique<MusicPlayer>(*_output)) {
  // Both pools get a copy of this function and call it at each start, so a volume source connected
  // after construction still takes effect.
  auto volume = [this] { return _effectVolumePercent(); };
  _effectPool = std::make_unique<SoundEffectPlayers>(*_output, 0, kEffectPlayers, volume);
  _recyclePool = std::make_unique<SoundEffectPlayers>(*_output, kEffectPlayers, kRecyclePlayers, volume);
  std::weak_ptr<bool> alive = _alive;
  FrameScheduler::instance().addPostFrameCallback([this, alive] {
    // The scheduler may run the callback after the service is gone, so the weak pointer is tested
    // before anything is reached through the captured this.
    if (alive.lock()) _initialize();
  });
}

// Defined here rather than in the header because the unique_ptr members need the complete pool and
// output types to delete them.
AudioService::~AudioService() = default;

void AudioService::setEffectVolumeSource(std::function<int()> soundEffectPercent) {
  _soundEffectSource = std::move(soundEffectPercent);
}

void AudioService::setTutorialCompletedSource(std::function<bool()> completedTutorial) {
  _completedTutorialSource = std::move(completedTutorial);
}

int AudioService::_effectVolumePercent() const {
  return _soundEffectSource ? _soundEffectSource() : 100;
}

void AudioService::_initialize() {
  try {
    _output->open();
    _musicPlayer->setReleaseMode(ReleaseMode::loop);
    // Set last, so an exception from either step above leaves the flag false and the music and
    // ordinary effects silent.
    _isInitialized = true;
  } catch (...) {
    logAudio(QStringLiteral("背景音樂播放器初始化失敗: ") + errorText(std::current_exception()));
  }
}

// ---- music ----

QCoro::Task<> AudioService::playBackgroundMusic(double volume) {
  if (!_isInitialized) co_return;
  QString failure;
  try {
    const bool completed = _completedTutorialSource ? _completedTutorialSource() : false;
    // Until the tutorial is completed the requested volume is ignored: a call with 0.3 plays at
    // 1.0 before that and at 0.3 afterwards.
    co_await _musicPlayer->play(kBackgroundMusic, clampVolume(completed ? volume : 1.0));
    co_return;
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  logAudio(QStringLiteral("播放背景音樂錯誤: ") + failure);
}

// Applies the given volume whether or not the tutorial is completed, unlike playBackgroundMusic.
QCoro::Task<> AudioService::setBackgroundVolume(double volume) {
  if (_isInitialized)
    guarded(QStringLiteral("設置背景音樂音量錯誤: "), [&] { _musicPlayer->setVolume(volume); });
  co_return;
}

QCoro::Task<> AudioService::pauseBackgroundMusic() {
  if (_isInitialized) guarded(QStringLiteral("暫停背景音樂錯誤: "), [&] { _musicPlayer->pause(); });
  co_return;
}

// Stops the music instead of pausing it; windowWokeUpHandler then starts it again from the
// beginning.
QCoro::Task<> AudioService::windowSleepHandler() {
  if (_isInitialized) guarded(QStringLiteral("停止背景音樂錯誤: "), [&] { _musicPlayer->stop(); });
  co_return;
}

QCoro::Task<> AudioService::windowWokeUpHandler() {
  if (_isInitialized) {
    guarded(QStringLiteral("恢復背景音樂錯誤: "), [&] {
      // The seek comes first because resuming a stopped player starts it at the sought position.
      // Both calls share one guard, so a failed seek also skips the resume.
      _musicPlayer->seek(std::chrono::milliseconds{0});
      _musicPlayer->resume();
    });
  }
  co_return;
}

// ---- effects ----

QCoro::Task<AudioPlayer*> AudioService::_playSoundEffect(QString asset, bool loop) {
  if (!_isInitialized) co_return nullptr;
  co_return co_await _effectPool->playSoundEffect(std::move(asset), loop);
}

QCoro::Task<AudioPlayer*> AudioService::playRecycle() {
  // Before the first frame the device may not be open yet; a device that cannot be opened
  // was already reported once by the initialisation, so this stays quiet.
  if (!_output->tryOpen()) co_return nullptr;
  // This pool has a single player, so a request made while the sound is still running yields
  // nullptr and the pool's full-buffer log line.
  co_return co_await _recyclePool->playSoundEffect(QStringLiteral("sounds/effect_e019.wav"));
}

// Like the effect methods below, this is a plain function that passes on the task of
// _playSoundEffect. The asset name is a by-value parameter there, so it stays alive while the
// coroutine is suspended.
QCoro::Task<AudioPlayer*> AudioService::playOpenBookUI() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e001.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playSummonAppearUI() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e002.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playRecycleUI() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e003.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playCameraUI() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e004.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playAir() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e009.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playFall() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e010.wav"));
}
// Looping keeps one of the ten effect players busy until the caller stops the player it receives.
QCoro::Task<AudioPlayer*> AudioService::playRoll() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e011.wav"), true);
}
QCoro::Task<AudioPlayer*> AudioService::playPet() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e012.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playDrag() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e013.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playStack() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e014.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playDizzy() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e016.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playChew() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e017.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playSummonAppear() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e018.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playMerge() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e020.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playClickRemovePoo() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e021.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playPooRemoving() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e022.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playPooRemoveAfter() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e023.wav"));
}
QCoro::Task<AudioPlayer*> AudioService::playAchievementPopUp() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e024.mp3"));
}
QCoro::Task<AudioPlayer*> AudioService::playAchievementShaking() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e025.mp3"));
}
QCoro::Task<AudioPlayer*> AudioService::playAchievementClick() {
  return _playSoundEffect(QStringLiteral("sounds/effect_e026.mp3"));
}

}  // namespace fluzz
