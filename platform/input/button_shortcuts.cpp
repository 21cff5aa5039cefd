#include "platform/input/button_shortcuts.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace ts {

// Left and right modifiers share one label; keys without a case here fall back to keyName.
std::string shortKeyLabel(Key key) {
  switch (key) {
    case Key::None: return "";
    case Key::LeftControl:
    case Key::RightControl: return "Ctrl";
    case Key::LeftShift:
    case Key::RightShift: return "Shift";
    case Key::LeftAlt:
    case Key::RightAlt: return "Alt";
    case Key::Return: return "Enter";
    case Key::Escape: return "Esc";
    case Key::Backspace: return "Bksp";
    case Key::UpArrow: return "Up";
    case Key::DownArrow: return "Down";
    case Key::LeftArrow: return "Left";
    case Key::RightArrow: return "Right";
    case Key::Mouse0: return "LMB";
    case Key::Mouse1: return "RMB";
    case Key::Mouse2: return "MMB";
    default: break;
  }
  std::string name = keyName(key);
  if (name.rfind("Alpha", 0) == 0) return name.substr(5);  // "Alpha1" -> "1"
  return name;
}

// ---- ButtonShortcut ----

void ButtonShortcut::onFrame() {
  Input* in = engine().system<Input>();
  if (!in || !in->buttonDown(buttonName)) return;
  Button* button = gameObject().getComponent<Button>();
  if (!button) {
    if (!warned_) Log::warn("ButtonShortcut on \"", gameObject().path(), "\": no Button on the object; \"", buttonName, "\" clicks nothing");
    warned_ = true;
    return;
  }
  // A panel that holds the screen (pause, settings) keeps the HUD beneath it from its keys as
  // well as from the pointer; the settings screen reads the key it waits for.
  if (UiSystem* ui = engine().system<UiSystem>(); ui && ui->modalPanelUp(&gameObject())) return;
  // click() itself refuses a button that is greyed out or under a closed control group.
  if (button->isInteractable()) button->click();
}

void ButtonShortcut::reflect(Reflect<ButtonShortcut>& r) { r.field("buttonName", &ButtonShortcut::buttonName); }

// ---- KeyHint ----

std::string KeyHint::hintText() const {
  // A fixed text wins before Input is looked up, so it works without a binding.
  if (!keyText.empty()) return keyText;
  Input* in = engine().system<Input>();
  if (!in) return "";
  const ButtonBinding* b = in->map().button(buttonName);
  if (!b || b->keys.empty()) return "";
  return shortKeyLabel(b->keys.front());
}

void KeyHint::onStart() {
  // The label is on the hint's object or below it (a small pad with the label on top).
  Text* text = gameObject().getComponentInChildren<Text>();
  if (!text) {
    Log::warn("KeyHint on \"", gameObject().path(), "\": no Text on or below the object to show the key of \"", buttonName, "\"");
    return;
  }
  text->setText(hintText());
  Input* in = engine().system<Input>();
  if (in) mapRevision_ = in->mapRevision();
  if (in && !keyText.empty()) return;
  if (in && !in->map().button(buttonName))
    Log::warn("KeyHint on \"", gameObject().path(), "\": the input map has no button \"", buttonName, "\"");
}

void KeyHint::onFrame() {
  Input* in = engine().system<Input>();
  // Players who touch the screen have no keyboard to look at.
  if (in && in->touchSeen()) gameObject().setActive(false);
  // The player rebound the key: show the new one.
  if (in && mapRevision_ >= 0 && in->mapRevision() != mapRevision_) {
    mapRevision_ = in->mapRevision();
    if (Text* text = gameObject().getComponentInChildren<Text>()) text->setText(hintText());
  }
}

void KeyHint::reflect(Reflect<KeyHint>& r) {
  r.field("buttonName", &KeyHint::buttonName).field("keyText", &KeyHint::keyText);
}

}  // namespace ts
