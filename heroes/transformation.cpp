/*
 * Runs a change of form as a routine on the change object. DoTransform picks the direction from
 * the body that is on, sets the buttons and starts Tranform, which hides the old body, plays the
 * animation and waits; toRobotStep or toTransformedStep then brings in the other body.
 * transformInto carries the direction to onFrame and the end steps, while changing_ and
 * GameManager's isTransforming stay set until an end step or onDisable clears them. Manager and
 * LevelManager may be absent, so their uses are checked.
 */
#include "heroes/transformation.h"

#include <algorithm>

#include "flow/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/kit/vehicle.h"
#include "platform/ui/graphic.h"

namespace ts {

namespace {
// An empty slot is skipped, so a button, camera or controls object left unset does not stop a
// change.
void setOn(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

// The first levels teach one hero at a time: no swapping there.
bool levelWithoutSwap(int level) { return level >= 1 && level <= 3; }
}  // namespace

std::string Transformation::where() const { return "Transformation on \"" + gameObject().path() + "\""; }

// Looked up anew at each switch-on; a missing Animator or AudioSource only costs the animation or
// the sound, because both are tested before use.
void Transformation::onEnable() {
  _animator = gameObject().getComponent<Animator>();
  _source = gameObject().getComponent<AudioSource>();
}

void Transformation::onDisable() {
  // Switched off in the middle of a change (a scene change, a level reset): the change
  // will not finish, so the cameras must not wait for it.
  if (!changing_) return;
  // Reached only with a change under way. isTransforming is shared by all change objects, so an
  // idle one being switched off must not clear it for another.
  changing_ = false;
  doscale = false;
  GameManager::Instance().isTransforming = false;
}

void Transformation::DoTransform() {
  if (!TransformerPlayer || !TransformedPlayer) {
    // Names the first empty slot: with both empty the message says TransformerPlayer.
    Log::error(where(), ": field \"", TransformerPlayer ? "TransformedPlayer" : "TransformerPlayer",
               "\" is not set; no change of form");
    return;
  }
  Manager* roster = Manager::Instance();
  LevelManager* levels = LevelManager::Instance();
  if (!roster || !levels)
    Log::error(where(), ": the scene has no ", !roster ? "Manager" : "LevelManager",
               "; the change runs without its buttons");

  // Must come before the sound and the routine: the change object is off between changes, and
  // onEnable is what finds the AudioSource and Animator used below.
  gameObject().setActive(true);
  // The direction is read from the scene, not from transformInto, which still holds the previous
  // change's value.
  const bool toTransformed = TransformerPlayer->activeInHierarchy();
  // Hidden for the length of the change; the end steps show it again, except when the giant comes
  // on.
  if (levels) setOn(levels->CarTransform, false);
  if (toTransformed) {
    transformInto = TransformType::Car;
    if (roster) {
      setOn(roster->SpecialButton, false);
      if (Image* b = roster->TransformButton.get()) b->overrideSprite = roster->TransformedSpriteToTransformer;
    }
  } else {
    transformInto = TransformType::Transformer;
    if (roster) {
      setOn(roster->Giant.SpecialButton, false);
      setOn(roster->SpecialButton, false);
      setOn(roster->Giant.SwapingAttack, false);
      if (Image* b = roster->TransformButton.get()) b->overrideSprite = roster->TransformedSpriteToCar;
    }
  }
  if (AudioSource* s = _source.get())
    if (s->clip) s->playOneShot(s->clip);
  // A second press while a change runs starts it again from the bodies as they are now.
  if (running_) stopRoutine(running_);
  // The handle is kept so that the next press can stop this run; two runs at once would both reach
  // an end step.
  running_ = startRoutine(Tranform());
}

Routine Transformation::Tranform() {
  GameManager& gm = GameManager::Instance();
  changing_ = true;
  gm.isTransforming = true;
  LevelManager* levels = LevelManager::Instance();
  // During the change the giant button shows only for the giant's own component, and only in a
  // level that allows the giant. The robot step later decides by level alone.
  setOn(MegaTransformButton, IsMegaTransform && levels && levels->giveIsGiantUse(gm.CurrentLevel));
  setOn(SwapButton, false);
  const bool toTransformed = transformInto == TransformType::Car;
  // The body being left is hidden, and the change object takes over its position and heading
  // before the animation starts.
  GameObject* leaving = toTransformed ? TransformerPlayer.get() : TransformedPlayer.get();
  if (leaving) {
    leaving->setActive(false);
    UpdateTransform(*leaving, gameObject(), true);
  }
  if (Animator* a = _animator.get()) a->play(toTransformed ? TransformerToCar : CarToTransformer);
  // From here onFrame eases the size, if ChangeScale is set, until an end step or onDisable clears
  // the flag.
  doscale = true;

  co_await WaitSeconds{delay};

  // Uses the direction fixed before the wait, so both halves of the routine agree.
  if (toTransformed) toTransformedStep();
  else toRobotStep();
}

// The body's path for the log; "(none)" for an empty slot.
std::string Transformation::objectName(const ObjectRef& o) { return o ? o->path() : std::string("(none)"); }

void Transformation::showSwapButtonForLevel() {
  setOn(SwapButton, !levelWithoutSwap(GameManager::Instance().CurrentLevel));
}

void Transformation::toRobotStep() {
  Manager* roster = Manager::Instance();
  LevelManager* levels = LevelManager::Instance();
  const int level = GameManager::Instance().CurrentLevel;
  showSwapButtonForLevel();
  // Stops the easing before the exact final size is written below.
  doscale = false;
  // The robot stands up where the transformed body was.
  if (TransformedPlayer && TransformerPlayer) UpdateTransform(*TransformedPlayer, *TransformerPlayer, true);
  setOn(TransformedPlayer, false);
  setOn(TransformerPlayer, true);
  setOn(TransformedControls, false);
  setOn(TransformerControls, true);
  setOn(TransformedCamera, false);
  setOn(TransformerCamera, true);
  UpdateManagerEnum(transformInto);
  // onDisable writes the same values to the same flags as this step, so it does no harm if it runs
  // inside this call.
  gameObject().setActive(false);
  // Easing comes near its target without quite landing on it, so the exact size is set here; the
  // next change starts from it.
  if (ChangeScale) gameObject().setLocalScale(Vec3(maxScale));
  if (levels) setOn(levels->CarTransform, true);
  if (roster) {
    if (IsMegaTransform) roster->IsGiant = false;
    // A roster index without a hero gives null, and the special button then stays hidden.
    const PlayerStuff* current = roster->hero(roster->PlayerIndex);
    setOn(roster->SpecialButton, current && current->useSpecial);
  }
  setOn(MegaTransformButton, levels && levels->giveIsGiantUse(level));
  changing_ = false;
  GameManager::Instance().isTransforming = false;
  Log::info(IsMegaTransform ? "change: giant off, " : "change: robot form, ", objectName(TransformerPlayer), " on");
}

void Transformation::toTransformedStep() {
  Manager* roster = Manager::Instance();
  LevelManager* levels = LevelManager::Instance();
  if (IsMegaTransform) {
    // No swapping of heroes while the giant is on, whatever the level.
    setOn(SwapButton, false);
    if (roster) roster->IsGiant = true;
  } else {
    showSwapButtonForLevel();
  }
  doscale = false;
  setOn(TransformedPlayer, true);
  // The transformed body (or the giant) stands where the robot was, upright.
  if (TransformerPlayer && TransformedPlayer) UpdateTransform(*TransformerPlayer, *TransformedPlayer, true);
  setOn(TransformerControls, false);
  setOn(TransformedControls, true);
  setOn(TransformerCamera, false);
  setOn(TransformedCamera, true);
  // The camera is given the body that just came on, as the roster can put a different one in the
  // slot before each change. A camera object without a VehicleCamera is left alone.
  if (GameObject* cam = TransformedCamera.get())
    if (VehicleCamera* vc = cam->getComponent<VehicleCamera>()) vc->SetPlayerVehicle(TransformedPlayer);
  UpdateManagerEnum(transformInto);
  gameObject().setActive(false);
  if (ChangeScale) gameObject().setLocalScale(Vec3(minScale));
  // The giant keeps the transform button hidden: it leaves through the giant button.
  if (!IsMegaTransform && levels) setOn(levels->CarTransform, true);
  changing_ = false;
  GameManager::Instance().isTransforming = false;
  Log::info(IsMegaTransform ? "change: giant on, " : "change: transformed form, ", objectName(TransformedPlayer), " on");
}

Routine Transformation::ReferenceCalling() {
  // Runs on the roster's object and outlives the change: reach this component by handle.
  const Ref<Transformation> self(this);
  if (Manager* roster = Manager::Instance())
    if (Image* b = roster->TransformButton.get()) b->gameObject().setActive(false);
  co_await WaitSeconds{kHealthSwapDelay};
  // Empty if the component was destroyed during the wait; nothing of it may be touched then.
  Transformation* t = self.get();
  if (!t) co_return;
  // The toggle is passed first and flipped afterwards, so successive calls send false, true,
  // false. It flips even when there is no LevelManager.
  if (LevelManager* levels = LevelManager::Instance()) levels->UpdateInfoOnGiant(t->tmp);
  t->tmp = !t->tmp;
}

void Transformation::onFrame() {
  if (!ChangeScale || !doscale) return;
  const float target = transformInto == TransformType::Transformer ? maxScale : 1.0f;
  // The share of the remaining distance covered this frame. With time 2 and a frame of 0.05 s, k
  // is 0.1, so a size of 0.5 heading for 1.0 becomes 0.55. The clamp keeps a long frame from
  // overshooting the target.
  const float k = std::clamp(time * engine().time().deltaTime(), 0.0f, 1.0f);
  const Vec3 now = gameObject().localScale();
  gameObject().setLocalScale(now + (Vec3(target) - now) * k);
}

void Transformation::UpdateTransform(GameObject& To, GameObject& From, bool OnlyYRotation) {
  From.setPosition(To.position());
  // Angles of (10, 90, 5) become (0, 90, 0): a body that was leaning hands on its heading but not
  // its tilt.
  if (OnlyYRotation) From.setEulerAngles(Vec3(0.0f, To.eulerAngles().y, 0.0f));
  else From.setRotation(To.rotation());
}

void Transformation::UpdateManagerEnum(TransformType To) {
  Manager* roster = Manager::Instance();
  if (!roster) return;
  if (To == TransformType::Car) roster->CurrentType = TransformType::Car;
  else if (To == TransformType::Transformer) roster->CurrentType = TransformType::Transformer;
}

// _animator and _source are not listed, since onEnable finds them; running_ and changing_ are
// private state of the change.
void Transformation::reflect(Reflect<Transformation>& r) {
  using T = Transformation;
  r.field("transformInto", &T::transformInto)
      .field("TransformerPlayer", &T::TransformerPlayer)
      .field("TransformedPlayer", &T::TransformedPlayer)
      .field("TransformedControls", &T::TransformedControls)
      .field("TransformerControls", &T::TransformerControls)
      .field("TransformerCamera", &T::TransformerCamera)
      .field("TransformedCamera", &T::TransformedCamera)
      .field("ChangeScale", &T::ChangeScale)
      .field("maxScale", &T::maxScale)
      .field("minScale", &T::minScale)
      .field("time", &T::time)
      .field("IsMegaTransform", &T::IsMegaTransform)
      .field("MegaTransformButton", &T::MegaTransformButton)
      .field("doscale", &T::doscale)
      .field("delay", &T::delay)
      .field("SwapButton", &T::SwapButton)
      .field("TransformerToCar", &T::TransformerToCar)
      .field("CarToTransformer", &T::CarToTransformer)
      .field("tmp", &T::tmp);
  r.op("DoTransform", &T::DoTransform);
}

}  // namespace ts
