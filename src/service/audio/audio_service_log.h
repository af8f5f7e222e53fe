#pragma once

#include <QString>

namespace fluzz {

// The developer-log name of every line the audio service writes.
inline constexpr const char* kAudioLogName = "AudioService";

void logAudio(const QString& text);

}  // namespace fluzz
