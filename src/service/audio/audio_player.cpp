/*
 * Plays effects and music through one shared output: ChannelPlayer starts decoded chunks on its
 * own mixer channel, while MusicPlayer drives the mixer's single music stream. In both, play makes
 * sure the source is loaded, takes an optional volume and ends in _start, which needs an open
 * device. Each player keeps its volume itself, so it can be set before the device opens and is
 * applied at the next start.
 */
#include "service/audio/audio_player.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "service/audio/audio_output.h"
#include "utils/asset_path.h"

namespace fluzz {
namespace {

// NaN needs its own test because std::clamp would pass it through, and rounding it to an integer
// has no defined result.
double clampVolume(double volume) {
  return std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
}
// MIX_MAX_VOLUME is 128, so 0.5 becomes 64.
int mixerVolume(double volume) {
  return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + Mix_GetError());
}

void requireOpen(const AudioOutput& output) {
  if (!output.isOpen()) throw std::runtime_error("audio device is not open");
}

}  // namespace

// ---- ChannelPlayer ----

ChannelPlayer::ChannelPlayer(AudioOutput& output, int channel) : _output(output), _channel(channel) {
  _playerMode = PlayerMode::lowLatency;
}

// Halting comes before the members are destroyed, so the channel stops reading the chunk while
// _source still holds it.
ChannelPlayer::~ChannelPlayer() {
  if (_output.isOpen()) Mix_HaltChannel(_channel);
}

QCoro::Task<> ChannelPlayer::setSourceAsset(QString asset) {
  // Awaited into a local: if decoding throws, the previous source and its name stay a matching
  // pair, which play relies on when it compares names.
  std::shared_ptr<Mix_Chunk> source = co_await _output.chunk(asset);
  _source = std::move(source);
  _asset = std::move(asset);
}

void ChannelPlayer::setVolume(double volume) {
  _volume = clampVolume(volume);
  if (_output.isOpen()) Mix_Volume(_channel, mixerVolume(_volume));
}

QCoro::Task<> ChannelPlayer::play(QString asset, std::optional<double> volume) {
  if (!_source || asset != _asset) co_await setSourceAsset(std::move(asset));
  if (volume) setVolume(*volume);
  _start();
}

void ChannelPlayer::_start() {
  requireOpen(_output);
  if (!_source) throw std::runtime_error("no source set");
  Mix_Volume(_channel, mixerVolume(_volume));
  // The last argument counts repeats: -1 loops without end, 0 plays once.
  if (Mix_PlayChannel(_channel, _source.get(), _releaseMode == ReleaseMode::loop ? -1 : 0) < 0) {
    fail("cannot start the effect");
  }
}

void ChannelPlayer::pause() {
  requireOpen(_output);
  Mix_Pause(_channel);
}

void ChannelPlayer::stop() {
  if (_output.isOpen()) Mix_HaltChannel(_channel);
}

void ChannelPlayer::resume() {
  requireOpen(_output);
  // The mixer reports a paused channel as playing, so both tests are needed. An effect that is
  // already sounding matches neither branch and is left alone.
  if (Mix_Playing(_channel) && Mix_Paused(_channel)) {
    Mix_Resume(_channel);
  } else if (!Mix_Playing(_channel)) {
    _start();
  }
}

void ChannelPlayer::seek(std::chrono::milliseconds position) {
  // Decoded effects are short; only "from the start" is offered.
  if (position.count() != 0) throw std::runtime_error("effect players only seek to the start");
  requireOpen(_output);
  if (Mix_Playing(_channel) && !Mix_Paused(_channel)) _start();
}

bool ChannelPlayer::isPlaying() const {
  return _output.isOpen() && Mix_Playing(_channel) != 0 && Mix_Paused(_channel) == 0;
}

// ---- MusicPlayer ----

MusicPlayer::MusicPlayer(AudioOutput& output) : _output(output), _source(nullptr, &Mix_FreeMusic) {}

MusicPlayer::~MusicPlayer() {
  // The music stream is shared by the whole mixer, so a player that never loaded a source leaves
  // it running.
  if (_output.isOpen() && _source) Mix_HaltMusic();
}

void MusicPlayer::_load(const QString& asset) {
  requireOpen(_output);
  if (_source && asset == _asset) return;
  Mix_Music* music = Mix_LoadMUS(assetPath(asset).toUtf8().constData());  // SDL: UTF-8 names
  if (!music) fail("cannot open the music");
  // The new file is open by now, so a failed load keeps the old music. Freeing the old one also
  // stops it if it is playing.
  _source.reset(music);
  _asset = asset;
}

// Nothing is awaited here, so the file is opened on the calling thread.
QCoro::Task<> MusicPlayer::setSourceAsset(QString asset) {
  _load(asset);
  co_return;
}

void MusicPlayer::setVolume(double volume) {
  _volume = clampVolume(volume);
  if (_output.isOpen()) Mix_VolumeMusic(mixerVolume(_volume));
}

void MusicPlayer::setReleaseMode(ReleaseMode mode) {
  // The mode is a property of the stream on the device; preparing it needs the device.
  _output.open();
  _releaseMode = mode;
}

QCoro::Task<> MusicPlayer::play(QString asset, std::optional<double> volume) {
  _load(asset);
  if (volume) _volume = clampVolume(*volume);
  _start(std::chrono::milliseconds{0});
  co_return;
}

void MusicPlayer::_start(std::chrono::milliseconds from) {
  requireOpen(_output);
  if (!_source) throw std::runtime_error("no source set");
  Mix_VolumeMusic(mixerVolume(_volume));
  if (Mix_PlayMusic(_source.get(), _releaseMode == ReleaseMode::loop ? -1 : 0) != 0)
    fail("cannot start the music");
  // The mixer takes seconds, so 1500 ms becomes 1.5. Zero skips the call, and a stream that cannot
  // seek can still start from the beginning.
  if (from.count() > 0 && Mix_SetMusicPosition(static_cast<double>(from.count()) / 1000.0) != 0) {
    fail("cannot seek the music");
  }
}

void MusicPlayer::pause() {
  requireOpen(_output);
  Mix_PauseMusic();
}

void MusicPlayer::stop() {
  requireOpen(_output);
  Mix_HaltMusic();
}

void MusicPlayer::resume() {
  requireOpen(_output);
  // A paused stream counts as playing to the mixer; a halted one may still read as paused.
  if (Mix_PlayingMusic() && Mix_PausedMusic()) {
    Mix_ResumeMusic();
  } else if (!Mix_PlayingMusic() && _source) {
    // After seek(1500 ms) on a stopped stream, this starts at 1.5 s.
    _start(_startAt);
  }
  // The position serves one resume only. If _start throws, this line is not reached and the
  // position is kept for another try.
  _startAt = std::chrono::milliseconds{0};
}

void MusicPlayer::seek(std::chrono::milliseconds position) {
  requireOpen(_output);
  if (position.count() < 0) throw std::runtime_error("negative music position");
  if (Mix_PlayingMusic()) {
    if (Mix_SetMusicPosition(static_cast<double>(position.count()) / 1000.0) != 0)
      fail("cannot seek the music");
    _startAt = std::chrono::milliseconds{0};
  } else {
    // A stopped stream has no position; the next resume starts here.
    _startAt = position;
  }
}

bool MusicPlayer::isPlaying() const {
  return _output.isOpen() && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

double MusicPlayer::position() const {
  // Seconds, with -1.0 when there is no open device or no source; the mixer also gives -1.0 for
  // formats that cannot report a position.
  if (!_output.isOpen() || !_source) return -1.0;
  return Mix_GetMusicPosition(_source.get());
}

}  // namespace fluzz
