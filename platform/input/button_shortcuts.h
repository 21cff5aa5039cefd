#pragma once
// Desktop and gamepad shortcuts for the HUD's buttons (library ts_input_widgets).
//
// On a phone the player taps the HUD; on a desktop or with a gamepad the same buttons are
// pressed through the virtual button of the same name ("Transform" is T or pad b).
// `ButtonShortcut` clicks the Button on its object when its virtual button goes down, and
// `KeyHint` writes that button's desktop key in a small Text beside it until the first touch.
//
//   {"name": "TransformBtn", "components": [..., {"type": "Button", ...},
//     {"type": "ButtonShortcut", "fields": {"buttonName": "Transform"}}],
//    "children": [{"name": "Key", "components": [{"type": "RectTransform", ...},
//     {"type": "Panel", ...}, {"type": "KeyHint", "fields": {"buttonName": "Transform"}}],
//     "children": [{"name": "Label", "components": [..., {"type": "Text", ...}]}]}]}

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/input/keys.h"

namespace ts {

// Clicks the Button on its object in the frame its virtual button went down, while the
// button is on and interactable (its own flag and every control group above it): a hidden
// or greyed-out button is not pressed by its key either, nor one beneath a modal panel that is
// up. One press, one click.
class ButtonShortcut : public Component {
 public:
  std::string buttonName = "Jump";

  void onFrame() override;
  static void reflect(Reflect<ButtonShortcut>& r);

 private:
  bool warned_ = false;
};

// Shows the desktop key of a virtual button (the first key the project's input map gives
// it, in short: "T", "Tab", "Ctrl") in the Text on its object or below it, while no touch has been seen
// (Input::touchSeen). After the first touch the hint switches its object off for the rest
// of the run. `keyText`, when set, is shown instead (the stick's "WASD").
class KeyHint : public Component {
 public:
  std::string buttonName = "Jump";
  std::string keyText;

  // The text the hint shows for its button ("" when the button has no key).
  std::string hintText() const;

  void onStart() override;
  void onFrame() override;
  static void reflect(Reflect<KeyHint>& r);

 private:
  int mapRevision_ = -1;  // the input map's revision the label was written for
};

// The short label of a key for a hint: "Ctrl" for LeftControl, "Space", "T", "1".
std::string shortKeyLabel(Key key);

}  // namespace ts
