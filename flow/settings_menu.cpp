/*
 * Drives the settings panel from one working copy, settings_. Open reloads that copy, each
 * operation edits it and goes through changed(), which stores it, applies it and redraws the
 * panel. Key rebinding takes two steps: Rebind notes the button and key place in waitButton_ and
 * waitSlot_, and onFrame then polls for the key that fills it. A non-empty waitButton_ is the
 * whole waiting state, so opening, closing, changing tab and resetting all clear it first.
 */
#include "flow/settings_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

namespace ts {

namespace {

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kClash{1.0f, 0.36f, 0.3f, 1.0f};
const Color kWaiting{1.0f, 0.82f, 0.3f, 1.0f};
const Color kChosen{0.93f, 0.56f, 0.13f, 1.0f};   // the HUD's amber
const Color kNotChosen{0.35f, 0.38f, 0.45f, 1.0f};
const Color kEmpty{0.55f, 0.6f, 0.7f, 1.0f};  // a key place with nothing in it

// Both lists below are matched to languageButtons and gamepadButtons by position, so their order
// must stay that of the template's buttons.
const char* const kLanguages[] = {"en", "zh"};
const GamepadLayout kLayouts[] = {GamepadLayout::Standard, GamepadLayout::SwapAB, GamepadLayout::Southpaw};

// How a key reads on the screen: both sides of the keyboard told apart.
std::string keyLabel(Key k) {
  switch (k) {
    case Key::None: return "-";
    case Key::LeftControl: return "L Ctrl";
    case Key::RightControl: return "R Ctrl";
    case Key::LeftShift: return "L Shift";
    case Key::RightShift: return "R Shift";
    case Key::LeftAlt: return "L Alt";
    case Key::RightAlt: return "R Alt";
    case Key::Return: return "Enter";
    case Key::Escape: return "Esc";
    case Key::UpArrow: return "Up";
    case Key::DownArrow: return "Down";
    case Key::LeftArrow: return "Left";
    case Key::RightArrow: return "Right";
    case Key::Mouse0: return Localization::tr("Left click");
    case Key::Mouse1: return Localization::tr("Right click");
    case Key::Mouse2: return Localization::tr("Middle click");
    default: break;
  }
  std::string name = keyName(k);
  // Drops the five letters of the prefix: "Alpha1" reads "1".
  if (name.rfind("Alpha", 0) == 0) return name.substr(5);
  return name;
}

// Rounded, not truncated, so a volume held as slightly under 0.8 still reads 80%.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%"; }

std::string factor(float v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2fx", static_cast<double>(v));
  return buf;
}

// Steps land on whole hundredths, so ten steps of 0.1 make exactly 1.
float stepped(float value, float delta, float lo, float hi) {
  // The clamp comes last: 0.95 plus 0.1 rounds to 1.05 and ends at 1 for a volume.
  return std::clamp(std::round((value + delta) * 100.0f) / 100.0f, lo, hi);
}

void setText(const Ref<Text>& t, const std::string& s, Color c = kWhite) {
  if (!t) return;
  t->setText(s);
  t->color = c;
}

void setBar(const Ref<Image>& bar, float fraction) {
  if (bar) bar->setFillAmount(fraction);
}

std::string onOff(bool on) { return Localization::tr(on ? "On" : "Off"); }

// The search through all children is only for a key button with no child called "Label"; a "Label"
// without a Text gives null.
Text* labelOf(GameObject* keyButton) {
  if (!keyButton) return nullptr;
  if (GameObject* label = keyButton->findChild("Label")) return label->getComponent<Text>();
  return keyButton->getComponentInChildren<Text>(true);
}

}  // namespace

// The map that the player's own bindings are laid over. Without an input system the built-in
// defaults stand in.
InputMap SettingsMenu::shipped() const {
  if (Input* in = engine().system<Input>()) return in->defaultMap();
  return InputMap::defaults();
}

void SettingsMenu::onCreate() {
  // Skipped when Open has already loaded the settings.
  if (!loaded_) {
    settings_ = GameSettings::load(engine().settings(), shipped(), false);
    loaded_ = true;
  }
}

void SettingsMenu::Open() {
  // Read afresh: other code (the F11 key, another screen) may have changed things.
  settings_ = GameSettings::load(engine().settings(), shipped(), false);
  loaded_ = true;
  // Taken from the renderer after the load, so the panel shows the window's real state and the
  // next ToggleFullscreen flips that, not the stored value.
  if (Renderer* r = engine().system<Renderer>()) settings_.fullscreen = r->fullscreen();
  stopWaiting();
  if (GameObject* back = returnTo.get()) back->setActive(false);
  gameObject().setActive(true);
  ShowTab(tab);
}

void SettingsMenu::Close() {
  stopWaiting();
  gameObject().setActive(false);
  if (GameObject* back = returnTo.get()) back->setActive(true);
  // Runs last, when the panel is hidden and the opener is back, so a handler may open another
  // panel.
  onClose.invoke();
}

void SettingsMenu::ShowTab(int index) {
  stopWaiting();
  // With no pages the upper bound below would be -1, under the lower one, which std::clamp does
  // not allow.
  if (pages.empty()) return;
  // With four pages, 9 becomes 3 and -1 becomes 0.
  tab = std::clamp(index, 0, static_cast<int>(pages.size()) - 1);
  for (size_t i = 0; i < pages.size(); ++i)
    if (GameObject* p = pages[i].get()) p->setActive(static_cast<int>(i) == tab);
  refresh();
}

void SettingsMenu::MusicStep(float delta) {
  settings_.musicVolume = stepped(settings_.musicVolume, delta, 0.0f, 1.0f);
  changed();
}

void SettingsMenu::EffectsStep(float delta) {
  settings_.effectsVolume = stepped(settings_.effectsVolume, delta, 0.0f, 1.0f);
  changed();
}

void SettingsMenu::SensitivityStep(float delta) {
  settings_.lookSensitivity =
      stepped(settings_.lookSensitivity, delta, GameSettings::kMinLookSensitivity, GameSettings::kMaxLookSensitivity);
  changed();
}

void SettingsMenu::ToggleInvertLook() {
  settings_.invertLook = !settings_.invertLook;
  changed();
}

void SettingsMenu::ToggleFullscreen() {
  settings_.fullscreen = !settings_.fullscreen;
  changed();
}

void SettingsMenu::ToggleVSync() {
  settings_.vSync = !settings_.vSync;
  changed();
}

void SettingsMenu::SetLanguage(std::string code) {
  // The match is exact, so "EN" is refused; a refused code leaves the settings as they were and
  // stores nothing.
  if (code != "en" && code != "zh") {
    Log::warn("SettingsMenu on \"", gameObject().path(), "\": unknown language \"", code, "\" (\"en\" or \"zh\")");
    return;
  }
  settings_.language = code;
  changed();
}

void SettingsMenu::SetGamepadLayout(std::string layout) {
  auto v = enumFromName<GamepadLayout>(layout);
  if (!v) {
    Log::warn("SettingsMenu on \"", gameObject().path(), "\": unknown gamepad layout \"", layout,
              "\" (\"Standard\", \"SwapAB\", \"Southpaw\")");
    return;
  }
  settings_.gamepadLayout = *v;
  changed();
}

void SettingsMenu::Rebind(std::string buttonAndSlot) {
  // "Jump:1" splits into "Jump" and 1. Without a colon, substr takes the whole text and the slot
  // is 0.
  const size_t colon = buttonAndSlot.rfind(':');
  std::string button = buttonAndSlot.substr(0, colon);
  const int slot = colon == std::string::npos ? 0 : std::atoi(buttonAndSlot.c_str() + colon + 1);
  // Checked against the shipped map before anything is assigned, so a refused call leaves an
  // earlier wait in place.
  if (!shipped().button(button) || slot < 0 || slot > 1) {
    Log::warn("SettingsMenu on \"", gameObject().path(), "\": Rebind(\"", buttonAndSlot,
              "\") names no button and key place (\"Jump:0\", \"Jump:1\")");
    return;
  }
  waitButton_ = std::move(button);
  waitSlot_ = slot;
  // No setting has changed yet, so only the rows and the hint are redrawn and nothing is stored.
  refreshBindings();
}

void SettingsMenu::ResetBindings() {
  stopWaiting();
  // The map holds only the player's own changes, so emptying it brings back the shipped keys.
  settings_.bindings.clear();
  changed();
}

void SettingsMenu::stopWaiting() {
  // Callers need not check first: with no wait running, this costs no redraw.
  if (waitButton_.empty()) return;
  waitButton_.clear();
  refreshBindings();
}

// The refresh comes last so that the labels are written with the new settings already in effect.
void SettingsMenu::changed() {
  const InputMap map = shipped();
  settings_.store(engine().settings(), map);
  settings_.apply(engine());
  refresh();
}

void SettingsMenu::onFrame() {
  if (waitButton_.empty()) return;
  Input* in = engine().system<Input>();
  if (!in) return;
  const Key k = in->firstKeyDown();
  // The left button clicks the panel's own widgets (another key place, a tab); it never binds.
  // F3, F11 and F12 belong to the window (statistics, fullscreen, screenshot) and never bind.
  if (k == Key::None || k == Key::Mouse0 || k == Key::F3 || k == Key::F11 || k == Key::F12) return;
  // Tested before the assignment below, or Escape would itself be bound.
  if (k == Key::Escape) {
    stopWaiting();
    return;
  }
  // A working copy of the button's keys, from which the complete new list is built.
  std::vector<Key> keys = settings_.keysOf(waitButton_, shipped());
  const size_t slot = static_cast<size_t>(waitSlot_);
  if (k == Key::Backspace) {
    // The later key moves up: clearing the first of two leaves the second in the first place.
    // Clearing an empty place changes nothing.
    if (slot < keys.size()) keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(slot));
  } else {
    // With keys A and B, pressing B for place 0 first leaves A, then replaces it, so only B
    // remains. Pressing A for place 1 leaves B, then appends, giving B and A.
    std::erase(keys, k);  // a key twice on one button is once
    if (slot < keys.size()) keys[slot] = k;
    else keys.push_back(k);
  }
  settings_.bindings[waitButton_] = std::move(keys);
  // Cleared before changed() redraws, or the place would still read "Press a key".
  waitButton_.clear();
  changed();
}

void SettingsMenu::refresh() {
  setText(musicValue, percent(settings_.musicVolume));
  setText(effectsValue, percent(settings_.effectsVolume));
  setText(sensitivityValue, factor(settings_.lookSensitivity));
  setBar(musicBar, settings_.musicVolume);
  setBar(effectsBar, settings_.effectsVolume);
  // Maps the allowed range onto 0 to 1, so the lowest sensitivity draws an empty bar although its
  // value is not necessarily zero.
  setBar(sensitivityBar, (settings_.lookSensitivity - GameSettings::kMinLookSensitivity) /
                             (GameSettings::kMaxLookSensitivity - GameSettings::kMinLookSensitivity));
  setText(invertLookValue, onOff(settings_.invertLook), settings_.invertLook ? kChosen : kWhite);
  setText(fullscreenValue, onOff(settings_.fullscreen), settings_.fullscreen ? kChosen : kWhite);
  setText(vSyncValue, onOff(settings_.vSync), settings_.vSync ? kChosen : kWhite);
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]) tabs[i]->color = static_cast<int>(i) == tab ? kChosen : kNotChosen;
  const std::string lang = settings_.effectiveLanguage(engine().application());
  // Stops at the shorter of the two lists, so a template with fewer or extra buttons is not read
  // out of range.
  for (size_t i = 0; i < languageButtons.size() && i < std::size(kLanguages); ++i)
    if (languageButtons[i]) languageButtons[i]->color = lang == kLanguages[i] ? kChosen : kNotChosen;
  for (size_t i = 0; i < gamepadButtons.size() && i < std::size(kLayouts); ++i)
    if (gamepadButtons[i]) gamepadButtons[i]->color = settings_.gamepadLayout == kLayouts[i] ? kChosen : kNotChosen;
  refreshBindings();
}

void SettingsMenu::refreshBindings() {
  GameObject* rows = bindingRows.get();
  // Without the rows' parent the hint below is not updated either.
  if (!rows) return;
  const InputMap map = shipped();
  // Worked out once over the complete map, since a clash involves two buttons; each row then only
  // looks up its own name.
  const std::set<std::string> clashes = bindingConflicts(settings_.inputMap(map), map);
  for (GameObject* row : rows->children()) {
    const std::string& button = row->name();
    // Children not named after a button, such as a heading, are left alone.
    if (!map.button(button)) continue;
    const bool clash = clashes.count(button) > 0;
    const Color colour = clash ? kClash : kWhite;
    if (GameObject* name = row->findChild("Name"))
      if (Text* t = name->getComponent<Text>()) t->color = colour;
    const std::vector<Key> keys = settings_.keysOf(button, map);
    for (int slot = 0; slot < 2; ++slot) {
      Text* label = labelOf(row->findChild(slot == 0 ? "Key1" : "Key2"));
      if (!label) continue;
      const size_t s = static_cast<size_t>(slot);
      // The awaited place shows the prompt in place of its present key, which stays in settings_
      // until another is accepted.
      if (button == waitButton_ && slot == waitSlot_) {
        label->setText(Localization::tr("Press a key"));
        label->color = kWaiting;
      } else {
        label->setText(s < keys.size() ? keyLabel(keys[s]) : "-");
        label->color = s < keys.size() ? colour : kEmpty;
      }
    }
  }
  // This method runs after every change, so the flag limits the missing-row warnings to one pass
  // per panel.
  if (!reportedRows_) {
    reportedRows_ = true;
    const InputMap defaults = shipped();
    // Looks at the shipped keys, not the player's, so a button whose keys were cleared by hand is
    // still reported when it has no row.
    auto padOnly = [&defaults](const std::string& name) {
      for (const ButtonBinding& d : defaults.buttons)
        if (d.name == name) return d.keys.empty();
      return false;
    };
    // Buttons that ship with no key (the d-pad's menu moves) have no row.
    for (const ButtonBinding& b : map.buttons)
      if (!rows->findChild(b.name) && !padOnly(b.name))
        Log::warn("SettingsMenu on \"", gameObject().path(), "\": field \"bindingRows\" has no row for the button \"", b.name,
                  "\"; it cannot be rebound here");
  }
  // One line serves three states, in order of urgency: a running wait, then clashes, then the
  // general instruction.
  if (bindingHint) {
    std::string shown = waitButton_;  // the row's own title when it has one
    if (GameObject* row = rows->findChild(waitButton_))
      if (GameObject* name = row->findChild("Name"))
        if (Text* t = name->getComponent<Text>(); t && !t->text.empty()) shown = t->text;
    if (!waitButton_.empty())
      setText(bindingHint, Localization::tr("Press the new key for ") + shown +
                               Localization::tr(" (Backspace clears it, Esc keeps the old one)"), kWaiting);
    else if (!clashes.empty())
      setText(bindingHint, Localization::tr("Keys in red do two jobs; give one of them another key"), kClash);
    else
      setText(bindingHint, Localization::tr("Click a key to change it"));
  }
}

void SettingsMenu::reflect(Reflect<SettingsMenu>& r) {
  using C = SettingsMenu;
  // These names are what the panel's template refers to, so a renamed one must change there too.
  // The working copy and the waiting state are not exposed.
  r.field("returnTo", &C::returnTo)
      .field("onClose", &C::onClose)
      .field("pages", &C::pages)
      .field("tabs", &C::tabs)
      .field("musicValue", &C::musicValue)
      .field("effectsValue", &C::effectsValue)
      .field("sensitivityValue", &C::sensitivityValue)
      .field("musicBar", &C::musicBar)
      .field("effectsBar", &C::effectsBar)
      .field("sensitivityBar", &C::sensitivityBar)
      .field("invertLookValue", &C::invertLookValue)
      .field("fullscreenValue", &C::fullscreenValue)
      .field("vSyncValue", &C::vSyncValue)
      .field("languageButtons", &C::languageButtons)
      .field("gamepadButtons", &C::gamepadButtons)
      .field("bindingRows", &C::bindingRows)
      .field("bindingHint", &C::bindingHint)
      .field("tab", &C::tab);
  r.op("Open", &C::Open);
  r.op("Close", &C::Close);
  r.op("ShowTab", &C::ShowTab);
  r.op("MusicStep", &C::MusicStep);
  r.op("EffectsStep", &C::EffectsStep);
  r.op("SensitivityStep", &C::SensitivityStep);
  r.op("ToggleInvertLook", &C::ToggleInvertLook);
  r.op("ToggleFullscreen", &C::ToggleFullscreen);
  r.op("ToggleVSync", &C::ToggleVSync);
  r.op("SetLanguage", &C::SetLanguage);
  r.op("SetGamepadLayout", &C::SetGamepadLayout);
  r.op("Rebind", &C::Rebind);
  r.op("ResetBindings", &C::ResetBindings);
}

}  // namespace ts
