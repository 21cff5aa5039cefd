#pragma once
// Buttons for trying the level flow by hand: each operation forwards to GameManager.

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace ts {

class KivDemo : public Component {
 public:
  void TaskComplete();
  void GameLoose(int index);  // index: the failure reason
  void PauseTimer();
  void ResumeTimer();
  void SwitchPlayer(int index);  // makes roster hero `index` (0-based) the active one

  static void reflect(Reflect<KivDemo>& r);
};

}  // namespace ts
