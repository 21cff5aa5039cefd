/*
 * Ties the component classes to their type names and gives the orbit cameras a rule for holding
 * their target. One call to registerHeroesComponents does both, and the rule reads GameManager's
 * state whenever it is asked, so nothing is cached here.
 */
#include "heroes/heroes.h"

#include "flow/game_manager.h"
#include "platform/kit/orbit_camera.h"

namespace ts {

bool heroCameraHoldsTarget() { return GameManager::Instance().isTransforming; }

void registerHeroesComponents() {
  // The names are plain strings, so renaming a class does not change the name it is registered
  // under. PlayerHealth has no entry because it is abstract.
  registerComponent<CircularGravity>("CircularGravity");
  registerComponent<BallController>("BallController");
  registerComponent<CollisionEnterAdd>("CollisionEnterAdd");
  registerComponent<ChangeRigidBodyToInterpolate>("ChangeRigidBodyToInterpolate");
  registerComponent<Reset>("Reset");
  registerComponent<LevelFailedOutOfBoundry>("LevelFailedOutOfBoundry");
  registerComponent<Destroy>("Destroy");
  registerComponent<DestroyItself>("DestroyItself");
  registerComponent<DisableAfterTime>("DisableAfterTime");
  registerComponent<ActiveDeactive>("ActiveDeactive");
  registerComponent<CollisionEvent>("CollisionEvent");
  registerComponent<FollowCamera>("FollowCamera");
  registerComponent<SmoothMouseLook>("SmoothMouseLook");
  registerComponent<CameraControl>("CameraControl");
  registerComponent<CursorLockHide>("CursorLockHide");
  registerComponent<MouseMove>("MouseMove");
  registerComponent<ThirdPersonUserControl>("ThirdPersonUserControl");
  registerComponent<ThirdPersonCharacter>("ThirdPersonCharacter");
  registerComponent<Manager>("Manager");
  registerComponent<LevelManager>("LevelManager");
  registerComponent<Transformation>("Transformation");
  // The hook is a static member, so this one assignment serves every orbit camera.
  OrbitCamera::holdTarget = heroCameraHoldsTarget;
}

}  // namespace ts
