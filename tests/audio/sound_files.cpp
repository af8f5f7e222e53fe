/*
 * Synthesises a sine tone in memory and stores it on disk, either as a hand-built WAV or through
 * the LAME encoder as MP3. Both writers draw their samples from the same generator, so equal
 * arguments give the same signal before encoding. The MP3 path is compiled only when
 * FLUZZ_HAVE_LAME is defined; otherwise that writer creates nothing. Encoder errors come back as
 * false, but a file that cannot be written throws from either writer.
 */
#include "sound_files.h"

#include <QFile>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#ifdef FLUZZ_HAVE_LAME
#include <lame/lame.h>
#endif

namespace fluzz::test {
namespace {

constexpr int kRate = 44100;

// The product is taken before the division, so 10 ms gives 441 samples and 1 ms gives 44, the
// fraction dropped. The duration must not be negative, since it is converted to an unsigned size
// first.
std::vector<int16_t> tone(int milliseconds, double frequency, int amplitude) {
  std::vector<int16_t> samples(static_cast<std::size_t>(kRate) * static_cast<std::size_t>(milliseconds) /
                               1000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(
        amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / kRate));
  }
  return samples;
}

// Shifting puts the lowest byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC
// 00 00.
void put32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v & 0xff));
  out.append(static_cast<char>(v >> 8));
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

}  // namespace

void writeToneWav(const QString& path, int milliseconds, double frequency, int amplitude) {
  const auto samples = tone(milliseconds, frequency, amplitude);
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  QByteArray out;
  out.append("RIFF");
  // The RIFF size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
  // the data header make 36. One second of tone gives 36 + 88200.
  put32(out, 36 + dataBytes);
  out.append("WAVEfmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.append("data");
  put32(out, dataBytes);
  for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
  writeFile(path, out);
}

bool writeToneMp3(const QString& path, int milliseconds, double frequency, int amplitude) {
#ifdef FLUZZ_HAVE_LAME
  auto samples = tone(milliseconds, frequency, amplitude);
  lame_t lame = lame_init();
  lame_set_in_samplerate(lame, kRate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, 64);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return false;
  }
  // LAME's documented worst case for one encode call: 1.25 times the sample count plus 7200 bytes.
  std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200);
  int written = lame_encode_buffer(lame, samples.data(), samples.data(), static_cast<int>(samples.size()),
                                   buffer.data(), static_cast<int>(buffer.size()));
  // Flushing appends the frames still held by the encoder behind those already written. It is
  // skipped after a failed encode, because a negative count would move the pointer before the
  // buffer.
  int flushed = written >= 0 ? lame_encode_flush(lame, buffer.data() + written,
                                                 static_cast<int>(buffer.size()) - written)
                             : -1;
  lame_close(lame);
  if (written < 0 || flushed < 0) return false;
  writeFile(path, QByteArray(reinterpret_cast<const char*>(buffer.data()), written + flushed));
  return true;
#else
  (void)path;
  (void)milliseconds;
  (void)frequency;
  (void)amplitude;
  return false;
#endif
}

}  // namespace fluzz::test
