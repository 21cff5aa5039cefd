#pragma once
// The click of the menus' buttons. Placed on an object with an AudioSource (the click), it
// gives every Button under `buttonsUnder` (its own object when unset) one more click action
// that plays the source, before the button's own actions run. Buttons made later (a screen
// that builds its rows when it opens) get theirs in the frame they appear. A subtree that
// carries its own ButtonClickSounds is left to that one, and the subtrees in `leaveOut` are
// left alone (buttons that play a sound of their own).

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"

namespace ts {

class Button;

class ButtonClickSounds : public Component {
 public:
  ObjectRef buttonsUnder;           // unset: this object
  std::vector<ObjectRef> leaveOut;  // subtrees whose buttons do not get the click

  // Plays the click: the AudioSource on this object, from the start.
  void Click();

  void onStart() override;
  void onFrame() override;
  static void reflect(Reflect<ButtonClickSounds>& r);

 private:
  void wire();
  bool hasClick(const Button& b) const;
  bool warned_ = false;
  uint64_t wiredAt_ = 0;  // the world's structure version at the last wiring
};

}  // namespace ts
