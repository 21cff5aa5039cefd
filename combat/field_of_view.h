#pragma once
// An enemy's perception: once a second it looks for objects of the target layers inside a
// sphere and a view cone around its object and publishes what it found. The single-target
// scan (the enemies') sets Target and the aiming point LookAt (a child of the target tagged
// "LookAt"); the list scan fills visibleTargets with the objects no obstacle hides.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/physics/physics_world.h"

namespace ts {

class FieldOfView : public Component {
 public:
  bool GiveSingleTarget = true;  // true: single-target scan; false: list scan
  float viewRadius = 10.0f;      // radius of the search sphere, metres (BaseBehaviour sets it)
  float viewAngle = 120.0f;      // full opening angle of the view cone, degrees
  LayerMask targetMask = LayerMask::of(10);  // layers that can be found
  LayerMask obstacleMask = LayerMask::of(0);  // layers that block the view (list scan)
  std::vector<ObjectRef> visibleTargets;  // result of the list scan
  ObjectRef Target;              // result of the single-target scan
  ObjectRef LookAt;              // the found target's child tagged "LookAt"; never cleared
  WaitSeconds Sec;               // the one reusable wait of 1 second

  // Forever: wait a second, then scan.
  Routine FindTargetsWithDelay();
  // Target: the last object of the target layers inside the cone; no obstacle test.
  void FindVisibleTarget();
  // visibleTargets: every object of the target layers inside the cone that no obstacle hides.
  void FindVisibleTargets();

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  static void reflect(Reflect<FieldOfView>& r);

 private:
  // The target-layer shapes inside the sphere and the cone, with the unit direction to each.
  template <class F>
  void forEachInCone(F&& visit);
};

}  // namespace ts
