/*
 * Ties each requested sound to a small shared record, through which a stop reaches a player that
 * has not arrived yet.
 */
#include "service/audio/looping_effect.h"

#include "utils/async.h"

namespace fluzz {

void LoopingEffect::start(QCoro::Task<AudioPlayer*> request) {
  stop();
  // Each start gets its own record, so a late player from an earlier request finds that request's
  // stopped mark and not this one.
  _pending = std::make_shared<Pending>();
  fireAndForget(_receive(std::move(request), _pending));
}

void LoopingEffect::stop() {
  if (!_pending) return;
  _pending->stopped = true;
  if (_pending->player) _pending->player->stop();
  _pending->player = nullptr;
}

QCoro::Task<> LoopingEffect::_receive(QCoro::Task<AudioPlayer*> request, std::shared_ptr<Pending> pending) {
  AudioPlayer* player = co_await std::move(request);
  if (!player) co_return;
  if (pending->stopped) {
    player->stop();
    co_return;
  }
  pending->player = player;
}

}  // namespace fluzz
