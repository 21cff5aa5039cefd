// Clips, sound sources, the audio clock and pause, channel priority and the backends,
// through a headless engine stepped frame by frame.

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "platform/audio/audio.h"
#include "platform/audio/audio_backend.h"
#include "platform/core/core.h"
#include "tests/support/test_engine.h"

namespace ts {
namespace {

// A silent 16-bit mono WAV of `frames` samples at `rate`.
std::vector<uint8_t> wavOf(int frames, int rate = 22050) {
  // Low byte first whatever the host's byte order, as WAV needs: 22050 (0x5622) goes out as 22 56
  // 00 00.
  auto u32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  auto u16 = [](std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  };
  std::vector<uint8_t> v;
  // Two bytes per 16-bit mono sample, so 11025 frames (half a second) make 22050 data bytes.
  const uint32_t data = static_cast<uint32_t>(frames) * 2;
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and
  // 8 for the data chunk's header make 36, then the samples.
  u32(v, 36 + data);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(v, 16);
  u16(v, 1);  // PCM
  u16(v, 1);  // mono
  u32(v, static_cast<uint32_t>(rate));
  // Bytes per second: the rate times the 2-byte frame written next.
  u32(v, static_cast<uint32_t>(rate) * 2);
  u16(v, 2);
  u16(v, 16);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  u32(v, data);
  // Zero is silence in signed 16-bit samples.
  v.resize(v.size() + data, 0);
  return v;
}

// The cast drops a part sample: 0.25 s is 5512.5 samples and becomes 5512. A failed parse is
// recorded but does not end the test, so the caller may get a null clip.
std::shared_ptr<AudioClip> clipOf(float secondsLong) {
  std::string error;
  auto clip = AudioClip::fromWav(wavOf(static_cast<int>(secondsLong * 22050)), "test", error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

class AudioTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerAudioComponents();
  }
  // playOnStart goes off so that only a test's own play() starts the sound. Every object is called
  // "Speaker", the name the lifecycle test expects in its warning.
  AudioSource* makeSource(const std::shared_ptr<AudioClip>& clip, bool loop = false) {
    auto* s = world().createObject("Speaker")->addComponent<AudioSource>();
    s->playOnStart = false;
    s->clip = clip;
    s->loop = loop;
    return s;
  }
};

TEST_F(AudioTest, GeneratedSoundsLoadAsClipsWithTheirLengths) {
  auto click = engine().resources().load<AudioClip>("sounds/click");
  ASSERT_TRUE(click) << log->dump();
  EXPECT_EQ(click->frequency(), 22050);
  EXPECT_EQ(click->channels(), 1);
  // 0.05 s at 22050 Hz is 1102.5 samples, so no whole count hits it exactly; half a sample is
  // about 0.00002 s, well inside the tolerance.
  EXPECT_NEAR(click->length(), 0.05f, 1e-4f);
  EXPECT_EQ(engine().resources().load<AudioClip>("sounds/click"), click) << "cached per path";

  auto names = engine().resources().list("sounds");
  EXPECT_GE(names.size(), 10u);
  // The listed names go straight back into load(), so a sound that is listed but unreadable fails
  // here by name.
  for (const auto& n : names) {
    auto c = engine().resources().load<AudioClip>(n);
    ASSERT_TRUE(c) << n;
    EXPECT_GT(c->length(), 0.0f) << n;
  }
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(AudioTest, ADamagedWavIsAnErrorLineNamingTheFile) {
  std::string error;
  EXPECT_FALSE(AudioClip::fromWav({'R', 'I', 'F', 'F', 1, 2, 3}, "junk", error));
  EXPECT_NE(error.find("not a readable WAV"), std::string::npos) << error;

  // Through the resource loader: a damaged file in a data folder of its own.
  auto root = tmp / "data";
  std::filesystem::create_directories(root / "resources" / "sounds");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // new engine looks for it.
  std::ofstream(root / "resources" / "sounds" / "audio_broken.wav", std::ios::binary) << "this is not a sound";
  EngineConfig config;
  config.dataRoot = root;
  // From here engine() is the one reading the folder above, not the one SetUp made.
  makeEngine(config);
  EXPECT_FALSE(engine().resources().load<AudioClip>("sounds/audio_broken"));
  EXPECT_TRUE(log->hasError("audio_broken.wav")) << log->dump();
  EXPECT_FALSE(engine().resources().load<AudioClip>("sounds/no_such_sound"));
  EXPECT_TRUE(log->hasError("no_such_sound")) << log->dump();
}

TEST_F(AudioTest, NullBackendPlaysForTheClipsLengthOnTheAudioClock) {
  Audio& audio = installAudio(engine(), /*headless*/ true);
  EXPECT_EQ(audio.backendName(), "null");
  EXPECT_EQ(log->lines().size(), 0u) << "headless audio is silent by design, not a fault";

  AudioSource* s = makeSource(clipOf(0.5f));
  // A frame passes before play() to show that the source does not start by itself.
  step();
  EXPECT_FALSE(s->isPlaying());
  s->play();
  EXPECT_TRUE(s->isPlaying());
  // 29 frames are about 0.483 s, just short of the clip; the next one reaches 0.5 s.
  step(29);
  EXPECT_TRUE(s->isPlaying());
  step(1);
  EXPECT_FALSE(s->isPlaying()) << "30 frames of 1/60 s cover the 0.5 s clip";
  EXPECT_EQ(audio.voiceCount(), 0);

  // Playing again restarts; stop ends it at once.
  s->play();
  step(10);
  s->play();
  // This is 39 frames after the earlier play() but 29 after the latest. Had the second call not
  // restarted the clip, it would have ended at frame 30.
  step(29);
  EXPECT_TRUE(s->isPlaying());
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(AudioTest, PauseHaltsTheAudioClockButNotTheGame) {
  installAudio(engine(), true);
  AudioSource* s = makeSource(clipOf(0.5f));
  s->play();
  step(15);
  Audio::setPaused(true);
  EXPECT_TRUE(Audio::paused());
  // Two seconds of frames, four times the clip's length, none of which may count towards it.
  step(120);
  EXPECT_TRUE(s->isPlaying()) << "a paused sound keeps its place";
  Audio::setPaused(false);
  // 15 frames before the pause and 14 after make 29, so the clip ends on the very next frame as if
  // there had been no pause.
  step(14);
  EXPECT_TRUE(s->isPlaying());
  step(1);
  EXPECT_FALSE(s->isPlaying());

  // Time scale 0 alone does not stop sound (the end-of-level jingle plays on).
  engine().time().setTimeScale(0.0f);
  s->play();
  // The full 30 frames still finish the clip, so the audio clock must advance by frame time that
  // the time scale does not touch.
  step(30);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, LoopsOneShotsAndTheOnOffLifecycle) {
  installAudio(engine(), true);
  AudioSource* s = makeSource(clipOf(0.25f), /*loop*/ true);
  s->play();
  // Eight times the clip's 15 frames.
  step(120);
  EXPECT_TRUE(s->isPlaying()) << "a loop plays until stopped";
  s->stop();

  // A one-shot counts as playing; a longer main clip outlasts it.
  s->loop = false;
  s->playOneShot(clipOf(0.1f));
  EXPECT_TRUE(s->isPlaying());
  // 0.1 s is 6 frames. The main clip lasts about 15, which is why the same wait further down
  // leaves the source playing.
  step(6);
  EXPECT_FALSE(s->isPlaying());
  s->play();
  s->playOneShot(clipOf(0.1f));
  step(6);
  EXPECT_TRUE(s->isPlaying());
  s->stop();
  EXPECT_FALSE(s->isPlaying());

  // With playOnStart the source plays every time its object comes on, and stops when it
  // goes off.
  s->playOnStart = true;
  s->loop = true;
  // The source is already on, so it has to go off first: playOnStart acts on the change to on, not
  // when the field is set.
  s->gameObject().setActive(false);
  s->gameObject().setActive(true);
  EXPECT_TRUE(s->isPlaying());
  s->gameObject().setActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(engine().system<Audio>()->voiceCount(), 0);

  // A source that is off does not start.
  s->play();
  s->playOneShot(clipOf(0.1f));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(log->count(LogLevel::Warning, "AudioSource on \"Speaker\": cannot play while the source is off"), 2) << log->dump();
}

TEST_F(AudioTest, SourcesWorkWithoutAnAudioSystemAndKeepTimingWhenOneArrives) {
  // The clock is moved off zero first, so the end must be measured from play() and not from the
  // engine's start.
  step(7);
  AudioSource* s = makeSource(clipOf(0.5f));
  s->play();
  step(29);
  EXPECT_TRUE(s->isPlaying());
  step(1);
  EXPECT_FALSE(s->isPlaying());

  s->play();
  step(10);
  installAudio(engine(), true);
  // 10 frames without the system and 19 with it make 29: its arrival neither restarts the sound
  // nor cuts it short.
  step(19);
  EXPECT_TRUE(s->isPlaying());
  step(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ImportantVoicesKeepTheChannels) {
  AudioOptions o;
  o.channels = 2;
  Audio& audio = installAudio(engine(), o);
  auto clip = clipOf(1.0f);
  AudioSource* music = makeSource(clip, true);
  // A lower number is more important. The sources a and b keep the default, which ranks between
  // music's 0 and c's 200.
  music->priority = 0;
  AudioSource* a = makeSource(clip);
  AudioSource* b = makeSource(clip);
  AudioSource* c = makeSource(clip);
  c->priority = 200;
  music->play();
  a->play();
  EXPECT_EQ(audio.audibleVoiceCount(), 2);
  c->play();
  EXPECT_EQ(audio.audibleVoiceCount(), 2) << "a less important voice finds no channel";
  // Music has played longest, yet a must be the one to lose its channel, since only a is b's
  // equal.
  b->play();
  EXPECT_EQ(audio.audibleVoiceCount(), 2) << "an equal one takes the oldest equal's channel";
  EXPECT_EQ(audio.voiceCount(), 4);
  EXPECT_TRUE(a->isPlaying() && c->isPlaying()) << "silent voices still play on the clock";
  // One second ends a, b and c, with or without a channel; the loop alone is left and still
  // audible.
  step(60);
  EXPECT_EQ(audio.voiceCount(), 1);
  EXPECT_EQ(audio.audibleVoiceCount(), 1);
  EXPECT_TRUE(music->isPlaying());
}

// Remembers the volume each channel was last given.
class VolumeRecorder : public AudioBackend {
 public:
  explicit VolumeRecorder(std::shared_ptr<std::map<int, float>> volumes) : volumes_(std::move(volumes)) {}
  std::string name() const override { return "recorder"; }
  void start(int channel, const std::shared_ptr<AudioClip>&, float volume, bool, bool) override { (*volumes_)[channel] = volume; }
  // Erasing the entry keeps the map's size equal to the number of channels in use.
  void stop(int channel) override { volumes_->erase(channel); }
  void setVolume(int channel, float volume) override { (*volumes_)[channel] = volume; }
  void setPaused(bool) override {}

 private:
  std::shared_ptr<std::map<int, float>> volumes_;  // outlives the test body: the engine goes later
};

TEST_F(AudioTest, BusVolumesScaleTheirVoicesAtOnceIncludingPlayingOnes) {
  auto volumes = std::make_shared<std::map<int, float>>();  // channel -> volume the device was given
  std::map<int, float>& out = *volumes;
  // Built by hand instead of through installAudio, so that the recorder can stand in as the
  // backend, here with 4 channels.
  Audio& audio = engine().addSystem(std::make_unique<Audio>(std::make_unique<VolumeRecorder>(volumes), 4));
  auto clip = clipOf(2.0f);
  AudioSource* effect = makeSource(clip, true);
  effect->volume = 0.8f;
  AudioSource* music = makeSource(clip, true);
  music->bus = AudioBus::Music;
  effect->play();  // channel 0
  music->play();   // channel 1
  // Checked before any out[...] is read, because operator[] would add a missing channel with
  // volume 0.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0], 0.8f);

  audio.setBusVolume(AudioBus::Effects, 0.5f);
  EXPECT_FLOAT_EQ(out[0], 0.4f) << "the playing effect follows its bus at once";
  EXPECT_FLOAT_EQ(out[1], 1.0f) << "music has its own bus";
  // The device gets source volume times bus volume: 0.6 * 0.5 = 0.3.
  effect->setVolume(0.6f);
  EXPECT_FLOAT_EQ(out[0], 0.3f) << "the source's own volume keeps the bus factor";
  // The one-shot's own scale is a third factor: 0.6 * 0.5 * 0.5 = 0.15.
  effect->playOneShot(clip, 0.5f);  // channel 2
  EXPECT_FLOAT_EQ(out[2], 0.15f) << "new voices start at the bus volume";

  audio.setBusVolume(AudioBus::Music, 0.0f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);
  EXPECT_TRUE(music->isPlaying()) << "a silenced bus still plays on the clock";
  audio.setBusVolume(AudioBus::Effects, 7.0f);
  EXPECT_FLOAT_EQ(audio.busVolume(AudioBus::Effects), 1.0f) << "clamped to 0..1";
  EXPECT_FLOAT_EQ(out[0], 0.6f);
}

TEST_F(AudioTest, SceneFilesSetEverySourceField) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "CountDown", "components": [
      {"type": "AudioSource", "fields": {"clip": "sounds/tick", "volume": 0.5, "loop": true, "playOnStart": true, "priority": 64, "bus": "Music"}}
    ]},
    {"name": "Camera", "components": [{"type": "AudioListener"}]}
  ]})"));
  // Installed after the scene has loaded, so the source came on with no audio system and must
  // still count as playing below.
  installAudio(engine(), true);
  auto* s = world().find("CountDown")->getComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->clip);
  // The same pointer, not just equal sound: the scene's clip field goes through the resource
  // cache.
  EXPECT_EQ(s->clip, engine().resources().load<AudioClip>("sounds/tick"));
  EXPECT_EQ(s->volume, 0.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_EQ(s->priority, 64);
  EXPECT_EQ(s->bus, AudioBus::Music);
  EXPECT_TRUE(s->isPlaying()) << "played when it came on";
  // Operations are called by name, and the result tells whether the name was known.
  EXPECT_TRUE(s->callOperation("Stop"));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->callOperation("Play"));
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, WithNoDeviceTheDummyDriverTakesOver) {
  AudioOptions o;
  o.headless = false;
  // Tried in order. SDL has no driver by the first name, and its dummy driver needs no sound
  // hardware.
  o.drivers = {"no-such-driver", "dummy"};
  Audio& audio = installAudio(engine(), o);
  EXPECT_EQ(audio.backendName(), "sdl:dummy");
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
  EXPECT_TRUE(log->hasInfo("using the \"dummy\" driver")) << log->dump();

  auto click = engine().resources().load<AudioClip>("sounds/music_loop");
  ASSERT_TRUE(click);
  // Looped, so the mixer's counts below cannot change because the clip ran out.
  AudioSource* s = makeSource(click, true);
  s->play();
  // Channel -1 asks SDL_mixer about all channels at once, so these checks read the mixer's own
  // state and not the source's.
  EXPECT_EQ(Mix_Playing(-1), 1);
  Audio::setPaused(true);
  EXPECT_EQ(Mix_Paused(-1), 1);
  Audio::setPaused(false);
  s->stop();
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioTest, WithNoDriverAtAllTheNullBackendTakesOverWithOneWarning) {
  AudioOptions o;
  o.headless = false;
  o.drivers = {"no-such-driver", "another-missing-driver"};
  Audio& audio = installAudio(engine(), o);
  EXPECT_EQ(audio.backendName(), "null");
  // Two drivers failed, yet the log gets a single warning for the whole fallback.
  EXPECT_EQ(log->count(LogLevel::Warning), 1) << log->dump();
  EXPECT_TRUE(log->hasWarning("no sound output")) << log->dump();
  EXPECT_EQ(log->count(LogLevel::Error), 0);
  AudioSource* s = makeSource(clipOf(0.5f));
  s->play();
  EXPECT_TRUE(s->isPlaying());
  // Compares addresses: a second call hands back the system already there, even with the same
  // failing options.
  EXPECT_EQ(&installAudio(engine(), o), &audio) << "installed once";
}

}  // namespace
}  // namespace ts
