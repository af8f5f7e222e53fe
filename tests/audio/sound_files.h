#pragma once

#include <QString>

namespace fluzz::test {

// Writes a mono 16-bit 44.1 kHz PCM WAV file holding a sine tone; `amplitude` is 0..32767.
void writeToneWav(const QString& path, int milliseconds, double frequency = 440.0, int amplitude = 20000);

// Encodes the same kind of tone as an MP3 file. Returns false when no encoder is built in.
bool writeToneMp3(const QString& path, int milliseconds, double frequency = 440.0, int amplitude = 20000);

}  // namespace fluzz::test
