// The game's music and its menu clicks: the two themes as loops, the one music source of
// the menus and the gameplay scenes and the player's music volume on it, and the click that
// ButtonClickSounds gives every button.

#include <cmath>
#include <cstring>
#include <map>

#include "app/register_all.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio_backend.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/ui/controls.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

// The samples of a 16-bit mono WAV, -1..1; empty when the file has no data chunk.
std::vector<float> samplesOf(const std::vector<uint8_t>& wav) {
  std::vector<float> out;
  size_t at = 12;  // past "RIFF", the size and "WAVE"
  while (at + 8 <= wav.size()) {
    uint32_t size = 0;
    std::memcpy(&size, wav.data() + at + 4, 4);
    if (std::memcmp(wav.data() + at, "data", 4) == 0) {
      const size_t n = std::min<size_t>(size, wav.size() - at - 8) / 2;
      out.resize(n);
      for (size_t i = 0; i < n; ++i) {
        int16_t v = 0;
        std::memcpy(&v, wav.data() + at + 8 + 2 * i, 2);
        out[i] = static_cast<float>(v) / 32768.0f;
      }
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// What the sound device was told: the volume and clip of every channel that plays.
class DeviceRecorder : public AudioBackend {
 public:
  struct Channel {
    const AudioClip* clip = nullptr;
    float volume = 0.0f;
  };
  explicit DeviceRecorder(std::shared_ptr<std::map<int, Channel>> channels) : channels_(std::move(channels)) {}
  std::string name() const override { return "recorder"; }
  void start(int channel, const std::shared_ptr<AudioClip>& clip, float volume, bool, bool) override {
    (*channels_)[channel] = {clip.get(), volume};
  }
  void stop(int channel) override { channels_->erase(channel); }
  void setVolume(int channel, float volume) override { (*channels_)[channel].volume = volume; }
  void setPaused(bool) override {}

 private:
  std::shared_ptr<std::map<int, Channel>> channels_;  // outlives the test body: the engine goes later
};

class MusicTest : public FlowTest {
 protected:
  // A fresh engine as the game sets it up, whose sound device is the recorder.
  void startGame(EngineConfig cfg = {}) {
    makeEngine(cfg);
    engine().addSystem(std::make_unique<Audio>(std::make_unique<DeviceRecorder>(device), 32));
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
    installInput(engine());
    installServices();
    installUi(engine());
    installAnim(engine());
    registerAllComponents();
  }
  std::vector<AudioSource*> musicSources() {
    std::vector<AudioSource*> out;
    for (GameObject* r : world().roots())
      for (AudioSource* s : r->getComponentsInChildren<AudioSource>(true))
        if (s->bus == AudioBus::Music) out.push_back(s);
    return out;
  }
  // The device volume of the channel playing `clip`; -1 when none does.
  float deviceVolumeOf(const std::shared_ptr<AudioClip>& clip) const {
    for (const auto& [channel, c] : *device)
      if (c.clip == clip.get()) return c.volume;
    return -1.0f;
  }
  // The click actions of a button that play a ButtonClickSounds' click, by that object's path.
  static std::vector<std::string> clicksOf(const Button& b) {
    std::vector<std::string> out;
    for (const EventList::Listener& l : b.onClick.configured())
      if (l.component == "ButtonClickSounds" && l.op == "Click") out.push_back(l.target ? l.target->path() : "<gone>");
    return out;
  }

  std::shared_ptr<std::map<int, DeviceRecorder::Channel>> device = std::make_shared<std::map<int, DeviceRecorder::Channel>>();
};

TEST_F(MusicTest, TheThemesAreLoopsThatJoinWithoutAClick) {
  const struct {
    const char* name;
    float shortest, longest;  // seconds
  } themes[] = {{"music/menu_theme", 30.0f, 40.0f}, {"music/gameplay_theme", 40.0f, 60.0f}};
  for (const auto& [name, shortest, longest] : themes) {
    SCOPED_TRACE(name);
    auto clip = engine().resources().load<AudioClip>(name);
    ASSERT_TRUE(clip);
    EXPECT_GE(clip->length(), shortest);
    EXPECT_LE(clip->length(), longest);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_LT(clip->wavBytes().size(), 3u * 1024 * 1024);
    const std::vector<float> x = samplesOf(clip->wavBytes());
    ASSERT_GT(x.size(), 1000u);
    double peak = 0, power = 0, step = 0, bend = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      peak = std::max(peak, static_cast<double>(std::abs(x[i])));
      power += static_cast<double>(x[i]) * x[i];
      if (i >= 1) step += std::abs(x[i] - x[i - 1]);
      if (i >= 2) bend += std::abs(x[i] - 2 * x[i - 1] + x[i - 2]);
    }
    const double n = static_cast<double>(x.size());
    const double rms = std::sqrt(power / n);
    step /= n - 1;
    bend /= n - 2;
    EXPECT_LT(peak, 0.95) << "headroom: the mix never clips";
    EXPECT_GT(rms, 0.05) << "a full mix, not a near-silent one";
    EXPECT_LT(rms, 0.3);
    // Where the source loops, the last sample runs into the first like any two neighbours:
    // no jump in level and no kink in the slope.
    const size_t e = x.size() - 1;
    EXPECT_LE(std::abs(x[0] - x[e]), 3 * step);
    EXPECT_LE(std::abs((x[0] - x[e]) - (x[e] - x[e - 1])), 3 * bend);
  }
}

TEST_F(MusicTest, EachSceneHasOneMusicSourceAndThePlayersMusicVolumeScalesIt) {
  const struct {
    const char* scene;
    const char* clip;
    const char* path;
  } scenes[] = {{"Menus", "music/menu_theme", "Music"}, {"GamePlay", "music/gameplay_theme", "SFXController/Music"}};
  for (const auto& [scene, clip, path] : scenes) {
    SCOPED_TRACE(scene);
    EngineConfig cfg;
    cfg.launch["level"] = 2;
    startGame(cfg);
    engine().settings().setFloat("MusicVolume", 0.4f);
    applyStoredSettings(engine());
    ASSERT_TRUE(engine().scenes().loadNow(scene)) << log->dump();
    step(2);
    const std::vector<AudioSource*> music = musicSources();
    ASSERT_EQ(music.size(), 1u) << "one theme at a time";
    AudioSource* s = music[0];
    EXPECT_EQ(s->gameObject().path(), path);
    ASSERT_TRUE(s->clip);
    EXPECT_EQ(s->clip, engine().resources().load<AudioClip>(clip));
    EXPECT_TRUE(s->loop);
    EXPECT_TRUE(s->isPlaying()) << "it starts with the scene";
    EXPECT_NEAR(deviceVolumeOf(s->clip), s->volume * 0.4f, 1e-5) << "the setting scales the theme";
    engine().system<Audio>()->setBusVolume(AudioBus::Effects, 0.0f);
    EXPECT_NEAR(deviceVolumeOf(s->clip), s->volume * 0.4f, 1e-5) << "the effects volume leaves it alone";
    engine().system<Audio>()->setBusVolume(AudioBus::Music, 0.0f);
    EXPECT_EQ(deviceVolumeOf(s->clip), 0.0f) << "and music off silences it while it plays on";
  }
}

TEST_F(MusicTest, EveryMenusButtonClicksOnceAndTheLevelButtonsKeepTheirOwnClick) {
  startGame();
  ASSERT_TRUE(engine().scenes().loadNow("Menus")) << log->dump();
  play(3.0f);  // past the splash to the main menu
  ASSERT_TRUE(shown("Canvas/MainMenu"));
  // The settings screen clicks through its own source once it is up (it builds its key rows
  // as it opens).
  obj("Canvas/SettingsMenu")->getComponent<SettingsMenu>()->Open();
  step();
  int wired = 0, settings = 0;
  for (Button* b : obj("Canvas")->getComponentsInChildren<Button>(true)) {
    const std::string path = b->gameObject().path();
    SCOPED_TRACE(path);
    const std::vector<std::string> clicks = clicksOf(*b);
    if (path.starts_with("Canvas/LevelSelection/LevelsPanel/")) {
      EXPECT_TRUE(clicks.empty()) << "the level selection plays the click of its buttons itself";
    } else if (path.starts_with("Canvas/SettingsMenu/")) {
      EXPECT_EQ(clicks, std::vector<std::string>{"Canvas/SettingsMenu"});
      settings += path.find("/Bindings/Rows/") != std::string::npos;
    } else {
      EXPECT_EQ(clicks, std::vector<std::string>{"Menus/Click"});
      ++wired;
    }
  }
  EXPECT_GT(wired, 20);
  EXPECT_GT(settings, 10) << "the key rows made at the opening click too";
  obj("Canvas/SettingsMenu")->getComponent<SettingsMenu>()->Close();
  step(3);
  ASSERT_TRUE(shown("Canvas/MainMenu"));

  // A press plays the click, once however many frames the buttons were looked over; the
  // button's own action still runs.
  AudioSource* click = obj("Menus/Click")->getComponent<AudioSource>();
  ASSERT_FALSE(click->isPlaying());
  ASSERT_TRUE(obj("Canvas/MainMenu/Buttons/HelpBtn")->getComponent<Button>()->click());
  EXPECT_TRUE(click->isPlaying());
  EXPECT_TRUE(shown("Canvas/MainMenu/HelpScreen"));
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
}

TEST_F(MusicTest, ClicksSkipTheSubtreesLeftOutAndASourcelessClickWarnsOnce) {
  ASSERT_TRUE(loadSceneText(R"({"objects": [
    {"name": "Clicks", "components": [
      {"type": "AudioSource", "fields": {"clip": "sounds/click", "playOnStart": false}},
      {"type": "ButtonClickSounds", "fields": {"buttonsUnder": "UI", "leaveOut": ["UI/Own"]}}]},
    {"name": "UI", "components": [{"type": "RectTransform"}], "children": [
      {"name": "A", "components": [{"type": "RectTransform"}, {"type": "Button"}]},
      {"name": "Own", "components": [{"type": "RectTransform"}], "children": [
        {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Button"}]}]},
      {"name": "Mute", "components": [{"type": "RectTransform"}, {"type": "ButtonClickSounds"}], "children": [
        {"name": "C", "components": [{"type": "RectTransform"}, {"type": "Button"}]}]}]}
  ]})"));
  step();
  auto button = [&](const std::string& path) { return obj(path)->getComponent<Button>(); };
  EXPECT_EQ(clicksOf(*button("UI/A")), std::vector<std::string>{"Clicks"});
  EXPECT_TRUE(clicksOf(*button("UI/Own/B")).empty());
  EXPECT_EQ(clicksOf(*button("UI/Mute/C")), std::vector<std::string>{"UI/Mute"}) << "the nearer one takes its subtree";

  // A button made later clicks from its first frame, once however many frames go by.
  GameObject* late = world().createObject("Late", obj("UI"));
  late->addComponent<RectTransform>();
  Button* lateButton = late->addComponent<Button>();
  step(3);
  EXPECT_EQ(clicksOf(*lateButton), std::vector<std::string>{"Clicks"});

  ASSERT_TRUE(button("UI/A")->click());
  EXPECT_TRUE(obj("Clicks")->getComponent<AudioSource>()->isPlaying());
  ASSERT_TRUE(button("UI/Mute/C")->click());
  ASSERT_TRUE(button("UI/Mute/C")->click());
  EXPECT_EQ(log->count(LogLevel::Warning, "ButtonClickSounds on \"UI/Mute\": no AudioSource with a clip"), 1)
      << log->dump();
}

}  // namespace
}  // namespace ts::test
