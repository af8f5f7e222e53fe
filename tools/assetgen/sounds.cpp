// Sound effects and the background tune, synthesised from sines, soft noise and envelopes.
#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#ifdef ASSETGEN_HAVE_LAME
#include <lame/lame.h>
#endif

namespace assetgen {

namespace {

// Builds short effects and a music loop by adding sine tones and filtered noise into mono float
// buffers, then turns the buffers into file bytes in memory. A sound function typically allocates
// its length with silence, mixes in layers at start times given in seconds, and returns the
// buffer. buildSounds scales the loudness and hands the samples to wavBytes, or to mp3Bytes where
// LAME is compiled in. Layers add up without a limit, so the scaling has to come before encoding,
// which clips at full scale. Noise starts from fixed seeds, so repeated runs give the same
// samples.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// Rounds down to whole samples, so 0.25 s gives 5512. The mixing helpers do not grow the buffer,
// so the length must cover the last layer's start plus its duration.
Buffer silence(double seconds) {
  return Buffer(size_t(seconds * kRate), 0.0f);
}

// Deterministic noise.
struct Noise {
  uint32_t state = 0x12345678u;
  float next() {
    state = state * 1664525u + 1013904223u;
    // Takes 16 bits from the middle of the state, because the low bits of such a generator repeat
    // quickly. The result runs from -1 to just under 1.
    return float((state >> 8) & 0xffff) / 32768.0f - 1.0f;
  }
};

// Multiplies a linear rise by a linear fall, so the two may overlap in a short sound. With dur
// 0.12 and release 0.08, t = 0.05 gives a fall factor of 0.07 / 0.08 = 0.875. A zero attack or
// release skips its ramp and the division.
double envelope(double t, double dur, double attack, double release) {
  if (t < 0 || t > dur) return 0;
  const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  const double r = release > 0 ? std::min(1.0, (dur - t) / release) : 1.0;
  return a * r;
}

// A bell-like or soft tone: frequency may glide from f0 to f1; `bright` adds overtones.
void tone(Buffer& b, double start, double dur, double f0, double f1, double amp, double attack = 0.005,
          double release = 0.08, double bright = 0.3, double vibrato = 0, bool wrap = false) {
  double phase = 0;
  const size_t n = size_t(dur * kRate);
  const size_t s0 = size_t(start * kRate);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    const double f = f0 + (f1 - f0) * (t / dur) + (vibrato > 0 ? vibrato * std::sin(2 * kPi * 6 * t) : 0);
    // Adds up phase step by step instead of computing sin(2 * pi * f * t), so a gliding or
    // wavering frequency never makes the wave jump.
    phase += 2 * kPi * f / kRate;
    // Overtones fade faster than the base tone, down to about 5 percent (e^-3) at the end of a
    // normal-length note, which gives the struck sound.
    const double decay = std::exp(-t * 3.0 / std::max(dur, 0.05));
    const double v =
        std::sin(phase) + bright * std::sin(2 * phase) * decay + bright * 0.4 * std::sin(3 * phase) * decay;
    const double e = envelope(t, dur, attack, release);
    size_t idx = s0 + i;
    if (idx >= b.size()) {
      if (!wrap) break;
      // Carries the tail on from the start of the buffer; wrapping needs a buffer that is not
      // empty.
      idx %= b.size();
    }
    // The divisor is the largest possible sum of the three partials, so one tone stays within amp:
    // bright 0.5 gives 1 + 0.5 + 0.2 = 1.7.
    b[idx] += float(amp * e * v / (1 + bright * 1.4));
  }
}

// Low-passed noise with an envelope; `cutoff` 0..1 (higher = brighter).
void noise(Buffer& b, double start, double dur, double amp, double cutoff, double attack = 0.003,
           double release = 0.05, uint32_t seed = 1) {
  Noise nz;
  // Different seeds give different starting states, so layers with their own seed do not repeat
  // the same hiss.
  nz.state ^= seed * 2654435761u;
  float lp = 0;
  const size_t s0 = size_t(start * kRate);
  for (size_t i = 0; i < size_t(dur * kRate) && s0 + i < b.size(); ++i) {
    const double t = double(i) / kRate;
    // One-pole low-pass: the output moves the fraction `cutoff` of the way to the new sample. At 1
    // the noise passes unchanged, at 0 it stays silent.
    lp += float(cutoff) * (nz.next() - lp);
    b[s0 + i] += float(amp * envelope(t, dur, attack, release) * lp);
  }
}

// Noise whose brightness sweeps, for whooshes.
void whoosh(Buffer& b, double start, double dur, double amp, double c0, double c1, uint32_t seed = 7) {
  Noise nz;
  nz.state ^= seed;
  float lp = 0;
  const size_t s0 = size_t(start * kRate);
  for (size_t i = 0; i < size_t(dur * kRate) && s0 + i < b.size(); ++i) {
    const double t = double(i) / kRate;
    const double c = c0 + (c1 - c0) * t / dur;
    lp += float(c) * (nz.next() - lp);
    // The half sine starts and ends at zero, so a whoosh needs no attack or release.
    b[s0 + i] += float(amp * std::sin(kPi * t / dur) * lp);
  }
}

void normalise(Buffer& b, double peak = 0.8) {
  float m = 0;
  for (float v : b) m = std::max(m, std::fabs(v));
  // An all-zero or empty buffer stays as it is, which avoids dividing by zero.
  if (m <= 0) return;
  const float k = float(peak / m);
  for (float& v : b) v *= k;
}

// Equal temperament: 12 steps double the frequency, so note(12) is 880 Hz and note(3) is about 523
// Hz.
double note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

Buffer openBook() {
  Buffer b = silence(0.6);
  whoosh(b, 0, 0.35, 0.6, 0.05, 0.4);
  tone(b, 0.22, 0.35, note(3), note(3), 0.35, 0.005, 0.2, 0.5);
  tone(b, 0.3, 0.3, note(10), note(10), 0.25, 0.005, 0.2, 0.5);
  return b;
}

Buffer arpeggio(const std::vector<int>& notes, double step, double len, double amp, double bright) {
  // Leaves one step plus 0.05 s after the last note. Four notes at step 0.1 and length 0.5 end at
  // 0.8 s in a 0.95 s buffer.
  Buffer b = silence(step * notes.size() + len + 0.05);
  for (size_t i = 0; i < notes.size(); ++i)
    tone(b, step * i, len, note(notes[i]), note(notes[i]), amp, 0.004, len * 0.6, bright);
  return b;
}

Buffer camera() {
  Buffer b = silence(0.7);
  // Two short bursts 0.1 s apart make the click, then two tones seven semitones apart answer it.
  noise(b, 0.02, 0.03, 0.9, 0.9, 0.001, 0.02, 3);
  noise(b, 0.12, 0.04, 0.7, 0.7, 0.001, 0.03, 4);
  tone(b, 0.2, 0.45, note(15), note(15), 0.35, 0.003, 0.3, 0.6);
  tone(b, 0.26, 0.4, note(22), note(22), 0.25, 0.003, 0.3, 0.6);
  return b;
}

Buffer air() {
  Buffer b = silence(0.55);
  whoosh(b, 0, 0.5, 0.8, 0.05, 0.5, 11);
  tone(b, 0, 0.35, note(-5), note(7), 0.2, 0.02, 0.15, 0.1);
  return b;
}

Buffer fall() {
  Buffer b = silence(0.45);
  tone(b, 0, 0.3, 150, 70, 0.8, 0.002, 0.2, 0.2);
  noise(b, 0, 0.12, 0.4, 0.15, 0.001, 0.1, 5);
  return b;
}

Buffer roll() {
  // Exactly 1 s with whole cycles everywhere, so the loop is seamless.
  Buffer b = silence(1.0);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    // Runs from 0 to 1 four times a second. The 110 Hz tone keeps at least 60 percent of its
    // level, while the 220 Hz tone drops to silence.
    const double wobble = 0.5 + 0.5 * std::sin(2 * kPi * 4 * t);
    b[i] = float(0.35 * std::sin(2 * kPi * 110 * t) * (0.6 + 0.4 * wobble) +
                 0.15 * std::sin(2 * kPi * 220 * t) * wobble);
  }
  Noise nz;
  float lp = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    lp += 0.08f * (nz.next() - lp);
    const double t = double(i) / kRate;
    b[i] += float(0.3 * lp * (0.5 + 0.5 * std::sin(2 * kPi * 8 * t)));
  }
  return b;
}

Buffer petSound() {
  Buffer b = silence(0.8);
  tone(b, 0, 0.3, note(7), note(12), 0.5, 0.02, 0.12, 0.2, 8);
  tone(b, 0.32, 0.4, note(12), note(16), 0.5, 0.02, 0.2, 0.2, 10);
  return b;
}

Buffer drag() {
  Buffer b = silence(0.4);
  tone(b, 0, 0.3, note(-5), note(12), 0.7, 0.004, 0.12, 0.3, 6);
  return b;
}

Buffer stack() {
  Buffer b = silence(0.55);
  tone(b, 0, 0.18, 220, 120, 0.7, 0.002, 0.1, 0.2);
  tone(b, 0.2, 0.25, 300, 160, 0.5, 0.002, 0.15, 0.2);
  noise(b, 0, 0.08, 0.3, 0.2, 0.001, 0.06, 9);
  return b;
}

Buffer dizzy() {
  Buffer b = silence(1.2);
  // Slides down one octave, from about 784 to 392 Hz, while the vibrato swings the pitch 40 Hz
  // either way.
  tone(b, 0, 1.1, note(10), note(-2), 0.6, 0.02, 0.3, 0.2, 40);
  return b;
}

Buffer chew() {
  Buffer b = silence(0.75);
  for (int i = 0; i < 3; ++i) noise(b, i * 0.22, 0.09, 0.8, 0.5, 0.002, 0.05, 20 + i);
  return b;
}

Buffer summonAppear() {
  Buffer b = silence(1.0);
  whoosh(b, 0, 0.4, 0.5, 0.3, 0.05, 13);
  // Climbs in steps of four semitones from 12 to 28; recyclePet plays the same five pitches
  // downwards.
  for (int i = 0; i < 5; ++i)
    tone(b, 0.1 + i * 0.07, 0.5, note(12 + i * 4), note(12 + i * 4), 0.22, 0.003, 0.35, 0.6);
  return b;
}

Buffer recyclePet() {
  Buffer b = silence(1.0);
  for (int i = 0; i < 5; ++i)
    tone(b, i * 0.08, 0.45, note(28 - i * 4), note(28 - i * 4), 0.22, 0.003, 0.3, 0.6);
  whoosh(b, 0.4, 0.5, 0.6, 0.05, 0.3, 17);
  return b;
}

Buffer merge() {
  Buffer b = silence(1.6);
  for (int i = 0; i < 8; ++i) tone(b, i * 0.1, 0.6, note(i * 2 + 3), note(i * 2 + 3), 0.2, 0.01, 0.4, 0.5, 4);
  tone(b, 0.8, 0.7, note(15), note(15), 0.3, 0.01, 0.5, 0.5);
  return b;
}

Buffer pop() {
  Buffer b = silence(0.25);
  tone(b, 0, 0.12, 700, 1400, 0.8, 0.001, 0.08, 0.1);
  return b;
}

Buffer sweep() {
  Buffer b = silence(1.0);
  for (int i = 0; i < 3; ++i) whoosh(b, i * 0.3, 0.25, 0.9, 0.2, 0.6, 30 + i);
  return b;
}

Buffer twinkle() {
  Buffer b = silence(1.0);
  for (int i = 0; i < 4; ++i)
    tone(b, i * 0.12, 0.5, note(19 + (i % 2) * 5), note(19 + (i % 2) * 5), 0.25, 0.003, 0.35, 0.7);
  return b;
}

Buffer fanfare() {
  return arpeggio({3, 7, 10, 15}, 0.1, 0.5, 0.4, 0.5);
}

Buffer jingle() {
  Buffer b = silence(0.8);
  for (int i = 0; i < 6; ++i) {
    noise(b, i * 0.11, 0.06, 0.35, 0.9, 0.001, 0.05, 40 + i);
    tone(b, i * 0.11, 0.15, note(24 + (i % 2) * 3), note(24 + (i % 2) * 3), 0.2, 0.002, 0.1, 0.8);
  }
  return b;
}

Buffer ding() {
  Buffer b = silence(0.7);
  tone(b, 0, 0.6, note(15), note(15), 0.6, 0.002, 0.5, 0.7);
  tone(b, 0, 0.6, note(22), note(22), 0.3, 0.002, 0.5, 0.5);
  return b;
}

// Calm loop: C - Am - F - G twice at 84 beats a minute; note tails wrap around the end so the
// loop joins without a click.
Buffer backgroundMusic() {
  const double beat = 60.0 / 84.0;
  const int bars = 8;
  // 32 beats of about 0.714 s make a loop of about 22.9 s.
  Buffer b = silence(beat * 4 * bars);
  const int chords[4][3] = {
      {-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};  // C, Am, F, G (below A4)
  const int bass[4] = {-33, -36, -40, -38};
  const int melody[bars * 4] = {3,  7, 10, 7, 0, 3, 7, 3, -4, 0, 3,  0, -2, 2, 5, 2,
                                10, 7, 3,  7, 7, 3, 0, 3, 3,  0, -4, 0, 2,  5, 7, 5};
  for (int bar = 0; bar < bars; ++bar) {
    const int c = bar % 4;
    const double t0 = bar * 4 * beat;
    for (int k = 0; k < 3; ++k)
      tone(b, t0, 4 * beat, note(chords[c][k]), note(chords[c][k]), 0.08, 0.4, 0.6, 0.05, 0, true);
    tone(b, t0, 2 * beat, note(bass[c]), note(bass[c]), 0.22, 0.02, 0.4, 0.2, 0, true);
    // The second half of the bar moves the bass up seven semitones, a fifth above the root.
    tone(b, t0 + 2 * beat, 2 * beat, note(bass[c] + 7), note(bass[c] + 7), 0.18, 0.02, 0.4, 0.2, 0, true);
    for (int s = 0; s < 4; ++s) {
      const int m = melody[bar * 4 + s];
      // Skipping the fourth note of odd bars makes the last melody note start at beat 30 and end
      // at 31.4 of 32.
      if (bar % 2 == 1 && s == 3) continue;  // a breath every other bar
      tone(b, t0 + s * beat, beat * 1.4, note(m + 12), note(m + 12), 0.16, 0.01, beat, 0.6, 0, true);
    }
  }
  // Peaks lower than the effects' 0.8, so the caller must not normalise it again.
  normalise(b, 0.6);
  return b;
}

#ifdef ASSETGEN_HAVE_LAME
QByteArray mp3Bytes(const Buffer& samples) {
  lame_global_flags* gf = lame_init();
  lame_set_in_samplerate(gf, kRate);
  lame_set_out_samplerate(gf, kRate);
  lame_set_num_channels(gf, 1);
  lame_set_mode(gf, MONO);
  lame_set_brate(gf, 64);
  lame_set_quality(gf, 2);
  lame_set_bWriteVbrTag(gf, 0);
  lame_set_write_id3tag_automatic(gf, 0);
  // The settings above take effect here, so they must come first. On failure the encoder is still
  // released and the result is empty.
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    return {};
  }
  std::vector<short> pcm(samples.size());
  // Clamps first, because converting a float outside the range of short is undefined.
  for (size_t i = 0; i < samples.size(); ++i) pcm[i] = short(std::clamp(samples[i], -1.0f, 1.0f) * 32767);
  // LAME's worst case of 1.25 bytes per sample plus 7200, with extra room for the flush.
  std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 8192);
  int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), int(pcm.size()), out.data(), int(out.size()));
  // A negative count is an error code and counts as no bytes, so the flush still writes at a valid
  // offset.
  int total = std::max(0, n);
  // Brings out the frames LAME still holds back; without it the end of the sound would be lost.
  n = lame_encode_flush(gf, out.data() + total, int(out.size()) - total);
  total += std::max(0, n);
  lame_close(gf);
  return QByteArray(reinterpret_cast<const char*>(out.data()), total);
}
#endif

}  // namespace

QByteArray wavBytes(const std::vector<float>& samples, int rate) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  QByteArray out;
  out.reserve(int(44 + dataBytes));
  // Writes the low byte first whatever the host's byte order, as RIFF requires.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](uint16_t v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
  };
  out.append("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes. One second at 22050 Hz has 44100 data bytes,
  // so this is 44136 in a file of 44144.
  u32(36 + dataBytes);
  out.append("WAVE", 4);
  out.append("fmt ", 4);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(uint32_t(rate));
  // Bytes per second: one channel of two bytes per sample. It must agree with the block size and
  // bit depth below.
  u32(uint32_t(rate * 2));
  u16(2);
  u16(16);
  out.append("data", 4);
  u32(dataBytes);
  for (float v : samples) u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
  return out;
}

std::vector<std::pair<QString, QByteArray>> buildSounds() {
  std::vector<std::pair<QString, QByteArray>> out;
  // Takes the buffer by value, so normalising changes only this copy. Pass false for sound that
  // has already set its own peak.
  auto wav = [&](const QString& name, Buffer b, bool norm = true) {
    if (norm) normalise(b);
    out.emplace_back("sounds/" + name, wavBytes(b, kRate));
  };
  wav("background_music.wav", backgroundMusic(), false);
  wav("effect_e001.wav", openBook());
  wav("effect_e002.wav", arpeggio({3, 7, 10, 15}, 0.06, 0.3, 0.4, 0.5));
  wav("effect_e003.wav", arpeggio({15, 10, 7, 3}, 0.06, 0.3, 0.4, 0.3));
  wav("effect_e004.wav", camera());
  wav("effect_e009.wav", air());
  wav("effect_e010.wav", fall());
  wav("effect_e011.wav", roll());
  wav("effect_e012.wav", petSound());
  wav("effect_e013.wav", drag());
  wav("effect_e014.wav", stack());
  wav("effect_e016.wav", dizzy());
  wav("effect_e017.wav", chew());
  wav("effect_e018.wav", summonAppear());
  wav("effect_e019.wav", recyclePet());
  wav("effect_e020.wav", merge());
  wav("effect_e021.wav", pop());
  wav("effect_e022.wav", sweep());
  wav("effect_e023.wav", twinkle());
  const std::pair<const char*, Buffer> mp3s[] = {
      {"effect_e024.mp3", fanfare()}, {"effect_e025.mp3", jingle()}, {"effect_e026.mp3", ding()}};
  // Copies each pair, because the table is const and normalise writes to the samples.
  for (auto [name, b] : mp3s) {
    normalise(b);
#ifdef ASSETGEN_HAVE_LAME
    out.emplace_back(QString("sounds/") + name, mp3Bytes(b));
#else
    // Without an MP3 encoder the file carries WAV data; decoders that sniff content still play it.
    out.emplace_back(QString("sounds/") + name, wavBytes(b, kRate));
#endif
  }
  return out;
}

}  // namespace assetgen
