/*
 * Wraps a chosen audio coroutine in a task without a result, so callers can start it and move on.
 */
#include "widgets/share/ui_sound.h"

#include "utils/async.h"

namespace fluzz {

namespace {
QCoro::Task<> play(AudioService& audio, SoundEffect effect) {
  co_await (audio.*effect)();
}
}  // namespace

void playEffect(SoundEffect effect, AllServices& services) {
  if (!services.audio.isSet()) return;
  fireAndForget(play(services.audio.get(), effect));
}

}  // namespace fluzz
