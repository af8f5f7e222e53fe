#pragma once

#include <qcoro/qcorotask.h>
#include <memory>

#include "service/audio/audio_player.h"

namespace fluzz {

// Holds a looping effect for as long as its owner wants it (a rolling pet's roll sound). The
// player arrives asynchronously and may arrive after the owner has already asked to stop; such
// a player is stopped the moment it arrives. The player belongs to the audio service, which
// must outlive this object. Destroying the holder stops the effect.
class LoopingEffect {
 public:
  LoopingEffect() = default;
  ~LoopingEffect() { stop(); }
  LoopingEffect(const LoopingEffect&) = delete;
  LoopingEffect& operator=(const LoopingEffect&) = delete;

  // Takes over a started request (e.g. AudioService::playRoll()); stops any earlier one.
  void start(QCoro::Task<AudioPlayer*> request);
  // Stops the player now, or as soon as it arrives.
  void stop();
  // The playing player, or none while it has not arrived, after a stop, or when none came.
  AudioPlayer* player() const { return _pending ? _pending->player : nullptr; }

 private:
  struct Pending {
    AudioPlayer* player = nullptr;
    bool stopped = false;
  };
  static QCoro::Task<> _receive(QCoro::Task<AudioPlayer*> request, std::shared_ptr<Pending> pending);

  std::shared_ptr<Pending> _pending;
};

}  // namespace fluzz
