#pragma once

// Starting a sound effect from a view or view model without waiting for it: nothing happens
// before the audio service exists (tests, early start-up).

#include <QCoro/QCoroTask>

#include "service/all_services.h"
#include "service/audio_service.h"

namespace fluzz {

using SoundEffect = QCoro::Task<AudioPlayer*> (AudioService::*)();

void playEffect(SoundEffect effect, AllServices& services = AllServices::instance());

}  // namespace fluzz
