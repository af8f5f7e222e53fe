#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <unordered_map>

struct Mix_Chunk;

namespace fluzz {

// The one output device of the process and the decoded sounds played on it.
//
// The device is opened on first need (never by the constructor), once: a failure is kept with
// its reason and later requests fail quietly instead of retrying, so a machine without sound
// stays silent for the whole run. Effect sounds are decoded on first use on a worker thread and
// cached for the life of the output, so starting an effect again reads no file. All members are
// for the UI thread only.
class AudioOutput {
 public:
  // Mixer channels reserved on the device; players address them by index 0..channelCount-1.
  explicit AudioOutput(int channelCount);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device when that was not tried yet; throws std::runtime_error with the device's
  // reason when it cannot be opened (now or at the earlier attempt).
  void open();
  // Like open(), but reports a failure as false without throwing.
  bool tryOpen() noexcept;
  bool isOpen() const { return _state == State::open; }
  int channelCount() const { return _channelCount; }

  // The decoded sound of a bundled file ("sounds/effect_e001.wav"), resolved with assetPath().
  // Completes at once from the cache; otherwise decodes it off the UI thread. Throws
  // std::runtime_error when the device is not open or the file cannot be read or decoded
  // (failures are not cached).
  QCoro::Task<std::shared_ptr<Mix_Chunk>> chunk(QString asset);
  bool isCached(const QString& asset) const { return _cache.count(asset) != 0; }

 private:
  enum class State { untried, open, failed };
  void _close() noexcept;
  std::shared_ptr<Mix_Chunk> _cachedChunk(const QString& asset) const;

  int _channelCount;
  State _state = State::untried;
  QString _failure;
  bool _sdlAudioStarted = false;
  int _mixInitFlags = 0;
  std::unordered_map<QString, std::shared_ptr<Mix_Chunk>> _cache;
  // Decoding runs here; the pool is drained before the device closes.
  QThreadPool _decoder;
  // Finished decodes come back to the UI thread through this object's event queue; when it is
  // gone, their continuations are dropped rather than run on a dead output.
  std::unique_ptr<QObject> _context;
};

}  // namespace fluzz
