#pragma once
// Buttons for trying the level flow by hand: each operation forwards to GameManager. Their
// panel is a developer's tool: it shows only in runs started with --dev (the launch preset
// "dev"), and a player never sees it.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"

namespace ts {

class KivDemo : public Component {
 public:
  ObjectRef panel;  // the buttons' panel, hidden unless the run is a developer's
  void TaskComplete();
  void GameLoose(int index);  // index: the failure reason
  void PauseTimer();
  void ResumeTimer();
  void SwitchPlayer(int index);  // makes roster hero `index` (0-based) the active one

  void onStart() override;
  static void reflect(Reflect<KivDemo>& r);
};

}  // namespace ts
