/*
 * Runs one hero's attacks: each frame it reads the held attack button, sets animator parameters
 * for the current attack type and, for the gun, sends damage to the current target. Target links
 * the halves of the gun: the aim ray replaces it on the physics step, and the frame step damages
 * whatever it holds. Aim mode spans several callbacks, with the ray on the physics step, the pose
 * in the late frame and the shake recovery in the frame step, all gated by shootingMode. A special
 * attack stores its 1-based number in chacheIndexforSpecial, which the effect and listener
 * clean-up read later. Bodies share the HUD, so enabling and disabling a controller takes over and
 * hands back its aim look. Two small components follow: the fist/sword switch and the camera
 * shaker.
 */
#include "combat/player_controller.h"

#include <algorithm>

#include "combat/hit_box_damage.h"
#include "heroes/follow_camera.h"
#include "heroes/roster.h"
#include "heroes/smooth_mouse_look.h"
#include "heroes/third_person.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/on_screen_controls.h"
#include "platform/kit/messages.h"
#include "platform/kit/orbit_camera.h"
#include "platform/render/components.h"
#include "platform/ui/rect_transform.h"

namespace ts {

namespace {
// An empty or dead reference is skipped, so callers can pass optional scene fields without testing
// them first.
void setOn(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

std::string PlayerController::where() const { return "PlayerController on \"" + gameObject().path() + "\""; }

// ---- Enable and start ----

void PlayerController::onEnable() {
  for (const ObjectRef& o : disableControlles) setOn(o, true);
  // The lists must be filled before DisableAllCollider walks them. Starting with the shapes off
  // means a blow can land only once something switches its shape on.
  RetrieveAllCollider();
  DisableAllCollider();
  // This comes before the aim look is restored below: for the gun it hides fireButton, and
  // showAimHud(true) has to show it again afterwards.
  UpdateUIAccordingToType();
  setOn(CharacterEffect, false);
  setOn(CharacterEffect2, false);
  // The HUD is shared by the roster's bodies: a body that comes back still aiming puts the
  // aim look back up.
  if (shootingMode) showAimHud(true);
  // The aim-mode button is shared too: the body that is on answers it, unless the scene
  // wired the button to this controller itself.
  if (Button* b = fireModeBtn.get()) {
    // GroundShootingMode is a toggle, so a second listener for the same click would enter and
    // leave the aim mode at once. The search matches both this object and the operation name, so a
    // button wired to another body still gets our listener.
    bool wired = false;
    for (const EventList::Listener& l : b->onClick.configured())
      wired = wired || (l.target.get() == &gameObject() && l.op == "GroundShootingMode");
    if (!wired) {
      // The listener holds a Ref rather than a bare this pointer, so a click that arrives after
      // the controller is gone finds null and does nothing.
      Ref<PlayerController> self(this);
      aimClickListener_ = b->onClick.addListener([self] {
        if (PlayerController* c = self.get()) c->GroundShootingMode();
      });
    }
  }
}

void PlayerController::onDisable() {
  // The id is 0 when onEnable added no listener, as with a button wired in the scene, and then
  // nothing is removed. Clearing it afterwards keeps a stale id from being used again.
  if (Button* b = fireModeBtn.get(); b && aimClickListener_) b->onClick.removeListener(aimClickListener_);
  aimClickListener_ = 0;
  // Going off does not leave the aim mode, but the next body must not find the HUD aiming.
  if (shootingMode) showAimHud(false);
}

// Builds both lists afresh, so enabling the body again does not append duplicates. They run in
// parallel, entry i of one belonging to entry i of the other. Without a first child both stay
// empty, and specialHitBox then returns nullptr.
void PlayerController::RetrieveAllCollider() {
  HitBox.clear();
  HitBoxDamageCache.clear();
  GameObject* hips = gameObject().child(0);
  if (!hips) return;
  for (Collider* c : hips->getComponentsInChildren<Collider>(true)) HitBox.emplace_back(c);
  for (HitBoxDamage* h : hips->getComponentsInChildren<HitBoxDamage>(true)) HitBoxDamageCache.emplace_back(h);
  // The hooks switch shape i on for hit box i: anything else under the rig breaks the pairs.
  if (HitBox.size() != HitBoxDamageCache.size())
    Log::warn(where(), ": ", HitBox.size(), " collision shapes but ", HitBoxDamageCache.size(), " hit boxes under \"",
              hips->path(), "\"; every shape there must be a hit box's own trigger, one per hit box, in the same order");
}

void PlayerController::DisableAllCollider() {
  for (const Ref<Collider>& c : HitBox)
    if (c) c->setEnabled(false);
}

void PlayerController::onStart() {
  anime = gameObject().getComponent<Animator>();
  myAudio = gameObject().getComponent<AudioSource>();
  tpu = gameObject().getComponent<ThirdPersonUserControl>();
  // The rate is copied into the emitter here once, so changing fireRate later does not alter the
  // stream.
  if (ParticleEffect* b = bullets.get()) b->emissionRate = fireRate;
  // Needs the animator found above; with none it returns without laying any clips.
  OverrideAnimation();
  if (GameObject* f = fireButton.get())
    if (OnScreenButton* b = f->getComponent<OnScreenButton>()) b->ForceRelease();
}

void PlayerController::OverrideAnimation() {
  Animator* a = anime.get();
  if (!a) return;
  // The hero's whole override set goes in first and the single entries follow, so an entry can
  // refine a slot of the set. An entry is addressed by its enum name, for example Special1, and
  // one without a clip leaves its slot as it was.
  if (overrideController) a->setOverrides(*overrideController);
  for (const AnimationOverride& e : SpecialAnimationOverrideController)
    if (e.Clip) a->setOverrideClip(enumName(e.ClipName), e.Clip);
  for (const AnimationOverrideBaseAttack& e : BaseAttackAnimationOverrideController)
    if (e.Clip) a->setOverrideClip(enumName(e.ClipName), e.Clip);
}

// ---- Attack type and buttons ----

void PlayerController::UpdateUIAccordingToType() {
  GameObject* aimButton = fireModeBtn ? &fireModeBtn->gameObject() : nullptr;
  switch (Attack) {
    case AttackType::Melee:
      // Fists leave the Sword object alone, because MakeSwordInHand may have hung it on the back.
      // WeaponSwitch is the call that hides it for this type.
      if (aimButton) aimButton->setActive(false);
      setOn(fireButton, true);
      break;
    case AttackType::Shoot:
      if (aimButton) aimButton->setActive(true);
      // The gun has no attack button until the aim mode starts; showAimHud(true) brings it up.
      setOn(fireButton, false);
      setOn(Sword, false);
      break;
    case AttackType::Sword:
      if (aimButton) aimButton->setActive(false);
      setOn(fireButton, true);
      setOn(Sword, true);
      break;
  }
}

// Choosing a valid type while aiming leaves the aim mode, even when the type is the gun again. The
// toggle must come before the button refresh: leaving hides fireButton, and the refresh shows it
// again for fists or sword. A number outside 0 to 2 keeps the type and the aim mode but still
// refreshes the buttons.
void PlayerController::UpdateEnum(int drop) {
  if (drop >= 0 && drop <= 2) {
    Attack = static_cast<AttackType>(drop);
    if (shootingMode) GroundShootingMode();
  }
  UpdateUIAccordingToType();
}

void PlayerController::UpdateEnum(const Dropdown& drop) { UpdateEnum(drop.value); }

void PlayerController::WeaponSwitch() {
  if (Attack != AttackType::Sword && Attack != AttackType::Melee) return;
  setOn(Sword, Attack == AttackType::Sword);
}

// ---- The gun's aim mode ----

void PlayerController::GroundShootingMode() {
  if (shootingMode) leaveAimMode();
  else enterAimMode();
}

void PlayerController::releaseFireButton() {
  if (GameObject* f = fireButton.get())
    if (OnScreenButton* b = f->getComponent<OnScreenButton>()) b->ForceRelease();
}

void PlayerController::setChaseCamera(bool on) {
  GameObject* rig = mainCam.get();
  if (!rig) return;
  // A FollowCamera on the rig takes precedence; the OrbitCamera is looked for only when there is
  // none.
  if (FollowCamera* f = rig->getComponent<FollowCamera>()) {
    f->setEnabled(on);
  } else if (OrbitCamera* o = rig->getComponent<OrbitCamera>()) {
    // Back from aiming the orbit camera looks where the hero aimed last.
    if (on) o->yaw = orbitX;
    o->setEnabled(on);
  }
}

// Changes only the HUD and leaves shootingMode alone, which lets onEnable and onDisable pass the
// shared HUD between bodies without ending this body's aim mode. The fire button is released both
// ways, so a press held across the change does not carry over.
void PlayerController::showAimHud(bool on) {
  setOn(touchPannal, on);
  setOn(crossHair, on);
  setOn(fireButton, on);
  releaseFireButton();
  if (Button* b = fireModeBtn.get())
    if (Image* i = b->gameObject().getComponent<Image>()) i->overrideSprite = on ? overRideSprite : nullptr;
  // Nothing in the game writes the key; a build that sells the missile would.
  setOn(missileButton, on && engine().settings().getInt("bazokaActivated") == 1);
  setOn(jumpBtn, !on);
  setOn(TransformBtn, !on);
}

void PlayerController::enterAimMode() {
  setOn(fireButton, true);
  releaseFireButton();
  shootingMode = true;
  // Starts the heading from the hero's own; poseForAim replaces both angles with the rig's as soon
  // as it runs.
  orbitX = gameObject().eulerAngles().y;
  orbitY = 0.0f;
  if (ThirdPersonUserControl* t = tpu.get()) t->takeHorizontalInput = false;
  GameObject* rig = mainCam.get();
  // The chase camera stops before the look camera starts and the rig moves to its anchor, so that
  // two cameras do not steer the same rig.
  setChaseCamera(false);
  if (rig) {
    if (SmoothMouseLook* look = rig->getComponent<SmoothMouseLook>()) {
      look->ResetCam();
      look->setEnabled(true);
    }
  }
  GameObject* anchor = camTargetObject.size() > 1 ? camTargetObject[1].get() : nullptr;
  if (rig && anchor) {
    rig->setParent(anchor, false);
    // Zero local position is the rest pose of the aiming rig. onFrame eases back to this same
    // point after a shake, so the two must agree.
    rig->setLocalPosition(Vec3(0.0f));
    rig->setLocalRotation(identityQuat());
  } else if (rig) {
    Log::warn(where(), ": field \"camTargetObject\" has no entry 1 (the aim camera's anchor); the camera stays where "
              "it is");
  }
  if (Animator* a = anime.get()) a->setBool("Aim", true);
  // The pose has to be saved before poseForAim first bends the bone, or leaveAimMode would restore
  // an aiming pose.
  if (GameObject* body = playerUperBody.get()) restUpperBody_ = body->localRotation();
  showAimHud(true);
  setOn(gunMesh, true);
}

void PlayerController::leaveAimMode() {
  shootingMode = false;
  if (ThirdPersonUserControl* t = tpu.get()) t->takeHorizontalInput = true;
  if (GameObject* rig = mainCam.get()) {
    // The rig comes off the anchor and the look camera stops before the chase camera takes over,
    // the reverse of entering.
    rig->setParent(nullptr);
    if (SmoothMouseLook* look = rig->getComponent<SmoothMouseLook>()) look->setEnabled(false);
  }
  setChaseCamera(true);
  if (Animator* a = anime.get()) a->setBool("Aim", false);
  showAimHud(false);
  setOn(gunMesh, false);
  // The pitch node, both arms and the bullet stream go back to zero local rotation, while the
  // upper body returns to its saved pose below.
  for (const ObjectRef& o : {dumyUperRotation, playerUperRightArm, playerUperLeftArm})
    if (GameObject* g = o.get()) g->setLocalEulerAngles(Vec3(0.0f));
  if (ParticleEffect* b = bullets.get()) b->gameObject().setLocalEulerAngles(Vec3(0.0f));
  // The bent upper body goes back to the pose it had before aiming.
  if (GameObject* body = playerUperBody.get()) body->setLocalRotation(restUpperBody_);
  releaseFireButton();
}

// Chooses the aim point from what the scene offers. A crosshair without a RectTransform is an
// object in the world and gives its own position. Without a camera the point lies kCrosshairDepth
// ahead of the rig, or at the hero if there is no rig either. Otherwise a ray from the camera
// decides.
Vec3 PlayerController::crosshairPoint() const {
  GameObject* mark = crossHair.get();
  GameObject* rig = mainCam.get();
  const RectTransform* rect = mark ? mark->getComponent<RectTransform>() : nullptr;
  if (mark && !rect) return mark->position();
  // A HUD crosshair marks the point the camera sees through it: the first thing the aim
  // ray could hit there, or a point far down that line of sight.
  const Camera* cam = rig ? rig->getComponentInChildren<Camera>() : nullptr;
  if (!cam) return rig ? rig->position() + rig->forward() * kCrosshairDepth : gameObject().position();
  Ray sight{cam->gameObject().position(), cam->gameObject().forward()};
  if (rect) {
    // The rect holds x, y, width and height, and the ray goes through its centre. A rect of 900,
    // 500, 120, 80 gives the screen point 960, 540.
    const Vec4 r = rect->screenRect();
    sight = cam->screenPointToRay(Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f));
  }
  if (const PhysicsWorld* pw = engine().system<PhysicsWorld>())
    if (auto h = pw->raycast(sight.origin, sight.direction, kAimRange, layerMask, QueryTriggers::Ignore)) return h->point;
  return sight.origin + glm::normalize(sight.direction) * kCrosshairDepth;
}

// Finds the object under the gun and turns the aim node towards the crosshair. The gun mesh needs
// at least two children, since the second gives the direction of the ray; with fewer, hit and
// Target both keep their old values. A miss clears hit but leaves Target and the aim node as they
// were.
void PlayerController::aimRay() {
  GameObject* gun = gunMesh.get();
  const PhysicsWorld* pw = engine().system<PhysicsWorld>();
  if (!gun || gun->childCount() < 2 || !pw) return;
  // Trigger volumes (an enemy's fists, a pick-up) would catch the shot before the body.
  hit = pw->raycast(gun->position(), gun->child(1)->forward(), kAimRange, layerMask, QueryTriggers::Ignore);
  if (!hit) return;  // nothing under the aim: gunfire keeps its last target
  GameObject* aim = bulletSpawnPoint.get();
  if (aim) aim->lookAt(crosshairPoint());
  Target = ObjectRef(hit->object());
  GameObject* rig = mainCam.get();
  // Must follow lookAt, as it judges the direction just set. If the node ends up 95 degrees away
  // from the rig's forward, that exceeds the limit of 80 and its local rotation is reset; at 60
  // degrees it stays.
  if (aim && rig && angleBetween(rig->forward(), aim->forward()) > kAimMaxAngle) aim->setLocalRotation(identityQuat());
}

void PlayerController::poseForAim() {
  GameObject* pitchNode = dumyUperRotation.get();
  // The robots bend forward about their local x, so the pitch goes there; the pitch is the
  // one written at the end of the last frame.
  if (pitchNode) uperBodyRotation.x = pitchNode->eulerAngles().x;
  if (GameObject* body = playerUperBody.get()) body->setLocalEulerAngles(uperBodyRotation);
  if (GameObject* arm = playerUperRightArm.get()) arm->setLocalEulerAngles(uperRightArmRotation);
  if (GameObject* arm = playerUperLeftArm.get()) arm->setLocalEulerAngles(uperLeftArmRotation);
  // The hero turns with the camera: its heading only, upright.
  GameObject* rig = mainCam.get();
  if (!rig) return;
  const Vec3 look = rig->eulerAngles();
  orbitX = look.y;
  // Pitch and roll are dropped so that the body stays upright when the camera looks up or down.
  // The pitch goes to the pitch node below instead.
  gameObject().setRotation(eulerToQuat(Vec3(0.0f, orbitX, 0.0f)));
  orbitY = look.x;
  if (pitchNode) {
    // Only the pitch is replaced; the node keeps its own yaw and roll.
    const Vec3 own = pitchNode->eulerAngles();
    pitchNode->setEulerAngles(Vec3(orbitY, own.y, own.z));
  }
}

void PlayerController::onPhysicsStep() {
  if (shootingMode) aimRay();
}

void PlayerController::onLateFrame() {
  if (shootingMode) poseForAim();
}

// ---- Frame step ----

void PlayerController::onFrame() {
  Input* in = engine().system<Input>();
  if (!in) return;
  Animator* a = anime.get();
  // The special starts once per press, while the attack branch below runs on each frame the button
  // is held. The recharge test sits here and not in SpecialAttack, so starting a special by its
  // operation name does not consult the button.
  if (in->buttonDown("Special") && specialButtonAllows()) SpecialAttack();
  Manager* roster = Manager::Instance();
  if (in->button("FireBullets")) {
    // Drawn anew on each held frame. This parameter is separate from SpecialBase, which
    // SpecialAttack sets to pick a special.
    if (a) a->setInteger("Special", engine().random().range(0, 10));
    switch (Attack) {
      case AttackType::Sword:
        if (a) a->setBool("Sword", true);
        if (roster) roster->attack = true;
        break;
      case AttackType::Shoot:
        groundShooting = true;
        if (a) a->setBool("Shoot", true);
        // The amount counts per frame, not per bullet, and fireRate has no part in it. The default
        // 30 at 60 frames a second adds up to 1800 a second on the target.
        GiveDamage(DamageShooting);
        if (AudioSource* s = Source.get())
          if (ShootSound && !s->isPlaying()) s->playOneShot(ShootSound);
        // Started once per burst of fire: starting again would restart the stream.
        if (ParticleEffect* b = bullets.get())
          if (!b->isEmitting()) b->play();
        if (ParticleEffect* m = muzzle.get())
          if (!m->isEmitting()) m->play();
        break;
      case AttackType::Melee:
        if (a) a->setBool("Melee", true);
        if (roster) roster->attack = true;
        break;
    }
  } else {
    switch (Attack) {
      case AttackType::Sword:
        if (a) a->setBool("Sword", false);
        break;
      case AttackType::Shoot:
        // The released branch runs on each frame the button is up, so this flag limits the
        // stopping work to the first frame after a burst.
        if (!groundShooting) break;
        groundShooting = false;
        if (a) a->setBool("Shoot", false);
        if (ParticleEffect* b = bullets.get()) b->stop();
        if (ParticleEffect* m = muzzle.get()) m->stop();
        if (GameObject* aim = bulletSpawnPoint.get())
          if (GameObject* c = aim->child(0)) c->setLocalPosition(Vec3(0.0f));
        break;
      case AttackType::Melee:
        if (a) a->setBool("Melee", false);
        break;
    }
  }
  // While aiming the rig hangs on its anchor: a shake's offset eases back out.
  if (shootingMode)
    if (GameObject* rig = mainCam.get()) {
      // Removes a share of the remaining offset each frame. At speed 5 and a frame of 0.02 s the
      // share is 0.1, so an offset of 0.08 m becomes 0.072 m. The clamp keeps a long frame from
      // overshooting: from 0.2 s on, the rig lands exactly on the anchor.
      const float t = std::clamp(engine().time().deltaTime() * camShakeBackSpeed, 0.0f, 1.0f);
      const Vec3 p = rig->localPosition();
      rig->setLocalPosition(p + (Vec3(0.0f) - p) * t);
    }
}

// ---- Special attacks ----

HitBoxDamage* PlayerController::specialHitBox(int Num) const {
  if (Num < 1 || Num > static_cast<int>(SpecialAnimationOverrideController.size())) return nullptr;
  if (HitBoxDamageCache.empty()) return nullptr;
  const int i = GiveIndex(SpecialAnimationOverrideController[static_cast<size_t>(Num - 1)].Type);
  return HitBoxDamageCache[static_cast<size_t>(i)].get();
}

// The upper bound is one past the highest number wanted: with maxSpecialState 3 the call is
// range(1, 4), for special 1, 2 or 3.
void PlayerController::SpecialAttack() { SpecialAttack(engine().random().range(1, maxSpecialState + 1)); }

// Blocks only when a Button exists and is not interactable. A missing roster, button object or
// Button component lets the special through, so a scene without that HUD still works.
bool PlayerController::specialButtonAllows() const {
  const Manager* roster = Manager::Instance();
  if (!roster) return true;
  const GameObject* o = (roster->IsGiant ? roster->Giant.SpecialButton : roster->SpecialButton).get();
  const Button* b = o ? o->getComponent<Button>() : nullptr;
  return !b || b->interactable;
}

void PlayerController::SpecialAttack(int Num) {
  const int entries = static_cast<int>(SpecialAnimationOverrideController.size());
  // The number is checked before any state changes, so a rejected special leaves the one in
  // progress, its listener and the animator untouched.
  if (Num < 1 || Num > entries) {
    Log::error(where(), ": special attack ", Num, " has no entry in field \"SpecialAnimationOverrideController\" (",
               entries, " entries); no special attack");
    return;
  }
  // Remembered because ActivateEffect and RemoveAllListenerForSpecial run later and take no
  // number.
  chacheIndexforSpecial = Num;
  if (HitBoxDamage* box = specialHitBox(Num)) {
    // The damage is copied when the hit box is armed, so editing the entry afterwards does not
    // change this special. Each call adds another listener; RemoveAllListenerForSpecial has to run
    // before the next special overwrites the stored number, or it would look up a different
    // entry's box.
    const float damage = SpecialAnimationOverrideController[static_cast<size_t>(Num - 1)].Damage;
    Ref<PlayerController> self(this);
    box->TriggerEnter.addListener([self, damage] {
      if (PlayerController* c = self.get()) c->SpecialDamage(damage);
    });
  }
  if (Animator* a = anime.get()) a->setInteger("SpecialBase", Num);
  if (GameObject* cam = mainCam.get())
    if (ShakeObject* shake = cam->getComponent<ShakeObject>()) shake->ShakeCamera(0.08f, 0.2f);
  SpecialUsed.invoke();
}

// Finds the box through the stored number, which is 0 before the first special and then yields no
// box. It clears the box's other run-time listeners along with ours.
void PlayerController::RemoveAllListenerForSpecial() {
  if (HitBoxDamage* box = specialHitBox(chacheIndexforSpecial)) box->TriggerEnter.removeRuntimeListeners();
}

// ---- Damage ----

void PlayerController::sendDamage(float Damage) {
  // With no target the damage is dropped, although GiveDamage and SpecialDamage have already
  // logged it.
  if (GameObject* t = Target.get()) t->sendMessage(kRecieveDamage, Damage);
}

void PlayerController::GiveDamage(float Damage) {
  Log::info("Damage", Damage);
  sendDamage(Damage);
}

void PlayerController::SpecialDamage(float Damage) {
  Log::info("Special Damage", Damage);
  sendDamage(Damage);
}

// The first match wins. A result of 0 means either the first box or no match, so a caller must
// check for an empty list itself before indexing.
int PlayerController::GiveIndex(ColliderType Type) const {
  for (size_t i = 0; i < HitBoxDamageCache.size(); ++i)
    if (const HitBoxDamage* h = HitBoxDamageCache[i].get(); h && h->Type == Type) return static_cast<int>(i);
  return 0;
}

// Compares the state's name with each entry's slot name, so a state called Sword1 finds the first
// entry whose ClipName is Sword1. As above, 0 also stands for no match.
int PlayerController::GiveIndex(const AnimStateInfo& Info) const {
  for (size_t i = 0; i < BaseAttackAnimationOverrideController.size(); ++i)
    if (Info.isName(enumName(BaseAttackAnimationOverrideController[i].ClipName))) return static_cast<int>(i);
  return 0;
}

// ---- Called by the clips ----

void PlayerController::ActivateEffect() {
  // Before any special the stored number is 0, giving index -1, and nothing is spawned.
  const int i = chacheIndexforSpecial - 1;
  if (i < 0 || i >= static_cast<int>(SpecialAnimationOverrideController.size())) return;
  const TemplateRef& effect = SpecialAnimationOverrideController[static_cast<size_t>(i)].Effect;
  if (!effect) return;
  // The offset is added along the world axes and does not turn with the hero; only the effect's
  // rotation follows the hero.
  engine().world().instantiate(*effect, gameObject().position() + offset, gameObject().rotation());
}

void PlayerController::ActivateCharacterEffect() { setOn(CharacterEffect, true); }

void PlayerController::ActivateCharacterEffect2() { setOn(CharacterEffect2, true); }

void PlayerController::LeftFoot() {
  if (AudioSource* s = myAudio.get(); s && leftFootStep) s->playOneShot(leftFootStep);
}

void PlayerController::RightFoot() {
  if (AudioSource* s = myAudio.get(); s && rightFootStep) s->playOneShot(rightFootStep);
}

// The time scale belongs to the whole engine, not to this hero, so each call needs a later
// HideTrail to bring normal speed back. HideTrail sets 1 outright and does not restore an earlier
// value.
void PlayerController::ShowTrail(float timeScale) {
  if (WeaponTrail* t = Trail.get()) t->setEmit(true);
  engine().time().setTimeScale(timeScale);
}

void PlayerController::HideTrail() {
  if (WeaponTrail* t = Trail.get()) t->setEmit(false);
  engine().time().setTimeScale(1.0f);
}

void PlayerController::ChangeTimeScale(float value) { engine().time().setTimeScale(value); }

// Moves the sword without changing whether it shows. The zero offsets come after the new parent is
// set, since they are relative to it: the sword then sits exactly on the holder. With the gun, or
// with no holder, it stays where it hangs.
void PlayerController::MakeSwordInHand() {
  GameObject* sword = Sword.get();
  if (!sword || Attack == AttackType::Shoot) return;
  GameObject* holder = (Attack == AttackType::Melee ? SpinePosition : HandPosition).get();
  if (!holder) return;
  sword->setParent(holder);
  sword->setLocalPosition(Vec3(0.0f));
  sword->setLocalRotation(identityQuat());
}

void PlayerController::ThrowTornado() {
  // The warning names one field: throwableTornado if that is unset, even when both are, otherwise
  // spawnPoint.
  if (!throwableTornado || !spawnPoint) {
    Log::warn(where(), ": field \"", throwableTornado ? "spawnPoint" : "throwableTornado",
              "\" is not set; no tornado is thrown");
    return;
  }
  GameObject* tornado =
      engine().world().instantiate(*throwableTornado, spawnPoint->position(), gameObject().localRotation());
  if (!tornado) return;
  if (PhysicsBody* b = tornado->getComponent<PhysicsBody>())
    b->addForce(glm::normalize(gameObject().forward()) * kTornadoImpulse, ForceMode::Impulse);
  // The removal is scheduled whether or not the tornado has a PhysicsBody to push.
  engine().world().destroy(tornado, kTornadoLifetime);
}

// ---- Props ----

void PlayerController::onCollisionEnter(const Collision& collision) {
  GameObject* prop = collision.gameObject.get();
  if (!prop || !prop->compareTag("Props")) return;
  // The mesh turns convex before the prop is sure to have a body, because physics engines
  // generally cannot move a concave triangle mesh as a dynamic body.
  if (MeshShape* mesh = prop->getComponent<MeshShape>()) mesh->setConvex(true);
  PhysicsBody& body = bodyOrAdd(*prop);
  // The push is aimed at the middle of the prop, as a force off centre would also spin it. The
  // rendered bounds are preferred, then the bounds of the collider that was hit; the object's own
  // position, which may lie at its base, is the last resort.
  Vec3 centre = prop->position();
  if (MeshRendererBase* r = prop->getComponent<MeshRendererBase>(); r && r->worldBounds().valid)
    centre = r->worldBounds().center();
  else if (Collider* c = collision.collider.get())
    centre = c->bounds().center;
  body.addForceAtPosition(gameObject().forward() * kPropImpulse, centre, ForceMode::Impulse);
  // A second knock pushes again; the first knock's removal stands.
  engine().world().destroy(prop, kPropLifetime);
}

// ---- Reflection ----

void PlayerController::AnimationOverrideBaseAttack::reflect(Reflect<AnimationOverrideBaseAttack>& r) {
  using E = AnimationOverrideBaseAttack;
  r.field("ClipName", &E::ClipName).field("Type", &E::Type).field("Clip", &E::Clip).field("Damage", &E::Damage);
}

void PlayerController::AnimationOverride::reflect(Reflect<AnimationOverride>& r) {
  using E = AnimationOverride;
  r.field("ClipName", &E::ClipName)
      .field("Type", &E::Type)
      .field("Clip", &E::Clip)
      .field("Damage", &E::Damage)
      .field("Effect", &E::Effect);
}

void PlayerController::reflect(Reflect<PlayerController>& r) {
  using P = PlayerController;
  // The string is the name a field is known by from outside, separate from the C++ member. Some
  // run-time state is listed too, such as groundShooting, Target and chacheIndexforSpecial, while
  // shootingMode is not.
  r.field("Attack", &P::Attack)
      .field("EnemyLayer", &P::EnemyLayer)
      .field("throwableTornado", &P::throwableTornado)
      .field("spawnPoint", &P::spawnPoint)
      .field("muzzle", &P::muzzle)
      .field("gunMesh", &P::gunMesh)
      .field("crossHair", &P::crossHair)
      .field("bullets", &P::bullets)
      .field("bulletSpawnPoint", &P::bulletSpawnPoint)
      .field("layerMask", &P::layerMask)
      .field("fireRate", &P::fireRate)
      .field("DamageShooting", &P::DamageShooting)
      .field("fireButton", &P::fireButton)
      .field("touchPannal", &P::touchPannal)
      .field("fireModeBtn", &P::fireModeBtn)
      .field("missileButton", &P::missileButton)
      .field("TransformBtn", &P::TransformBtn)
      .field("jumpBtn", &P::jumpBtn)
      .field("overRideSprite", &P::overRideSprite)
      .field("playerUperBody", &P::playerUperBody)
      .field("playerUperRightArm", &P::playerUperRightArm)
      .field("playerUperLeftArm", &P::playerUperLeftArm)
      .field("uperBodyRotation", &P::uperBodyRotation)
      .field("uperRightArmRotation", &P::uperRightArmRotation)
      .field("uperLeftArmRotation", &P::uperLeftArmRotation)
      .field("dumyUperRotation", &P::dumyUperRotation)
      .field("disableControlles", &P::disableControlles)
      .field("overrideController", &P::overrideController)
      .field("BaseAttackAnimationOverrideController", &P::BaseAttackAnimationOverrideController)
      .field("Source", &P::Source)
      .field("Clip", &P::Clip)
      .field("ShootSound", &P::ShootSound)
      .field("maxSpecialState", &P::maxSpecialState)
      .field("SpecialAnimationOverrideController", &P::SpecialAnimationOverrideController)
      .field("SpecialUsed", &P::SpecialUsed)
      .field("CharacterEffect", &P::CharacterEffect)
      .field("CharacterEffect2", &P::CharacterEffect2)
      .field("offset", &P::offset)
      .field("Trail", &P::Trail)
      .field("Sword", &P::Sword)
      .field("mainCam", &P::mainCam)
      .field("camTargetObject", &P::camTargetObject)
      .field("camShakeBackSpeed", &P::camShakeBackSpeed)
      .field("leftFootStep", &P::leftFootStep)
      .field("rightFootStep", &P::rightFootStep)
      .field("groundShooting", &P::groundShooting)
      .field("Target", &P::Target)
      .field("chacheIndexforSpecial", &P::chacheIndexforSpecial)
      .field("SpinePosition", &P::SpinePosition)
      .field("HandPosition", &P::HandPosition);
  // The cast picks one overload, since the bare name is ambiguous. The same operation name is
  // registered again below for a drop-down's object, so the argument type tells the two apart.
  r.op("UpdateEnum", static_cast<void (P::*)(int)>(&P::UpdateEnum));
  r.op("UpdateEnum", &P::updateEnumFromList);
  r.op("WeaponSwitch", &P::WeaponSwitch);
  r.op("SpecialAttack", static_cast<void (P::*)()>(&P::SpecialAttack));
  r.op("SpecialAttack", static_cast<void (P::*)(int)>(&P::SpecialAttack));
  r.op("RemoveAllListenerForSpecial", &P::RemoveAllListenerForSpecial);
  r.op("GiveDamage", &P::GiveDamage);
  r.op("SpecialDamage", &P::SpecialDamage);
  r.op("UpdateUIAccordingToType", &P::UpdateUIAccordingToType);
  // onEnable compares scene listeners with this exact string; renaming it here alone would make a
  // wired button toggle the aim mode twice per click.
  r.op("GroundShootingMode", &P::GroundShootingMode);
  r.op("ActivateEffect", &P::ActivateEffect);
  r.op("ActivateCharacterEffect", &P::ActivateCharacterEffect);
  r.op("ActivateCharacterEffect2", &P::ActivateCharacterEffect2);
  r.op("LeftFoot", &P::LeftFoot);
  r.op("RightFoot", &P::RightFoot);
  r.op("Hit", &P::Hit);
  r.op("ShowTrail", &P::ShowTrail);
  r.op("HideTrail", &P::HideTrail);
  r.op("ChangeTimeScale", &P::ChangeTimeScale);
  r.op("MakeSwordInHand", &P::MakeSwordInHand);
  r.op("ThrowTornado", &P::ThrowTornado);
}

// Accepts the object carrying the list, because a scene passes objects and not components. A
// missing object or one without a Dropdown is logged, and neither the type nor the buttons change.
void PlayerController::updateEnumFromList(ObjectRef drop) {
  const Dropdown* list = drop ? drop->getComponent<Dropdown>() : nullptr;
  if (!list) {
    Log::error(where(), ": UpdateEnum was given ", drop ? "\"" + drop->path() + "\", which has no Dropdown" : "no object",
               "; the attack type stays");
    return;
  }
  UpdateEnum(*list);
}

// ---- The fist/sword switch ----

void SwapppingBetweenAttacks::SwapPower() {
  PlayerController* player = Player.get();
  if (!player) return;
  Animator* anim = Anim.get();
  // The type is read once per press through an if/else chain, so the new type set by UpdateEnum
  // cannot trigger the opposite swap in the same press.
  if (player->Attack == AttackType::Sword) {
    if (anim) anim->play("SwordBack");
    player->UpdateEnum(static_cast<int>(AttackType::Melee));
    // The switch button shows what the next press brings, the attack button what is in use now:
    // after changing to fists, the first shows the sword and the second the punch.
    if (Image* i = ImageComp.get()) i->overrideSprite = Sword;
    if (Image* i = ImageCompAttack.get()) i->overrideSprite = PunchAttack;
  } else if (player->Attack == AttackType::Melee) {
    if (anim) anim->play("SwordOut");
    player->UpdateEnum(static_cast<int>(AttackType::Sword));
    if (Image* i = ImageComp.get()) i->overrideSprite = Punch;
    if (Image* i = ImageCompAttack.get()) i->overrideSprite = SwordAttack;
  }
}

void SwapppingBetweenAttacks::reflect(Reflect<SwapppingBetweenAttacks>& r) {
  using S = SwapppingBetweenAttacks;
  r.field("ImageComp", &S::ImageComp)
      .field("Punch", &S::Punch)
      .field("Sword", &S::Sword)
      .field("ImageCompAttack", &S::ImageCompAttack)
      .field("PunchAttack", &S::PunchAttack)
      .field("SwordAttack", &S::SwordAttack)
      .field("Player", &S::Player)
      .field("Anim", &S::Anim);
  r.op("SwapPower", &S::SwapPower);
}

// ---- Camera shake ----

void ShakeObject::ShakeCamera(float shakePower, float shakeDuration) {
  // A new shake replaces the one still running; strengths and times do not add up.
  shakeAmount = shakePower;
  shakeTimer = shakeDuration;
}

void ShakeObject::onFrame() {
  // The timer counts as running at exactly 0. In the initial state this gives one frame with an
  // amount of 0, which moves nothing and takes the timer below zero.
  if (shakeTimer < 0.0f) return;
  const Vec2 jolt = engine().random().insideUnitCircle() * shakeAmount;
  GameObject& o = gameObject();
  // The offset is added to the current position and not taken back here. While aiming,
  // PlayerController::onFrame eases it out.
  o.setPosition(o.position() + Vec3(jolt.x, jolt.y, 0.0f));
  shakeTimer -= engine().time().deltaTime();
}

void ShakeObject::reflect(Reflect<ShakeObject>& r) {
  r.field("shakeTimer", &ShakeObject::shakeTimer).field("shakeAmount", &ShakeObject::shakeAmount);
}

}  // namespace ts
