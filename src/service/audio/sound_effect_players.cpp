/*
 * Plays each effect on the first idle player of a fixed set and turns a full pool or a failed
 * start into a log line and nullptr.
 */
#include "service/audio/sound_effect_players.h"

#include <algorithm>
#include <exception>

#include "service/audio/audio_output.h"
#include "service/audio/audio_service_log.h"
#include "utils/error_record.h"

namespace fluzz {

SoundEffectPlayers::SoundEffectPlayers(AudioOutput& output, int firstChannel, int count,
                                       std::function<int()> effectVolumePercent)
    : _output(output), _effectVolumePercent(std::move(effectVolumePercent)) {
  _soundEffectBuffer.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    _soundEffectBuffer.push_back(std::make_unique<ChannelPlayer>(output, firstChannel + i));
}

QCoro::Task<AudioPlayer*> SoundEffectPlayers::playSoundEffect(QString asset, bool loop) {
  // Held until the coroutine ends, and so across both awaits below, because the chosen player
  // still counts as free until its sound has started.
  auto guard = co_await _lock.acquire();

  auto free = std::find_if(_soundEffectBuffer.begin(), _soundEffectBuffer.end(),
                           [](const auto& player) { return !player->isPlaying(); });
  if (free == _soundEffectBuffer.end()) {
    logAudio(QStringLiteral("音效 Buffer 已達上限"));
    co_return nullptr;
  }
  ChannelPlayer* player = free->get();

  QString failure;
  try {
    // A stored 35 becomes 0.35 and 150 is cut to 1.0. Reading it inside the try turns an exception
    // from the settings into a logged failure.
    const double volume = std::clamp(_effectVolumePercent() * 0.01, 0.0, 1.0);
    co_await player->setSourceAsset(asset);
    player->setVolume(volume);
    player->setPlayerMode(PlayerMode::lowLatency);
    // Set in both cases because players are reused: one that looped before would otherwise loop
    // the next effect too.
    player->setReleaseMode(loop ? ReleaseMode::loop : ReleaseMode::stop);
    co_await player->play(asset);
    co_return player;
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  logAudio(QStringLiteral("播放音效錯誤: ") + failure);
  co_return nullptr;
}

}  // namespace fluzz
