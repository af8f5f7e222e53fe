#include "service/audio/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <QMetaObject>
#include <coroutine>
#include <stdexcept>

#include "utils/asset_path.h"

namespace fluzz {
namespace {

// 44.1 kHz stereo 16-bit with a 512-frame buffer (about 12 ms): short enough that an effect
// sounds with the action that started it.
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 512;

struct Decoded {
  std::shared_ptr<Mix_Chunk> chunk;
  QString error;
};

// Runs `work` on the decoder pool and resumes the awaiting coroutine on the context's thread.
struct DecodeOnPool {
  QThreadPool& pool;
  QObject* context;
  std::function<void()> work;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    // The output waits for the pool before deleting the context, so `context` outlives the
    // worker; a continuation posted to a context deleted afterwards is discarded by Qt.
    pool.start([work = work, context = context, handle] {
      work();
      // SDL's per-thread state (its error text) is only released for threads SDL started.
      SDL_TLSCleanup();
      QMetaObject::invokeMethod(
          context, [handle] { handle.resume(); }, Qt::QueuedConnection);
    });
  }
  void await_resume() const noexcept {}
};

}  // namespace

AudioOutput::AudioOutput(int channelCount)
    : _channelCount(channelCount), _context(std::make_unique<QObject>()) {
  _decoder.setMaxThreadCount(1);
}

AudioOutput::~AudioOutput() {
  _decoder.waitForDone();
  _context.reset();
  _close();
}

void AudioOutput::open() {
  if (_state == State::open) return;
  if (_state == State::failed) throw std::runtime_error(_failure.toStdString());
  // SDL must not take over the process's SIGINT/SIGTERM handling; the toolkit owns it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    _state = State::failed;
    _failure = QString::fromUtf8(SDL_GetError());
    throw std::runtime_error(_failure.toStdString());
  }
  _sdlAudioStarted = true;
  // MP3 support is loaded here; without it wav still plays and mp3 decodes fail per file.
  _mixInitFlags = Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, kBufferFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    _state = State::failed;
    _failure = QString::fromUtf8(Mix_GetError());
    _close();
    throw std::runtime_error(_failure.toStdString());
  }
  Mix_AllocateChannels(_channelCount);
  _state = State::open;
}

bool AudioOutput::tryOpen() noexcept {
  try {
    open();
    return true;
  } catch (...) {
    return false;
  }
}

QCoro::Task<std::shared_ptr<Mix_Chunk>> AudioOutput::chunk(QString asset) {
  std::shared_ptr<Mix_Chunk> cached = _cachedChunk(asset);
  if (cached) co_return cached;
  if (_state != State::open) throw std::runtime_error("audio device is not open");

  auto decoded = std::make_shared<Decoded>();
  // SDL takes UTF-8 file names on every platform.
  const QByteArray file = assetPath(asset).toUtf8();
  // A named awaiter: GCC 12 mishandles temporaries holding lambdas inside a co_await expression.
  DecodeOnPool decode{_decoder, _context.get(), [decoded, file, asset] {
                        // SDL keeps its error text per thread, so it is read here.
                        SDL_RWops* source = SDL_RWFromFile(file.constData(), "rb");
                        Mix_Chunk* raw = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
                        if (raw) {
                          decoded->chunk = std::shared_ptr<Mix_Chunk>(raw, &Mix_FreeChunk);
                        } else {
                          decoded->error = asset + QStringLiteral(": ") + QString::fromUtf8(Mix_GetError());
                        }
                      }};
  co_await decode;
  if (!decoded->chunk) throw std::runtime_error(decoded->error.toStdString());
  // Two pools may have decoded the same file at once; the first one kept wins.
  _cache.emplace(asset, decoded->chunk);
  co_return _cachedChunk(asset);
}

std::shared_ptr<Mix_Chunk> AudioOutput::_cachedChunk(const QString& asset) const {
  auto it = _cache.find(asset);
  return it == _cache.end() ? nullptr : it->second;
}

void AudioOutput::_close() noexcept {
  if (_state == State::open) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  _cache.clear();
  if (_state == State::open) Mix_CloseAudio();
  if (_mixInitFlags != 0) {
    Mix_Quit();
    _mixInitFlags = 0;
  }
  if (_sdlAudioStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _sdlAudioStarted = false;
  }
  if (_state == State::open) _state = State::untried;
}

}  // namespace fluzz
