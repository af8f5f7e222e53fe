#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

struct Mix_Chunk;
struct _Mix_Music;

namespace fluzz {

class AudioOutput;

// What a player does when its sound reaches the end.
enum class ReleaseMode { loop, stop };
// lowLatency plays from memory decoded ahead of time (effects); mediaPlayer streams (music).
enum class PlayerMode { mediaPlayer, lowLatency };

// One sounding file at a time. Sources are bundled files named relative to the asset folder
// ("sounds/effect_e001.wav"). Every operation throws std::runtime_error with the audio
// library's reason when it fails; volumes are fractions 0..1 (clamped). UI thread only.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;

  virtual QCoro::Task<> setSourceAsset(QString asset) = 0;
  virtual void setVolume(double volume) = 0;
  virtual void setPlayerMode(PlayerMode mode) = 0;
  virtual void setReleaseMode(ReleaseMode mode) = 0;
  // Starts `asset` from its beginning (loading it when it is not the current source).
  virtual QCoro::Task<> play(QString asset, std::optional<double> volume = std::nullopt) = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  // Continues a paused sound; a stopped or finished one starts again from the sought position.
  virtual void resume() = 0;
  virtual void seek(std::chrono::milliseconds position) = 0;
  // True while sound is coming out: false when paused, stopped or finished.
  virtual bool isPlaying() const = 0;

  double volume() const { return _volume; }
  ReleaseMode releaseMode() const { return _releaseMode; }
  PlayerMode playerMode() const { return _playerMode; }

 protected:
  double _volume = 1.0;
  ReleaseMode _releaseMode = ReleaseMode::stop;
  PlayerMode _playerMode = PlayerMode::mediaPlayer;
};

// A player bound to one mixer channel of the output; its sources are the output's cached,
// fully decoded sounds. Only a seek to the start is possible.
class ChannelPlayer final : public AudioPlayer {
 public:
  ChannelPlayer(AudioOutput& output, int channel);
  ~ChannelPlayer() override;

  QCoro::Task<> setSourceAsset(QString asset) override;
  void setVolume(double volume) override;
  void setPlayerMode(PlayerMode mode) override { _playerMode = mode; }
  void setReleaseMode(ReleaseMode mode) override { _releaseMode = mode; }
  QCoro::Task<> play(QString asset, std::optional<double> volume = std::nullopt) override;
  void pause() override;
  void stop() override;
  void resume() override;
  void seek(std::chrono::milliseconds position) override;
  bool isPlaying() const override;

  int channel() const { return _channel; }

 private:
  void _start();

  AudioOutput& _output;
  int _channel;
  QString _asset;
  std::shared_ptr<Mix_Chunk> _source;
};

// The output's single music stream. The file is streamed while it plays.
class MusicPlayer final : public AudioPlayer {
 public:
  explicit MusicPlayer(AudioOutput& output);
  ~MusicPlayer() override;

  QCoro::Task<> setSourceAsset(QString asset) override;
  void setVolume(double volume) override;
  void setPlayerMode(PlayerMode mode) override { _playerMode = mode; }
  void setReleaseMode(ReleaseMode mode) override;
  QCoro::Task<> play(QString asset, std::optional<double> volume = std::nullopt) override;
  void pause() override;
  void stop() override;
  void resume() override;
  void seek(std::chrono::milliseconds position) override;
  bool isPlaying() const override;

  // Seconds from the start of the current source, or a negative value when unknown.
  double position() const;

 private:
  void _load(const QString& asset);
  void _start(std::chrono::milliseconds from);

  AudioOutput& _output;
  QString _asset;
  std::unique_ptr<_Mix_Music, void (*)(_Mix_Music*)> _source;
  // Where the next start after a stop begins.
  std::chrono::milliseconds _startAt{0};
};

}  // namespace fluzz
