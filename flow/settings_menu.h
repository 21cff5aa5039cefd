#pragma once
// The settings screen: a modal panel with pages for sound, controls, the display, the
// language and the gamepad (data/templates/SettingsPanel.json). Every change is stored in
// settings.json and put into effect at once (GameSettings).
//
// Any screen opens it with the operation Open and gets control back through Close: the
// object in `returnTo` (the pause menu, the main menu) is hidden while the panel is up and
// shown again afterwards, and `onClose` runs. Only one modal panel is up at a time, so the
// panel that opened it must step aside, which `returnTo` does.
//
// Key bindings: every child of `bindingRows` is the row of the button it is named after,
// with the children "Name" (a Text) and "Key1", "Key2" (buttons with a "Label" Text). A click
// on a key calls Rebind("Jump:0"); the next key pressed takes that place (Backspace clears
// it, Escape gives up). Rows whose keys clash with another button's are drawn red.

#include <string>
#include <vector>

#include "flow/game_settings.h"
#include "platform/core/component.h"
#include "platform/core/event_list.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/ui/graphic.h"

namespace ts {

class SettingsMenu : public Component {
 public:
  static constexpr float kVolumeStep = 0.1f;
  static constexpr float kSensitivityStep = 0.25f;

  // ---- Fields set in the panel's template ----
  ObjectRef returnTo;             // hidden while the panel is up, shown when it closes
  EventList onClose;              // runs when the panel closes
  std::vector<ObjectRef> pages;   // one object per tab, in tab order
  std::vector<Ref<Image>> tabs;   // the tab buttons' images, in the same order
  Ref<Text> musicValue, effectsValue, sensitivityValue;  // "80%", "1.25x"
  Ref<Image> musicBar, effectsBar, sensitivityBar;       // filled images
  Ref<Text> invertLookValue, fullscreenValue, vSyncValue;  // "On" / "Off"
  std::vector<Ref<Image>> languageButtons;  // "en", "zh"
  std::vector<Ref<Image>> gamepadButtons;   // Standard, SwapAB, Southpaw
  ObjectRef bindingRows;          // parent of one row per button (see above)
  Ref<Text> bindingHint;          // what a click on a key does, or what the panel waits for
  int tab = 0;                    // the page shown first

  // ---- Operations (for buttons) ----
  void Open();
  void Close();
  void ShowTab(int index);
  void MusicStep(float delta);
  void EffectsStep(float delta);
  void SensitivityStep(float delta);
  void ToggleInvertLook();
  void ToggleFullscreen();
  void ToggleVSync();
  // "en" or "zh".
  void SetLanguage(std::string code);
  // "Standard", "SwapAB" or "Southpaw".
  void SetGamepadLayout(std::string layout);
  // "Button:slot" (slot 0 or 1): waits for the next key press to put there.
  void Rebind(std::string buttonAndSlot);
  // Puts every button back on its shipped keys.
  void ResetBindings();

  // ---- For code and tests ----
  const GameSettings& current() const { return settings_; }
  bool waitingForKey() const { return !waitButton_.empty(); }
  // Writes every label, bar and highlight from the current settings.
  void refresh();

  void onCreate() override;
  void onFrame() override;
  static void reflect(Reflect<SettingsMenu>& r);

 private:
  InputMap shipped() const;
  // Stores the settings, applies them and refreshes the panel.
  void changed();
  void stopWaiting();
  void refreshBindings();
  GameSettings settings_;
  bool loaded_ = false;
  std::string waitButton_;  // the button a key is awaited for ("": none)
  int waitSlot_ = 0;
  bool reportedRows_ = false;
};

}  // namespace ts
