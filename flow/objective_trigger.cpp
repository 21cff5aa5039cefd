/*
 * Enter and stay callbacks both feed touched(), which filters the collider with counts(), asks the
 * game controller for the current finish point and reports the task when this trigger lies on or
 * under that marker. reportedFor_ keeps repeated stay callbacks from reporting one objective
 * twice.
 */
#include "flow/objective_trigger.h"

#include "flow/game_manager.h"
#include "flow/kiv_game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace ts {

namespace {
bool within(const GameObject* o, const GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

bool heroBody(const GameObject& o) { return o.compareTag("Player") || o.layer() == ObjectiveTrigger::kPlayerLayer; }
}  // namespace

// The shape is tried first, then the body it is attached to; whichever matches starts the upward
// walk to `hero`, so child shapes of that root count too.
bool ObjectiveTrigger::counts(Collider& other) const {
  const GameObject* o = &other.gameObject();
  if (!heroBody(*o)) {
    const PhysicsBody* body = other.attachedBody();
    if (!body || !heroBody(body->gameObject())) return false;
    o = &body->gameObject();
  }
  const GameObject* only = hero.get();
  return !only || within(o, only);
}

void ObjectiveTrigger::touched(Collider& other) {
  if (engine().time().timeScale() == 0.0f || !counts(other)) return;
  Kiv_GameController* c = GameManager::controller();
  int number = 0;
  GameObject* marker = c ? c->currentFinishPoint(&number) : nullptr;
  if (!marker || number == reportedFor_ || !marker->activeInHierarchy() || !within(&gameObject(), marker)) return;
  // Recorded before objects are switched on and the task completes, so a callback arriving
  // meanwhile finds it done.
  reportedFor_ = number;
  ++reported_;
  for (const ObjectRef& r : show)
    if (GameObject* g = r.get()) g->setActive(true);
  GameManager::Instance().TaskComplete();
}

void ObjectiveTrigger::onTriggerEnter(Collider& other, Collider& /*self*/) { touched(other); }
// The hero may already stand on the marker when its objective comes up.
void ObjectiveTrigger::onTriggerStay(Collider& other, Collider& /*self*/) { touched(other); }

void ObjectiveTrigger::reflect(Reflect<ObjectiveTrigger>& r) {
  r.field("hero", &ObjectiveTrigger::hero).field("show", &ObjectiveTrigger::show);
}

}  // namespace ts
