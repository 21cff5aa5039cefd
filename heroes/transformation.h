#pragma once
// The timed change of form. Each hero, and the giant, has a change object: a model with
// an Animator and an AudioSource, and this component. A change switches the visible body
// off, puts the change object where it stood (upright, with its heading), plays
// "TransformerToCar" or "CarToTransformer" and the change sound, and after `delay`
// seconds switches the other body on at that place with the controls and the camera,
// updates the roster's form and switches the change object off again. With
// IsMegaTransform set the same component turns a hero's robot into the giant and back.
//
// The roster fills the six body, camera and controls slots before each DoTransform.

#include <string>

#include "heroes/roster.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace ts {

class Transformation : public Component {
 public:
  // ---- Run-time: where the running change leads ----
  TransformType transformInto = TransformType::Transformer;

  // ---- Slots filled by the roster ----
  ObjectRef TransformerPlayer;       // robot body
  ObjectRef TransformedPlayer;       // transformed body (the giant body for the giant)
  ObjectRef TransformedControls;
  ObjectRef TransformerControls;
  ObjectRef TransformerCamera;
  ObjectRef TransformedCamera;

  // ---- Designer fields ----
  bool ChangeScale = false;          // the change object grows or shrinks during a change
  float maxScale = 1.0f;             // uniform size when the change leads to the robot
  float minScale = 1.0f;             // uniform size after a change to the transformed body
  float time = 1.0f;                 // rate of the size change, per second
  bool IsMegaTransform = false;      // this is the giant's component
  ObjectRef MegaTransformButton;     // the giant button
  bool doscale = false;              // run-time: the size change is running
  float delay = 2.5f;                // seconds from the press to the switch of bodies
  ObjectRef SwapButton;              // the swap button
  Ref<Animator> _animator;           // found on the change object each time it comes on
  std::string TransformerToCar = "TransformerToCar";  // state played towards the transformed body
  std::string CarToTransformer = "CarToTransformer";  // state played towards the robot
  Ref<AudioSource> _source;          // found on the change object each time it comes on
  bool tmp = false;                  // giant toggle: false before the health swap, true while it lasts

  // Starts a change: towards the transformed body when the robot is on, else back.
  void DoTransform();
  // The giant's health swap, run on the roster's object: hides the transform button at
  // once and 5 seconds later calls LevelManager::UpdateInfoOnGiant with the toggle.
  Routine ReferenceCalling();
  // The change itself: bodies off now, the other body on after `delay` seconds.
  Routine Tranform();
  // `From` takes `To`'s world position and its rotation, or only its yaw (degrees) when
  // OnlyYRotation (pitch and roll dropped: the new body stands upright).
  static void UpdateTransform(GameObject& To, GameObject& From, bool OnlyYRotation);
  // The roster's form becomes `To` (any other value changes nothing).
  static void UpdateManagerEnum(TransformType To);

  // Seconds the giant's health swap waits after the press.
  static constexpr float kHealthSwapDelay = 5.0f;

  void onEnable() override;
  void onDisable() override;
  void onFrame() override;
  static void reflect(Reflect<Transformation>& r);

 private:
  void toRobotStep();
  void toTransformedStep();
  // Swap button after a change: hidden in levels 1 to 3, shown in the others.
  static std::string objectName(const ObjectRef& o);
  void showSwapButtonForLevel();
  std::string where() const;
  RoutineHandle running_;    // the change under way
  bool changing_ = false;    // between the first step of a change and its end
};

}  // namespace ts
