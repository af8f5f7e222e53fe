// The audio service on the real SDL mixer, with SDL's dummy driver (no sound card needed) and,
// where the output itself is checked, the disk driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "service/audio/audio_player.h"
#include "service/audio/looping_effect.h"
#include "service/audio/sound_effect_players.h"
#include "service/audio_service.h"
#include "sound_files.h"
#include "support/log_capture.h"
#include "utils/frame_scheduler.h"

namespace fluzz {
namespace {

// Log lines of the service begin with this category followed by '|', which is what the counting
// helpers match on.
const QString kLog = QStringLiteral("AudioService");

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
 public:
  // Keeps the name pointer without copying the text, so pass a string literal. The separate flag
  // tells a variable that was unset from one that was set but empty, and the destructor restores
  // exactly that state.
  ScopedEnv(const char* name, const QByteArray& value) : _name(name), _had(qEnvironmentVariableIsSet(name)) {
    if (_had) _old = qgetenv(name);
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (_had) {
      qputenv(_name, _old);
    } else {
      qunsetenv(_name);
    }
  }

 private:
  const char* _name;
  bool _had;
  QByteArray _old;
};

// Gives each test its own asset folder and a dummy audio driver. Tests create the service
// themselves, after SetUp, so both variables are in place by then. Members are destroyed in
// reverse order: the environment is restored before the folder is deleted. A test that needs
// another driver declares its own ScopedEnv, which ends before these do.
class AudioServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    ASSERT_TRUE(QDir(_dir.path()).mkpath(QStringLiteral("sounds")));
    _assets = std::make_unique<ScopedEnv>("FLUZZ_ASSET_DIR", _dir.path().toUtf8());
    // No sound card is needed; single tests switch to other drivers after this.
    _driver = std::make_unique<ScopedEnv>("SDL_AUDIODRIVER", "dummy");
    // The scheduler is shared by the whole program, so a callback left by an earlier test would
    // otherwise run in this one.
    FrameScheduler::instance().clear();
  }
  // A test that never runs a frame leaves the service's callback queued; it must not outlive that
  // service.
  void TearDown() override { FrameScheduler::instance().clear(); }

  QString sound(const QString& name) const { return _dir.filePath(QStringLiteral("sounds/") + name); }
  void writeSound(const QString& name, int milliseconds) { test::writeToneWav(sound(name), milliseconds); }

  // A service past its first frame, as it is once the program shows its first window.
  std::unique_ptr<AudioService> initializedService() {
    // Constructing the service queues its initialisation, and running the callbacks by hand takes
    // the place of the first frame. The check is an expectation because a fatal assertion cannot
    // be used in a function that returns a value.
    auto audio = std::make_unique<AudioService>();
    FrameScheduler::instance().runPostFrameCallbacks();
    EXPECT_TRUE(audio->isInitialized());
    return audio;
  }

  static int audioLines(const test::LogCapture& log) {
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [](const QString& l) {
      return l.startsWith(kLog + QLatin1Char('|'));
    }));
  }
  // Counts service lines that contain the text. Requiring the prefix keeps messages of other
  // categories out of the count.
  static int linesWith(const test::LogCapture& log, const QString& text) {
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [&](const QString& l) {
      return l.startsWith(kLog + QLatin1Char('|')) && l.contains(text);
    }));
  }

  QTemporaryDir _dir;
  std::unique_ptr<ScopedEnv> _assets;
  std::unique_ptr<ScopedEnv> _driver;
};

TEST_F(AudioServiceTest, ConstructionTouchesNoDeviceAndInitialisesOnTheFirstFrame) {
  // Written before the service exists, so the null result further down can only come from the
  // missing first frame, not from a missing file.
  writeSound(QStringLiteral("effect_e013.wav"), 500);
  AudioService audio;
  EXPECT_FALSE(audio.isInitialized());
  // Holds only if services from earlier tests in the same program have shut SDL audio down again.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // Before the first frame pooled effects stay silent.
  EXPECT_EQ(QCoro::waitFor(audio.playDrag()), nullptr);

  FrameScheduler::instance().runPostFrameCallbacks();
  EXPECT_TRUE(audio.isInitialized());
  EXPECT_EQ(audio.musicPlayer().releaseMode(), ReleaseMode::loop);
  EXPECT_NE(QCoro::waitFor(audio.playDrag()), nullptr);
}

TEST_F(AudioServiceTest, ElevenSimultaneousEffectsPlayTenAndDropTheEleventh) {
  // Four seconds, so that none of the ten sounds ends while the checks below still count them as
  // playing.
  writeSound(QStringLiteral("effect_e013.wav"), 4000);
  auto audio = initializedService();
  test::LogCapture log;

  // All eleven are asked for before the first one has even decoded its sound, so only the pool's
  // lock keeps them from picking the same idle player.
  std::vector<QCoro::Task<AudioPlayer*>> requests;
  for (int i = 0; i < 11; ++i) requests.push_back(audio->playDrag());
  std::vector<AudioPlayer*> players;
  // Waits in request order, so players[10] is the result of the eleventh request. Waiting runs the
  // event loop, which lets the other requests move on as well.
  for (auto& r : requests) players.push_back(QCoro::waitFor(r));

  std::set<AudioPlayer*> distinct;
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(players[static_cast<std::size_t>(i)], nullptr)
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(players[static_cast<std::size_t>(i)]->isPlaying());
    distinct.insert(players[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(distinct.size(), 10u);
  EXPECT_EQ(players[10], nullptr);
  EXPECT_EQ(linesWith(log, QStringLiteral("音效 Buffer 已達上限")), 1);
  // A channel of -1 asks for the number of channels playing, so the dropped eleventh request must
  // not hold one.
  EXPECT_EQ(Mix_Playing(-1), 10);

  // A freed player is the first free one and is reused, not a new one made.
  auto& pool = audio->effectPool().soundEffectBuffer();
  // The other nine are still playing, which makes slot 3 the only player the next requests can
  // get.
  pool[3]->stop();
  // The failed start must also give its player back: if slot 3 stayed reserved, the request after
  // it would find the pool full and return null.
  EXPECT_EQ(QCoro::waitFor(audio->playPet()), nullptr);  // e012 does not exist: start fails
  writeSound(QStringLiteral("effect_e012.wav"), 500);
  EXPECT_EQ(QCoro::waitFor(audio->playPet()), pool[3].get());
}

TEST_F(AudioServiceTest, FiveRecyclesPlayTheLeavingSoundOnceEvenBeforeTheFirstFrame) {
  writeSound(QStringLiteral("effect_e019.wav"), 3000);
  AudioService audio;  // no frame yet: the recycle sound does not wait for it
  test::LogCapture log;

  // The recycle pool holds a single player: of five requests one plays and the other four each log
  // that the pool is full.
  std::vector<QCoro::Task<AudioPlayer*>> requests;
  for (int i = 0; i < 5; ++i) requests.push_back(audio.playRecycle());
  int started = 0;
  for (auto& r : requests) {
    if (AudioPlayer* p = QCoro::waitFor(r)) {
      ++started;
      EXPECT_TRUE(p->isPlaying());
      EXPECT_EQ(p, audio.recyclePool().soundEffectBuffer().front().get());
    }
  }
  EXPECT_EQ(started, 1);
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_EQ(linesWith(log, QStringLiteral("音效 Buffer 已達上限")), 4);
  // Playing the recycle sound must not count as the first-frame initialisation, which is still to
  // come.
  EXPECT_FALSE(audio.isInitialized());
}

TEST_F(AudioServiceTest, EffectVolumeIsTheStoredPercentReadAtEachStartAndClamped) {
  writeSound(QStringLiteral("effect_e001.wav"), 1000);
  auto audio = initializedService();
  int stored = 100;
  // The source is a callback into the local variable, so changing stored between starts is enough
  // to change the next effect's volume.
  audio->setEffectVolumeSource([&] { return stored; });

  struct Case {
    int percent;
    int mixerVolume;
  };
  // The percent is clamped to 0..100 and scaled to the mixer's 0..128. So 50 gives 64, 150 gives
  // 128 and -20 gives 0.
  for (const Case c :
       {Case{0, 0}, Case{50, 64}, Case{100, MIX_MAX_VOLUME}, Case{150, MIX_MAX_VOLUME}, Case{-20, 0}}) {
    SCOPED_TRACE(c.percent);
    stored = c.percent;
    AudioPlayer* player = QCoro::waitFor(audio->playOpenBookUI());
    ASSERT_NE(player, nullptr);
    // A volume of 0 still starts the player.
    EXPECT_TRUE(player->isPlaying());
    // Passing -1 as the volume reads it without changing it. The cast relies on the effect pool
    // handing out ChannelPlayer objects, as the base type has no channel to ask for here.
    EXPECT_EQ(Mix_Volume(static_cast<ChannelPlayer*>(player)->channel(), -1), c.mixerVolume);
    EXPECT_EQ(player->playerMode(), PlayerMode::lowLatency);
    // Each case then starts with no effect left playing from the one before.
    player->stop();
  }
}

TEST_F(AudioServiceTest, RollLoopsUntilStoppedWhileOtherEffectsEnd) {
  writeSound(QStringLiteral("effect_e011.wav"), 60);
  writeSound(QStringLiteral("effect_e009.wav"), 60);
  auto audio = initializedService();

  LoopingEffect roll;
  // The effect takes over the pending request. Its player appears only after the sound is decoded,
  // which is why the next line runs the event loop until it does.
  roll.start(audio->playRoll());
  ASSERT_TRUE(QTest::qWaitFor([&] { return roll.player() != nullptr; }, 5000));
  AudioPlayer* air = QCoro::waitFor(audio->playAir());
  ASSERT_NE(air, nullptr);
  EXPECT_EQ(roll.player()->releaseMode(), ReleaseMode::loop);
  EXPECT_EQ(air->releaseMode(), ReleaseMode::stop);

  // The one-shot sound of the same length ends; the roll keeps going.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !air->isPlaying(); }, 5000));
  // 150 ms is two and a half times the 60 ms sound, so a roll that did not loop would have ended
  // by now.
  QTest::qWait(150);
  // Kept in a local because stop() makes roll.player() null, and the test still has to ask the
  // player whether it went quiet.
  AudioPlayer* rolling = roll.player();
  ASSERT_NE(rolling, nullptr);
  EXPECT_TRUE(rolling->isPlaying());

  roll.stop();
  EXPECT_FALSE(rolling->isPlaying());
  EXPECT_EQ(roll.player(), nullptr);
}

TEST_F(AudioServiceTest, RollStoppedBeforeItsPlayerExistsStopsItOnArrival) {
  writeSound(QStringLiteral("effect_e011.wav"), 500);
  auto audio = initializedService();

  AudioPlayer* arrived = nullptr;
  bool done = false;
  // Passes the request through while recording the player, since a stopped effect no longer gives
  // it out. The lambda stays in a named variable because its captures live in the closure object,
  // which must outlive the suspended coroutine.
  auto request = [&]() -> QCoro::Task<AudioPlayer*> {
    AudioPlayer* p = co_await audio->playRoll();
    arrived = p;
    co_return p;
  };
  {
    LoopingEffect roll;
    roll.start(request());
    // The sound is still being decoded: no player yet, and the state asking for it is over.
    ASSERT_EQ(roll.player(), nullptr);
    roll.stop();
    // The request is not cancelled by stop(): it still completes and delivers a player. The
    // effect, still alive here, has to stop that player instead of adopting it, or the roll would
    // loop with nobody holding it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived != nullptr; }, 5000));
    done = true;
    EXPECT_EQ(roll.player(), nullptr);
  }
  ASSERT_TRUE(done);
  EXPECT_FALSE(arrived->isPlaying());
  // No channel may be left playing, whichever player the request ended up with.
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioServiceTest, MusicStopsOnSleepRestartsFromTheBeginningOnWakeAndPauses) {
  writeSound(QStringLiteral("background_music.wav"), 3000);
  AudioService audio;
  // With the tutorial reported as completed, the volume passed in is used. Otherwise the music
  // would play at full volume and the mixer values below would not match.
  audio.setTutorialCompletedSource([] { return true; });
  QCoro::waitFor(audio.playBackgroundMusic(0.5));
  EXPECT_FALSE(audio.musicPlayer().isPlaying());  // not initialised yet: nothing happens
  FrameScheduler::instance().runPostFrameCallbacks();
  test::LogCapture log;

  QCoro::waitFor(audio.playBackgroundMusic(0.5));
  ASSERT_TRUE(audio.musicPlayer().isPlaying());
  // Music volume is a fraction of 128: 0.5 gives 64, and 0.25 below gives 32.
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  QCoro::waitFor(audio.setBackgroundVolume(0.25));
  EXPECT_EQ(Mix_VolumeMusic(-1), 32);

  // Lets the music get beyond 0.4 s before the sleep. The position under 0.3 s after waking then
  // shows a restart, because resuming would continue above 0.4.
  ASSERT_TRUE(QTest::qWaitFor([&] { return audio.musicPlayer().position() > 0.4; }, 5000));
  QCoro::waitFor(audio.windowSleepHandler());
  EXPECT_FALSE(audio.musicPlayer().isPlaying());

  QCoro::waitFor(audio.windowWokeUpHandler());
  EXPECT_TRUE(audio.musicPlayer().isPlaying());
  EXPECT_LT(audio.musicPlayer().position(), 0.3);

  QCoro::waitFor(audio.pauseBackgroundMusic());
  EXPECT_FALSE(audio.musicPlayer().isPlaying());
  // Both a stopped and a paused player report that they are not playing; the mixer's paused flag
  // tells them apart.
  EXPECT_EQ(Mix_PausedMusic(), 1);
  EXPECT_EQ(audioLines(log), 0) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AudioServiceTest, MusicPlaysAtFullVolumeUntilTheTutorialIsCompleted) {
  writeSound(QStringLiteral("background_music.wav"), 1000);
  auto audio = initializedService();
  bool completed = false;
  audio->setTutorialCompletedSource([&] { return completed; });
  struct Case {
    bool completed;
    double volume;
    int mixerVolume;
  };
  // Before completion the requested volume is ignored, even 0.0. Afterwards it is clamped to 0..1
  // and scaled: 0.3 * 128 = 38.4 becomes 38, 1.7 gives 128 and -1.0 gives 0.
  for (const Case c : {Case{false, 0.3, MIX_MAX_VOLUME}, Case{false, 0.0, MIX_MAX_VOLUME},
                       Case{true, 0.3, 38}, Case{true, 1.7, MIX_MAX_VOLUME}, Case{true, -1.0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.completed << " " << c.volume);
    completed = c.completed;
    QCoro::waitFor(audio->playBackgroundMusic(c.volume));
    // Also checked for volume 0, where the music must keep playing without being heard.
    EXPECT_TRUE(audio->musicPlayer().isPlaying());
    EXPECT_EQ(Mix_VolumeMusic(-1), c.mixerVolume);
  }
}

TEST_F(AudioServiceTest, MissingFilesLogTheirErrorAndYieldNone) {
  auto audio = initializedService();
  test::LogCapture log;

  EXPECT_EQ(QCoro::waitFor(audio->playOpenBookUI()), nullptr);
  EXPECT_EQ(linesWith(log, QStringLiteral("播放音效錯誤: ")), 1);
  // The error must name the file that could not be played, so the log alone shows what is absent.
  EXPECT_EQ(linesWith(log, QStringLiteral("effect_e001.wav")), 1);
  QCoro::waitFor(audio->playBackgroundMusic(1.0));
  EXPECT_EQ(linesWith(log, QStringLiteral("播放背景音樂錯誤: ")), 1);
  EXPECT_FALSE(audio->musicPlayer().isPlaying());

  // A failure is not remembered: once the file is there it plays, on the first player.
  writeSound(QStringLiteral("effect_e001.wav"), 300);
  // Getting the front player shows that the failed start released it, since a player still held
  // would push this request on to the next one.
  EXPECT_EQ(QCoro::waitFor(audio->playOpenBookUI()), audio->effectPool().soundEffectBuffer().front().get());
}

TEST_F(AudioServiceTest, WithoutAnAudioDeviceEverythingStaysSilentWithOneLogLine) {
  // Replaces the fixture's dummy driver for this test and puts it back at the end. It has to come
  // before the service opens a device.
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_audio_driver");
  // The files exist, so the null results below come from the missing device and not from failed
  // loading.
  writeSound(QStringLiteral("effect_e019.wav"), 300);
  writeSound(QStringLiteral("effect_e013.wav"), 300);
  writeSound(QStringLiteral("background_music.wav"), 300);
  test::LogCapture log;

  AudioService audio;
  // Tried before the first frame, because this sound opens audio without waiting for it. That
  // early failure must not add a log line of its own.
  EXPECT_EQ(QCoro::waitFor(audio.playRecycle()), nullptr);
  FrameScheduler::instance().runPostFrameCallbacks();
  EXPECT_FALSE(audio.isInitialized());

  EXPECT_EQ(QCoro::waitFor(audio.playDrag()), nullptr);
  EXPECT_EQ(QCoro::waitFor(audio.playRecycle()), nullptr);
  QCoro::waitFor(audio.playBackgroundMusic(1.0));
  QCoro::waitFor(audio.setBackgroundVolume(0.5));
  QCoro::waitFor(audio.windowSleepHandler());
  QCoro::waitFor(audio.windowWokeUpHandler());
  QCoro::waitFor(audio.pauseBackgroundMusic());

  // One line for the whole sequence, from the initialisation. The calls before and after it fail
  // quietly, so a machine without sound does not fill its log.
  ASSERT_EQ(audioLines(log), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(linesWith(log, QStringLiteral("背景音樂播放器初始化失敗: ")), 1);
}

TEST_F(AudioServiceTest, DiskOutputIsSilentUntilAnEffectPlaysAndAudibleWhileItDoes) {
  const QString out = _dir.filePath(QStringLiteral("output.raw"));
  // Both variables are declared outside the inner block, so they stay set for as long as the
  // service has the device open.
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", out.toUtf8());
  writeSound(QStringLiteral("effect_e020.wav"), 400);

  int frequency = 0;
  int channels = 0;
  {
    auto audio = initializedService();
    Uint16 format = 0;
    // The return value is how many times the device has been opened, so 1 means exactly once. The
    // channel count is needed later to turn frames into samples.
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    // The raw file has no header, so reading it as int16_t below is right only for this format.
    ASSERT_EQ(format, AUDIO_S16SYS);
    QTest::qWait(300);  // silence goes out first
    ASSERT_NE(QCoro::waitFor(audio->playMerge()), nullptr);
    QTest::qWait(300);
  }  // closing the device flushes the file

  QFile raw(out);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray bytes = raw.readAll();
  // Two bytes per sample, with the channels interleaved; an odd trailing byte is dropped by the
  // division.
  std::vector<int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
  std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
  // The device mixes its first buffer (512 frames) as it opens, long before the effect starts.
  const std::size_t leadIn = static_cast<std::size_t>(512 * channels);
  // Makes sure there are samples beyond the lead-in, so the second peak is not taken over an empty
  // or tiny range.
  ASSERT_GT(samples.size(), leadIn * 2) << "the disk driver wrote too little";

  auto peak = [&](std::size_t from, std::size_t to) {
    int p = 0;
    // Widened to int before abs, because 32768, the magnitude of the lowest sample, does not fit
    // in int16_t.
    for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(static_cast<int>(samples[i])));
    return p;
  };
  EXPECT_EQ(peak(0, leadIn), 0);
  // About 30 percent of the 16-bit full scale, far above what stray noise would reach.
  EXPECT_GT(peak(leadIn, samples.size()), 10000);
}

TEST_F(AudioServiceTest, Mp3EffectsDecodeAndPlay) {
  auto audio = initializedService();
  // The mixer reports which decoders it could load; MP3 must be among them.
  EXPECT_NE(Mix_Init(0) & MIX_INIT_MP3, 0);
  // The skip comes after the decoder check, so a build without an encoder still reports a missing
  // MP3 decoder.
  if (!test::writeToneMp3(sound(QStringLiteral("effect_e026.mp3")), 500)) {
    GTEST_SKIP() << "no MP3 encoder built into this test; decoder availability checked only";
  }
  AudioPlayer* player = QCoro::waitFor(audio->playAchievementClick());
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->isPlaying());
}

}  // namespace
}  // namespace fluzz
