#pragma once
// Navigation components: walkable surfaces that make up the mesh, and agents that walk it.

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

class NavSystem;

// A shape the navigation mesh is built from: a box (`size` > 0, around `center` in the
// object's own axes) or, with no size, the mesh of the object (its MeshSource). Tops of
// walkable shapes become floor; every shape blocks the floor under and around it.
class NavSurface : public Component {
 public:
  Vec3 size{0.0f};     // metres, in the object's own axes; 0: use the object's mesh
  Vec3 center{0.0f};   // metres, in the object's own axes
  bool walkable = true;  // false: an obstacle whose top is not floor either

  static void reflect(Reflect<NavSurface>& r);
  void onEnable() override;
  void onDisable() override;
};

// Walks its object over the navigation mesh towards a destination, avoiding other agents.
// Fields are read every frame, so scene data and code may change them at any time.
class NavAgent : public Component {
 public:
  float speed = 3.5f;            // top speed, metres per second
  float acceleration = 8.0f;     // metres per second squared
  float angularSpeed = 120.0f;   // turn rate towards the direction of travel, degrees per second
  float radius = 0.5f;           // metres, for avoidance
  float height = 2.0f;           // metres
  float stoppingDistance = 0.0f; // stops this far from the destination, metres
  float baseOffset = 0.0f;       // object height above the mesh, metres
  bool updateRotation = true;    // turn the object to face where it walks
  bool isStopped = false;        // holds the agent in place; the destination is kept
  int avoidanceQuality = 2;      // 0 (cheap) .. 3 (careful) steering around other agents

  static void reflect(Reflect<NavAgent>& r);

  // Walks to the nearest mesh point of `target` (world, metres). False (and a warning
  // once) when no mesh lies near it.
  bool setDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }
  // Forgets the destination; the agent slows to a stop.
  void resetPath();
  void stop() { isStopped = true; }
  void resume() { isStopped = false; }
  // Metres left along the way to the destination (0 without one).
  float remainingDistance() const;
  // Current velocity, metres per second (world).
  Vec3 velocity() const { return velocity_; }
  // Standing on the mesh and moved by the crowd.
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }
  // Moves the agent (and its object) to the nearest mesh point of `position` at once.
  bool warp(Vec3 position);

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavSystem;
  NavSystem* system() const;

  Vec3 destination_{0.0f};
  bool hasDestination_ = false;
  bool targetRequested_ = false;  // the crowd has the current destination
  bool appliedStopped_ = false;
  bool arrived_ = false;
  Vec3 velocity_{0.0f};
  Vec3 lastWritten_{0.0f};
  int crowdIndex_ = -1;
  int meshVersion_ = -1;
  bool warnedOff_ = false;
  bool warnedDest_ = false;
  float appliedSpeed_ = -1, appliedAccel_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
  int appliedQuality_ = -1;
  mutable int64_t remainingFrame_ = -1;
  mutable float remaining_ = 0.0f;
};

}  // namespace ts
