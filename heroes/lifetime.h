#pragma once
// Object lifetime and small per-object helpers:
//   DestroyItself     destroys its object `time` seconds after start
//   DisableAfterTime  switches its object off 0.2 seconds after every switch-on
//   ActiveDeactive    logs "Visible" / "Invisible" as cameras start and stop seeing it
//   Reset             the R key puts the object back where it started

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

class DestroyItself : public Component {
 public:
  float time = 5.0f;  // seconds of game time from start to destruction

  void onStart() override;
  static void reflect(Reflect<DestroyItself>& r);
};

class DisableAfterTime : public Component {
 public:
  // Seconds of game time the object stays on.
  static constexpr float kDelay = 0.2f;

  void onEnable() override;
  // Switches the object off (called by name kDelay seconds after each switch-on).
  void Disable();
  static void reflect(Reflect<DisableAfterTime>& r);
};

class ActiveDeactive : public Component {
 public:
  void onBecameVisible() override;
  void onBecameInvisible() override;
};

class Reset : public Component {
 public:
  Vec3 startPos{0.0f};          // world position at start
  Quat startRot = identityQuat();  // world rotation at start

  void onStart() override;
  void onFrame() override;
};

}  // namespace ts
