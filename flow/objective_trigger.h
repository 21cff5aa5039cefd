#pragma once
// A destination marker's trigger volume: the hero arriving on the marker of the objective on
// screen finishes that objective.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace ts {

// On a trigger shape of a marker (the marker itself or a child of it). When the hero's body
// (a shape tagged "Player", on a body tagged so, or on the hero's layer 10: the robot, the
// car or cat, the giant) enters or stands in it while the marker is the current objective's
// FinishPoint, it reports GameManager::TaskComplete, once for that objective. A marker that
// is not the current objective's (hidden, or still showing for an earlier one) reports
// nothing, nor does anything after the level was decided, nor while game time stands still.
//
// - `hero`: when set (a hero's root, "Heroes/Bulwark", or the giant's), only that hero's
//   bodies count: the marker asks the player to swap to that hero, or to become the giant.
// - `show`: objects switched on when it reports (what the arrival brings out: a last wave).
class ObjectiveTrigger : public Component {
 public:
  static constexpr int kPlayerLayer = 10;

  ObjectRef hero;
  std::vector<ObjectRef> show;

  // How many objectives this trigger has finished.
  int reported() const { return reported_; }

  void onTriggerEnter(Collider& other, Collider& self) override;
  void onTriggerStay(Collider& other, Collider& self) override;
  static void reflect(Reflect<ObjectiveTrigger>& r);

 private:
  void touched(Collider& other);
  bool counts(Collider& other) const;
  int reportedFor_ = 0;  // number of the objective last reported, 0 for none
  int reported_ = 0;
};

}  // namespace ts
