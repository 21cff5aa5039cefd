#pragma once
// The tornado power. A whirlwind (Tornado, on an object with a trigger volume) catches the
// objects of its pull layers within its reach, switches off their AI parts and drags them
// in; whatever touches its volume starts to orbit and rise (TornadoFlyActivator on the
// caught object) and is removed six seconds later, or when it is 50 m up. While it holds
// anything the roster's transform button cannot be pressed. TornadoControl steers a
// whirlwind with the movement axes; ThrowableTornado is the small one a hero throws, which
// grows, damages the enemies it passes through and knocks props away.

#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/physics/physics_world.h"

namespace ts {

class AudioSource;
class Collider;

class Tornado : public Component {
 public:
  // ---- Designer fields ----
  float pullInSpeed = 0.1f;  // pull rate: metres per second per kilogram of the caught body
  float radius = 20.0f;      // reach, metres
  LayerMask LayersToPull = LayerMask::none();  // layers whose shapes can be caught

  // ---- Run time ----
  // The hold list: objects being pulled or spun, in the order caught.
  std::vector<ObjectRef> objectsToPullIn;
  // The pulled map, in the order caught: every object caught and not yet removed by
  // DestroyObj; true once it has touched the trigger volume.
  std::vector<std::pair<ObjectRef, bool>> objectsPulled;
  // Its bounds' centre is where the reach is measured from when letting objects go.
  Ref<Collider> thisCollider;

  // Lets go of held objects that are gone or farther than `radius` from thisCollider's
  // centre (exactly `radius` stays held).
  void RemoveObjectsFarAway();
  // Catches the shapes of LayersToPull within `radius` of the object.
  void GetObjectsToPullIn();
  // Drags every held object that has not touched the volume yet straight toward the object.
  void PullObjectsIn();
  // Hands every object that touched the volume to its fly activator.
  void RotateObjects();
  // Waits `after` seconds of game time, then forgets and destroys `obj`.
  Routine DestroyObj(ObjectRef obj, float after);

  // The pulled-map entry of `obj`, or nullptr.
  bool* pulledEntry(const GameObject* obj);
  // `obj` is in the hold list.
  bool isHeld(const GameObject* obj) const;

  void onStart() override;
  void onFrame() override;
  void onDisable() override;
  void onTriggerEnter(Collider& other, Collider& self) override;
  void onTriggerStay(Collider& other, Collider& self) override;
  static void reflect(Reflect<Tornado>& r);

 private:
  void catchObject(GameObject& obj);
  void setRosterPulling(bool pulling);
  bool toldRoster_ = false;  // this tornado last told the roster it holds something
};

class TornadoFlyActivator : public Component {
 public:
  ObjectRef flyingObj;            // the rigid flying model shown while the object flies
  bool activated = false;         // the look has been swapped (once)
  bool rotating = false;          // orbits and rises every frame
  float rotateSpeed = 200.0f;     // orbit rate: degrees per second per kilogram
  float movingUpSpeed = 10.0f;    // rise rate: metres per second per kilogram, at most 1 m a frame
  Vec3 roteteAroundPoint{0.0f};   // world point orbited (the tornado's position)

  // Called by the tornado every time it spins the object: orbit `rotateAroundPoint`.
  void RotateObject(Vec3 rotateAroundPoint);
  // Swaps the animated look for the flying model; later calls do nothing.
  void Activate();

  void onFrame() override;
  static void reflect(Reflect<TornadoFlyActivator>& r);
};

class TornadoControl : public Component {
 public:
  float movementSpeed = 1.0f;  // metres per second at full stick

  void onFrame() override;
  static void reflect(Reflect<TornadoControl>& r);
};

class ThrowableTornado : public Component {
 public:
  static constexpr int kEnemyLayer = 9;
  static constexpr float kPropLifetime = 6.0f;  // seconds from the knock to the prop's removal

  float force = 10.0f;      // impulse given to a prop, N·s
  float damageAmt = 50.0f;  // damage sent to an enemy
  Ref<AudioSource> audio;   // the object's sound, found at start

  void onStart() override;
  void onTriggerEnter(Collider& other, Collider& self) override;
  static void reflect(Reflect<ThrowableTornado>& r);

 private:
  void playAudio();
};

}  // namespace ts
