#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "service/audio/async_lock.h"
#include "service/audio/audio_player.h"

namespace fluzz {

class AudioOutput;

// A fixed pool of effect players on consecutive mixer channels. A request takes the first
// player that is not playing; a full pool drops the request instead of growing.
class SoundEffectPlayers {
 public:
  // `effectVolumePercent` gives the stored effect volume in percent; it is read at every start.
  SoundEffectPlayers(AudioOutput& output, int firstChannel, int count,
                     std::function<int()> effectVolumePercent);

  // Starts `asset` on a free player and yields it, or yields none when every player is busy
  // ("音效 Buffer 已達上限") or the start failed ("播放音效錯誤: " + reason). Never throws.
  // Requests are served one at a time in arrival order, so two of them never pick the same
  // player even while the first is still loading its sound.
  QCoro::Task<AudioPlayer*> playSoundEffect(QString asset, bool loop = false);

  const std::vector<std::unique_ptr<ChannelPlayer>>& soundEffectBuffer() const { return _soundEffectBuffer; }

 private:
  AudioOutput& _output;
  std::vector<std::unique_ptr<ChannelPlayer>> _soundEffectBuffer;
  std::function<int()> _effectVolumePercent;
  AsyncLock _lock;
};

}  // namespace fluzz
