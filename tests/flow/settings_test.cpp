// The settings screen and the player's settings: the shipped panel template on a small
// canvas beside a pause menu, settings.json across a restart, rebinding by key press with
// clashes and the reset, bad stored values, the language, and the panel in the gameplay
// scene's pause menu.

#include <fstream>

#include "app/register_all.h"
#include "flow/game_settings.h"
#include "flow/settings_menu.h"
#include "platform/audio/audio.h"
#include "platform/core/localization.h"
#include "platform/input/button_shortcuts.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "tests/flow/flow_fixture.h"

namespace ts::test {
namespace {

// A pause menu and the settings panel placed as the gameplay scene places them.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "PauseMenu", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "ControlGroup", "fields": {"modal": true}}]},
    {"template": "SettingsPanel", "components": [{"type": "SettingsMenu", "fields": {"returnTo": "Canvas/PauseMenu"}}]}
  ]}
]})";
constexpr const char* kPanel = "Canvas/SettingsPanel";
// Ends in a slash because label() and nameColour() append the rest, so "Jump/Key1" becomes
// ".../Rows/Jump/Key1/Label". A row holds its name and two key slots, Key1 and Key2.
constexpr const char* kRows = "Canvas/SettingsPanel/Window/Pages/Controls/Bindings/Rows/";

// Fixture for a run with rendering, input, services and UI installed. The data folder outlives
// makeEngine() within a test, which is what lets restart() find the settings the previous engine
// stored.
class SettingsTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Set before the systems are installed, since the tests compare English label texts such as "L
    // Ctrl" and "Press a key".
    Localization::setLanguage("en");
    install();
  }
  void TearDown() override {
    Localization::setLanguage("en");  // the language is the process's
    FlowTest::TearDown();
  }
  // The systems a run has, as the game installs them.
  void install() {
    ASSERT_TRUE(installRender(engine(), RenderOptions{}));
    // Taken again on each install: restart() replaces the engine, and key presses must reach the
    // input of the new one.
    input = &installInput(engine());
    installServices();
    installUi(engine()).setScreenSizeOverride(Vec2(1280, 720));
  }
  // A new engine on the same data folder, as the next start of the game.
  GameSettings restart() {
    // The order matters. The stored settings act on the audio, input and renderer of the new
    // engine, so install() has to put those in place before applyStoredSettings() runs.
    makeEngine();
    install();
    return applyStoredSettings(engine());
  }
  // Opens the panel in whatever scene is up and loads kScene when there is no "Canvas" yet. The
  // result is null when that scene fails to load, so callers assert on it before use. The step
  // after Open() lets the panel take over before a test looks at it.
  SettingsMenu* openPanel() {
    if (!world().find("Canvas")) {
      if (!loadSceneText(kScene)) return nullptr;
      step();
    }
    auto* menu = obj(kPanel)->getComponent<SettingsMenu>();
    menu->Open();
    step();
    return menu;
  }
  // Press and release get a frame apiece, so the game sees both edges, and the key is up again
  // before the next tap.
  void tapKey(Key k) {
    input->setKey(k, true);
    step();
    input->setKey(k, false);
    step();
  }
  // The button is read in the frame where the key is down and kept in a local, because the release
  // that follows would clear it. Releasing here also stops one check from leaking into the next,
  // as when F is tried for Jump and then for Special.
  bool pressedBy(Key k, const char* button) {
    input->setKey(k, true);
    step();
    const bool held = input->button(button);
    input->setKey(k, false);
    step();
    return held;
  }
  Text* label(const std::string& rowAndKey) { return obj(kRows + rowAndKey + "/Label")->getComponent<Text>(); }
  Color nameColour(const std::string& row) { return obj(kRows + row + "/Name")->getComponent<Text>()->color; }
  // Both limits are needed: plain white has r at 1 too, and its g of 1 is what rules it out.
  static bool red(Color c) { return c.r > 0.9f && c.g < 0.5f; }
  // Reads the file from disk and not the settings in memory, so a match proves that the value was
  // saved. A file that cannot be opened gives an empty string.
  std::string settingsText() {
    std::ifstream in(engine().dataDir() / "settings.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Borrowed from the current engine and set by install(); a pointer copied before restart() must
  // not be used after it.
  Input* input = nullptr;
};

TEST_F(SettingsTest, ThePanelStandsInForThePauseMenuAndHandsBack) {
  SettingsMenu* menu = openPanel();
  ASSERT_NE(menu, nullptr);
  int closed = 0;
  // Counts calls instead of setting a flag, so that a close reported twice would fail the check
  // for 1 below.
  menu->onClose.addListener([&] { ++closed; });
  EXPECT_TRUE(shown(kPanel));
  EXPECT_FALSE(shown("Canvas/PauseMenu"));
  // The pause menu in kScene has a modal ControlGroup as well, so the panel must be the one that
  // counts while it is open.
  EXPECT_EQ(engine().system<UiSystem>()->modalPanelUp(), obj(kPanel));
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
  EXPECT_EQ(text("Canvas/SettingsPanel/Window/Pages/Audio/Music/Value"), "100%");
  EXPECT_EQ(label("FireBullets/Key1")->text, "J");
  EXPECT_EQ(label("FireBullets/Key2")->text, "L Ctrl");

  // clickPath() answers with an empty string when the click went through; any other text fails the
  // assertion and is printed.
  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/SettingsPanel/Window/Tabs/ControlsTab"), "");
  EXPECT_TRUE(shown("Canvas/SettingsPanel/Window/Pages/Controls"));
  EXPECT_FALSE(shown("Canvas/SettingsPanel/Window/Pages/Audio"));
  // The way back comes from the component's "returnTo" field, which names Canvas/PauseMenu in
  // kScene.
  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/SettingsPanel/Window/BackBtn"), "");
  step();
  EXPECT_FALSE(shown(kPanel));
  EXPECT_TRUE(shown("Canvas/PauseMenu"));
  EXPECT_EQ(closed, 1);
}

TEST_F(SettingsTest, EverySettingIsKeptAcrossARestartBesideTheGamesOwnFlags) {
  // These two integers share the store with the player's settings. They are read back after the
  // restart to show that saving settings leaves foreign keys alone.
  engine().settings().setInt("Curr1", 3);
  engine().settings().setInt("IsFirsttime", 1);
  SettingsMenu* menu = openPanel();
  ASSERT_NE(menu, nullptr);
  // Three steps down from the default of 1.0 give the 0.7 expected after the restart.
  for (int i = 0; i < 3; ++i) menu->MusicStep(-0.1f);
  for (int i = 0; i < 12; ++i) menu->EffectsStep(-0.1f);  // stops at 0
  // Twelve steps down without a stop would end at -0.2, and this one would give -0.1. From a value
  // held at 0 it gives 0.1.
  menu->EffectsStep(0.1f);
  // 1.0 plus 0.25 is the 1.25 found later as the scale of "Mouse X"; with inverted look, "Mouse Y"
  // gets the same number with a minus sign.
  menu->SensitivityStep(0.25f);
  menu->ToggleInvertLook();
  menu->ToggleVSync();
  menu->ToggleFullscreen();
  menu->SetLanguage("zh");
  menu->SetGamepadLayout("Southpaw");
  // The argument is the button's name and the index of the key slot, here the first. The panel
  // then waits, and the next key tapped fills that slot.
  menu->Rebind("Jump:0");
  tapKey(Key::K);
  EXPECT_FLOAT_EQ(menu->current().effectsVolume, 0.1f) << "ten steps of 0.1 land on 0 exactly";
  EXPECT_EQ(text("Canvas/SettingsPanel/Window/Pages/Audio/Effects/Value"), "10%");
  EXPECT_FLOAT_EQ(engine().system<Audio>()->busVolume(AudioBus::Effects), 0.1f) << "applied at once";

  // The menu belongs to the engine that restart() replaces, so nothing below may touch it. The
  // returned struct shows what was read from the store, and the checks on the systems show that it
  // was also applied.
  GameSettings g = restart();
  EXPECT_FLOAT_EQ(g.musicVolume, 0.7f);
  Audio* audio = engine().system<Audio>();
  EXPECT_FLOAT_EQ(audio->busVolume(AudioBus::Music), 0.7f);
  EXPECT_FLOAT_EQ(audio->busVolume(AudioBus::Effects), 0.1f);
  EXPECT_FLOAT_EQ(input->axisScale("Mouse X"), 1.25f);
  EXPECT_FLOAT_EQ(input->axisScale("Mouse Y"), -1.25f) << "inverted look";
  EXPECT_EQ(engine().application().vSyncCount, 0);
  EXPECT_TRUE(engine().system<Renderer>()->fullscreen()) << "kept by a run without a window";
  EXPECT_EQ(Localization::language(), "zh");
  // The Southpaw layout swaps the sticks: movement reads the right one and looking reads the left
  // one.
  EXPECT_EQ(input->map().axis("Horizontal")->gamepadAxis, gamepadAxisFromName("rightx")) << "southpaw";
  EXPECT_EQ(input->map().axis("Mouse X")->gamepadAxis, gamepadAxisFromName("leftx"));
  EXPECT_TRUE(pressedBy(Key::K, "Jump"));
  // The new key replaced Space in slot 0 and was not added beside it.
  EXPECT_FALSE(pressedBy(Key::Space, "Jump"));
  EXPECT_EQ(engine().settings().getInt("Curr1"), 3);
  EXPECT_EQ(engine().settings().getInt("IsFirsttime"), 1);
  EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
}

TEST_F(SettingsTest, ARebindingWorksAtOnceClashesShowRedAndResetRestoresTheShippedKeys) {
  ASSERT_NE(openPanel(), nullptr);
  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/SettingsPanel/Window/Tabs/ControlsTab"), "");
  // Sharing a key is not a clash as long as the shipped map does it too. Further down, Jump joins
  // the same button and the Aim row does turn red.
  EXPECT_FALSE(red(nameColour("Aim")) || red(nameColour("Fire2"))) << "the shipped map shares the right button on purpose";
  EXPECT_EQ(label("Aim/Key2")->text, "Right click");

  // Escape gives up waiting and changes nothing.
  ASSERT_EQ(UiSystem::clickPath(engine(), std::string(kRows) + "Special/Key1"), "");
  EXPECT_EQ(label("Special/Key1")->text, "Press a key");
  tapKey(Key::Escape);
  EXPECT_EQ(label("Special/Key1")->text, "F");

  // Jump takes F, which Special has: both rows turn red, and F does both.
  ASSERT_EQ(UiSystem::clickPath(engine(), std::string(kRows) + "Jump/Key1"), "");
  tapKey(Key::F);
  EXPECT_EQ(label("Jump/Key1")->text, "F");
  EXPECT_TRUE(red(nameColour("Jump")));
  EXPECT_TRUE(red(nameColour("Special")));
  // Transform does not use F, so the marking must stay with the rows that share the key.
  EXPECT_FALSE(red(nameColour("Transform")));
  EXPECT_NE(text("Canvas/SettingsPanel/Window/Pages/Controls/Look/Hint").find("two jobs"), std::string::npos);
  EXPECT_TRUE(pressedBy(Key::F, "Jump"));
  EXPECT_TRUE(pressedBy(Key::F, "Special"));
  EXPECT_FALSE(pressedBy(Key::Space, "Jump")) << "the old key no longer jumps";
  // The entry is already on disk while the panel is still open. Its key is "Bind." plus the
  // button's name and its value is the list of keys, here a single one.
  EXPECT_NE(settingsText().find("\"Bind.Jump\": \"F\""), std::string::npos) << settingsText();

  // A second key, then Backspace clears it again.
  ASSERT_EQ(UiSystem::clickPath(engine(), std::string(kRows) + "Jump/Key2"), "");
  tapKey(Key::Mouse1);
  // The list keeps the order of the slots, with the first key ahead of the second.
  EXPECT_EQ(input->map().button("Jump")->keys, (std::vector<Key>{Key::F, Key::Mouse1}));
  EXPECT_TRUE(red(nameColour("Aim"))) << "the right button now does three jobs";
  // Clearing starts like a rebinding: the slot is clicked and waits, and Backspace then empties it
  // instead of being bound. An empty slot shows "-".
  ASSERT_EQ(UiSystem::clickPath(engine(), std::string(kRows) + "Jump/Key2"), "");
  tapKey(Key::Backspace);
  EXPECT_EQ(label("Jump/Key2")->text, "-");

  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/SettingsPanel/Window/Pages/Controls/Look/ResetBtn"), "");
  EXPECT_EQ(label("Jump/Key1")->text, "Space");
  EXPECT_FALSE(red(nameColour("Jump")) || red(nameColour("Special")));
  EXPECT_TRUE(pressedBy(Key::Space, "Jump"));
  EXPECT_FALSE(pressedBy(Key::F, "Jump"));
  EXPECT_EQ(settingsText().find("Bind."), std::string::npos) << "shipped keys are not stored";
}

TEST_F(SettingsTest, BadStoredValuesAreWarningsNamingFileAndKeyAndTheDefaultHolds) {
  struct Case {
    const char* file;
    const char* warning;  // "" for none
  };
  // Each entry is the whole text of a settings.json with a fragment of the warning it must cause.
  // The large numbers are chosen for what they would wrap to: 4294967297 cut to 32 bits is 1, a
  // valid InvertLook, and 4294967296 is 0, a valid volume. 1e300 is far beyond the largest float.
  const Case cases[] = {
      {R"({"MusicVolume": 7})", "\"MusicVolume\" is 7"},
      {R"({"EffectsVolume": "loud"})", "\"EffectsVolume\" is not a number"},
      {R"({"LookSensitivity": 0})", "\"LookSensitivity\" is 0"},
      {R"({"InvertLook": 2})", "\"InvertLook\" is 2"},
      // Numbers beyond an int or a float are out of range, not read as what they wrap to.
      {R"({"InvertLook": 4294967297})", "\"InvertLook\" is 4.29497e+09"},
      {R"({"MusicVolume": 4294967296})", "\"MusicVolume\" is 4.29497e+09"},
      {R"({"LookSensitivity": 1e300})", "\"LookSensitivity\" is 1e+300"},
      {R"({"Language": "fr"})", "\"Language\" is \"fr\""},
      {R"({"GamepadLayout": "Lefty"})", "\"GamepadLayout\" is \"Lefty\""},
      {R"({"Bind.Jump": "Space,Hyperdrive"})", "\"Bind.Jump\" names the unknown key \"Hyperdrive\""},
      {R"({"Bind.Jump": 5})", "\"Bind.Jump\" is not a text"},
      {R"({"MusicVolume": 1, "EffectsVolume": 0, "Bind.Jump": "Space,Space"})", ""},  // whole numbers, a repeat
      {"{\"MusicVolume\": 0.5,", "is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    makeEngine();
    // The store is emptied and saved before the raw text goes into the file, so restart() finds
    // this case's text and nothing from the case before. The temporary stream closes at the end of
    // its statement, so the text is on disk by then.
    engine().settings().removeAll();
    engine().settings().save();
    std::ofstream(engine().dataDir() / "settings.json") << c.file;
    // A fresh capture, so that the expected count of one warning covers the restart and not the
    // preparation above.
    log = std::make_unique<LogCapture>();
    GameSettings g = restart();
    if (*c.warning) {
      EXPECT_EQ(log->count(LogLevel::Warning), 1) << log->dump();
      EXPECT_TRUE(log->hasWarning(c.warning)) << log->dump();
      EXPECT_TRUE(log->hasWarning((engine().dataDir() / "settings.json").string())) << "names the file";
    } else {
      EXPECT_EQ(log->count(LogLevel::Warning), 0) << log->dump();
    }
    // The defaults must hold in all the cases. The damaged file shows that nothing is taken from a
    // broken text, since its 0.5 for the music is ignored, and in the valid one "Space,Space"
    // shrinks to a single Space.
    EXPECT_FLOAT_EQ(g.musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(g.lookSensitivity, 1.0f);
    EXPECT_FALSE(g.invertLook);
    EXPECT_EQ(g.gamepadLayout, GamepadLayout::Standard);
    EXPECT_EQ(input->map().button("Jump")->keys, std::vector<Key>{Key::Space});
    EXPECT_EQ(Localization::language(), "en");
  }
}

TEST_F(SettingsTest, TheLanguageFollowsTheSystemUntilThePlayerChooses) {
  struct Case {
    const char* system;
    const char* stored;  // nullptr: none
    const char* language;
  };
  // A stored choice wins over the system in both directions. Without one, the two Chinese names
  // listed first give "zh", while ChineseTraditional and Japanese fall back to "en".
  const Case cases[] = {
      {"ChineseSimplified", nullptr, "zh"}, {"Chinese", nullptr, "zh"},  {"ChineseTraditional", nullptr, "en"},
      {"English", nullptr, "en"},           {"Japanese", nullptr, "en"}, {"ChineseSimplified", "en", "en"},
      {"English", "zh", "zh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " / " + (c.stored ? c.stored : "none"));
    // The engine is shared by the cases, so a choice stored for one has to go before the next. The
    // language itself is not reset: after two cases in "zh", the third passes only if
    // applyStoredSettings() really sets "en".
    engine().settings().removeAll();
    if (c.stored) engine().settings().setString("Language", c.stored);
    engine().application().setLanguageOverride(c.system);
    applyStoredSettings(engine());
    EXPECT_EQ(Localization::language(), c.language);
  }
}

// The shipped gameplay scene: the pause menu's Settings button, a rebinding by key and the
// way back, with the HUD's key hint following the new key.
TEST_F(SettingsTest, InTheGameplayPauseMenu) {
  EngineConfig cfg;
  cfg.launch["level"] = 1;
  makeEngine(cfg);
  install();
  // Has to come before the scene is loaded, because the scene names its component types as text.
  registerAllComponents();
  ASSERT_TRUE(engine().scenes().loadNow("GamePlay")) << log->dump();
  step(2);
  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/PauseBtn"), "");
  step();
  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/PauseMenu/SettingsBtn"), "");
  step();
  EXPECT_TRUE(shown("Canvas/SettingsPanel"));
  EXPECT_FALSE(shown("Canvas/PauseMenu"));
  EXPECT_EQ(engine().system<UiSystem>()->modalPanelUp(), obj("Canvas/SettingsPanel"));
  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/SettingsPanel/Window/Tabs/ControlsTab"), "");
  ASSERT_EQ(UiSystem::clickPath(engine(), std::string(kRows) + "Jump/Key1"), "");
  tapKey(Key::K);
  ASSERT_EQ(UiSystem::clickPath(engine(), "Canvas/SettingsPanel/Window/BackBtn"), "");
  step();
  EXPECT_TRUE(shown("Canvas/PauseMenu"));
  EXPECT_EQ(engine().time().timeScale(), 0.0f) << "still paused";
  // The search includes inactive children, so the hints are filtered to those that are active and
  // enabled. The text lookup includes inactive objects as well.
  std::vector<std::string> jumpHints;
  for (GameObject* root : world().roots())
    for (KeyHint* h : root->getComponentsInChildren<KeyHint>(true))
      if (h->buttonName == "Jump" && h->isActiveAndEnabled())  // the shown form's controls
        if (Text* t = h->gameObject().getComponentInChildren<Text>(true)) jumpHints.push_back(t->text);
  // Without this the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(jumpHints.empty());
  for (const std::string& t : jumpHints) EXPECT_EQ(t, "K");
  EXPECT_TRUE(pressedBy(Key::K, "Jump"));
  EXPECT_EQ(log->count(LogLevel::Error), 0) << log->dump();
  // Counts the warnings that mention "modal"; others would not fail the test.
  EXPECT_EQ(log->count(LogLevel::Warning, "modal"), 0) << log->dump();
}

}  // namespace
}  // namespace ts::test
