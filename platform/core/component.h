#pragma once
// Components: the behaviour attached to objects. The engine calls their steps; game
// code overrides the ones it needs.
//
// Lifecycle, in order (see docs/ARCHITECTURE.md for the whole frame):
//   onCreate    once, when the object is first on in the hierarchy (or at creation when it
//               already is). Runs even while the component's own enabled flag is off.
//   onEnable    each time the component becomes enabled and its object on in the hierarchy.
//   onStart     once, at the start of the first frame after the first onEnable.
//   onPhysicsStep, onFrame, onLateFrame   while enabled and on.
//   onDisable   each time it stops being enabled-and-on (also before destruction).
//   onDestroy   once, at destruction, only for components that got onCreate.
// When a batch of objects comes on together (a scene load, an instantiation, setActive on
// a parent), every component of the batch gets onCreate before any gets onEnable, walking
// the hierarchy parent first, components in their order on the object.
//
// A component takes part in the physics, frame and late-frame phases only if its type
// (or a base between it and Component) overrides that step; this is decided once, when
// the type is registered or first added (phasesOf<T>). Overrides may call their base's
// step: the base steps of Component do nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace ts {

class Engine;
class GameObject;
struct TypeInfo;
// Declared here so every component may receive contacts; defined by platform/physics.
class Collider;
struct Collision;

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *object_; }
  Engine& engine() const;
  HandleId handleId() const { return handle_; }
  const TypeInfo& typeInfo() const { return *type_; }
  // Small whole number naming the component's type among this run's types (kNoCastId
  // until it is attached); component searches remember per type what it is.
  uint32_t castId() const { return castId_; }
  static constexpr uint32_t kNoCastId = 0xFFFFFFFFu;
  // Registered type name ("Kiv_GameController").
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  // Runs onEnable/onDisable when that changes whether the component is enabled-and-on.
  void setEnabled(bool on);
  // Enabled, object on in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;
  // destroy() was called on it or its object; handles to it already read as gone.
  bool isDestroyed() const { return destroyed_; }

  // ---- Steps. Public so that the engine's phase lists can reach overrides. ----
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onPhysicsStep() {}
  virtual void onFrame() {}
  virtual void onLateFrame() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // Contacts (platform/physics). `other` is the other shape; `self` is the shape of this
  // side that it touched (a body with fists, feet and a sword tells them apart by it).
  virtual void onTriggerEnter(Collider& /*other*/, Collider& /*self*/) {}
  virtual void onTriggerStay(Collider& /*other*/, Collider& /*self*/) {}
  virtual void onTriggerExit(Collider& /*other*/, Collider& /*self*/) {}
  virtual void onCollisionEnter(const Collision& /*collision*/) {}
  virtual void onCollisionExit(const Collision& /*collision*/) {}
  // Renderers of the object became visible / invisible to some camera (platform/render).
  virtual void onBecameVisible() {}
  virtual void onBecameInvisible() {}
  // Root motion of the object's animation controller this frame (platform/anim).
  // Return true when handled; otherwise the engine moves the object itself.
  virtual bool onRootMotion(Vec3 /*deltaPosition*/, Quat /*deltaRotation*/) { return false; }

  // ---- Delayed routines (coroutines). They stop when the object goes off or is
  // destroyed, or through stopAllRoutines; disabling the component alone does not. ----
  // Starts a routine; it runs at once up to its first wait. Refused (error line) while
  // the object is off.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();

  // ---- Named calls: run an operation of this component by name. They count game
  // time, survive the object going off and end with the component's destruction. ----
  void invoke(std::string_view op, float delaySeconds);
  void invokeRepeating(std::string_view op, float delaySeconds, float intervalSeconds);
  // Cancels every pending call of that name (or all of this component's).
  void cancelInvoke(std::string_view op);
  void cancelInvoke();
  bool isInvoking(std::string_view op) const;
  bool isInvoking() const;

  // Calls one of this component's operations by name now. False (and an error line) when
  // the type has no such operation or the value does not fit its parameter.
  bool callOperation(std::string_view op, const Value& arg = {});

 private:
  friend class GameObject;
  friend class World;
  friend class Engine;
  friend class SceneBuilder;

  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint32_t castId_ = kNoCastId;
  HandleId handle_{};
  bool enabled_ = true;
  bool created_ = false;     // onCreate ran
  bool started_ = false;     // onStart ran
  int startSlot_ = -1;       // place in the engine's start queue; -1 when not queued
  bool liveEnabled_ = false; // onEnable ran without a matching onDisable
  bool destroyed_ = false;   // destroy called on it or its object
  // Slots in the engine's physics, frame and late-frame lists; -1 when not listed.
  int slot_[3] = {-1, -1, -1};
};

// The step phases a component type takes part in (bits of ComponentPhases).
enum ComponentPhases : uint8_t {
  kPhysicsPhase = 1,
  kFramePhase = 2,
  kLatePhase = 4,
  kAllPhases = kPhysicsPhase | kFramePhase | kLatePhase,
};

// The phases whose step T or one of its bases overrides: `&T::onFrame` names the step
// of the most derived class that declares it, so its type tells whether anyone did.
template <class T>
constexpr uint8_t phasesOf() {
  static_assert(std::is_base_of_v<Component, T>);
  uint8_t p = 0;
  if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>) p |= kPhysicsPhase;
  if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) p |= kFramePhase;
  if constexpr (!std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>) p |= kLatePhase;
  return p;
}

}  // namespace ts
