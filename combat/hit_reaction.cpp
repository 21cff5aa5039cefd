#include "combat/hit_reaction.h"

#include <algorithm>
#include <cmath>

#include "combat/base_behaviour.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/nav/nav_components.h"
#include "platform/physics/shapes.h"
#include "platform/render/components.h"
#include "platform/render/material.h"

namespace ts {

namespace {
Vec3 flat(Vec3 v) { return Vec3(v.x, 0.0f, v.z); }
}  // namespace

void HitReaction::RecieveDamage(float DamageAmount) {
  if (!(DamageAmount > 0.0f)) return;
  if (const BaseBehaviour* b = gameObject().getComponent<BaseBehaviour>(); b && b->isDead()) return;
  startFlash();
  startKnockBack();
  if (hitSound) {
    if (auto* source = gameObject().getComponent<AudioSource>()) source->playOneShot(hitSound);
    else Log::warn("HitReaction on ", gameObject().name(), ": no AudioSource for hitSound");
  }
  startHitStop();
}

// ---- Flash ----

void HitReaction::startFlash() {
  if (flashTime <= 0.0f) return;
  flashEnd_ = engine().time().unscaledTime() + flashTime;
  // A hit during a flash only makes it last: the renderers already show the flash, and
  // their own materials are the ones kept from the first hit.
  if (!flashed_.empty()) return;
  for (MeshRendererBase* r : gameObject().getComponentsInChildren<MeshRendererBase>()) {
    Flashed f;
    f.renderer = r;
    f.own = r->sharedMaterials();
    for (const auto& m : f.own) {
      auto copy = m ? m->clone() : std::make_shared<Material>();
      // The alpha stays, so a solid part stays solid (and a batch keeps drawing it).
      copy->color = Color{flashColor.r, flashColor.g, flashColor.b, m ? m->color.a : 1.0f};
      f.flash.push_back(std::move(copy));
    }
    if (f.flash.empty()) continue;
    r->setSharedMaterials(f.flash);
    flashed_.push_back(std::move(f));
  }
}

void HitReaction::endFlash() {
  for (Flashed& f : flashed_) {
    MeshRendererBase* r = f.renderer.get();
    // Materials someone else gave the renderer meanwhile are theirs to keep.
    if (r && r->sharedMaterials() == f.flash) r->setSharedMaterials(std::move(f.own));
  }
  flashed_.clear();
}

// ---- Knock-back ----

void HitReaction::startKnockBack() {
  if (knockBack <= 0.0f) return;
  GameObject& self = gameObject();
  Vec3 pos = self.position();
  Vec3 dir{0.0f};
  if (GameObject* player = engine().world().findWithTag("Player")) dir = flat(pos - player->position());
  if (glm::length(dir) < 1e-4f) dir = -flat(self.forward());
  if (glm::length(dir) < 1e-4f) return;
  dir = glm::normalize(dir);

  float distance = knockBack;
  if (auto* physics = engine().system<PhysicsWorld>()) {
    float gap = kWallGap;
    if (auto* agent = self.getComponent<NavAgent>()) gap = std::max(gap, agent->radius);
    if (auto* capsule = self.getComponent<CapsuleShape>()) gap = std::max(gap, capsule->radius());
    auto hit = physics->raycast(pos + Vec3(0.0f, kWallRayHeight, 0.0f), dir, knockBack + gap, wallMask,
                                QueryTriggers::Ignore);
    if (hit) distance = std::clamp(hit->distance - gap, 0.0f, knockBack);
  }
  // A new hit starts a new shove from where the character stands; what the last one has
  // not covered yet is dropped.
  pushing_ = distance > 0.0f;
  pushDir_ = dir;
  pushDistance_ = distance;
  pushDone_ = 0.0f;
  pushStart_ = engine().time().time();
  if (pushing_ && knockBackTime <= 0.0f) stepKnockBack();
}

void HitReaction::stepKnockBack() {
  if (!pushing_) return;
  float t = knockBackTime > 0.0f
                ? static_cast<float>((engine().time().time() - pushStart_) / knockBackTime)
                : 1.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  float done = 1.0f - (1.0f - t) * (1.0f - t);  // fast at first, easing out
  Vec3 step = pushDir_ * (pushDistance_ * (done - pushDone_));
  pushDone_ = done;
  if (t >= 1.0f) pushing_ = false;
  if (glm::length(step) <= 0.0f) return;
  GameObject& self = gameObject();
  Vec3 target = self.position() + step;
  NavAgent* agent = self.getComponent<NavAgent>();
  // The agent keeps the character on the walkable surface; off it, the object moves itself.
  if (!(agent && agent->isActiveAndEnabled() && agent->isOnNavMesh() && agent->warp(target)))
    self.setPosition(target);
}

// ---- Hit-stop ----

void HitReaction::startHitStop() {
  if (hitStopTime <= 0.0f) return;
  Time& time = engine().time();
  // During its own hit-stop the scale is ours: the one to go back to is still the first.
  if (!hitStopOn_) scaleBefore_ = time.timeScale();
  hitStopOn_ = true;
  hitStopEnd_ = time.unscaledTime() + hitStopTime;
  time.setTimeScale(hitStopScale);
  scaleSet_ = time.timeScale();
}

void HitReaction::endHitStop() {
  if (!hitStopOn_) return;
  hitStopOn_ = false;
  Time& time = engine().time();
  // Something else set the time scale meanwhile (a slowed sword blow): theirs stays.
  if (time.timeScale() == scaleSet_) time.setTimeScale(scaleBefore_);
}

// ---- Steps ----

void HitReaction::onFrame() {
  double now = engine().time().unscaledTime();
  if (!flashed_.empty() && now >= flashEnd_) endFlash();
  if (hitStopOn_ && now >= hitStopEnd_) endHitStop();
  stepKnockBack();
}

void HitReaction::onDisable() {
  // A character switched off or removed mid-reaction leaves no white body and no slowed game.
  endFlash();
  endHitStop();
  pushing_ = false;
}

void HitReaction::reflect(Reflect<HitReaction>& r) {
  using H = HitReaction;
  r.field("flashColor", &H::flashColor)
      .field("flashTime", &H::flashTime)
      .field("knockBack", &H::knockBack)
      .field("knockBackTime", &H::knockBackTime)
      .field("wallMask", &H::wallMask)
      .field("hitSound", &H::hitSound)
      .field("hitStopScale", &H::hitStopScale)
      .field("hitStopTime", &H::hitStopTime)
      .op("RecieveDamage", &H::RecieveDamage);
}

}  // namespace ts
