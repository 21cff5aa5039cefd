#include "platform/kit/weapon_trail.h"

namespace ts {

void WeaponTrail::setEmit(bool on) {
  emit = on;
  sync();
}

TrailRibbon* WeaponTrail::ribbon() const { return ribbon_.get(); }

void WeaponTrail::onCreate() {
  GameObject* node = tip ? tip.get() : &gameObject();
  TrailRibbon* r = node->getComponent<TrailRibbon>();
  if (!r) {
    r = node->addComponent<TrailRibbon>();
    r->lifetime = lifetime;
    r->width = width;
    r->startColor = startColor;
    r->endColor = endColor;
    r->texture = texture ? texture : engine().resources().load<Texture>("fx/trail");
  }
  // A new ribbon emits by default; the trail starts dark until the game turns it on.
  r->emit = false;
  ribbon_ = Ref<TrailRibbon>(r);
}

void WeaponTrail::onEnable() { sync(); }

void WeaponTrail::onDisable() {
  // A switched-off weapon leaves no streak behind when it comes back elsewhere.
  if (TrailRibbon* r = ribbon_.get()) {
    r->emit = false;
    r->clear();
  }
}

void WeaponTrail::onFrame() { sync(); }
void WeaponTrail::onLateFrame() { sync(); }

void WeaponTrail::sync() {
  if (TrailRibbon* r = ribbon_.get()) r->emit = emit && isActiveAndEnabled();
}

void WeaponTrail::reflect(Reflect<WeaponTrail>& r) {
  r.field("emit", &WeaponTrail::emit)
      .field("tip", &WeaponTrail::tip)
      .field("lifetime", &WeaponTrail::lifetime)
      .field("width", &WeaponTrail::width)
      .field("startColor", &WeaponTrail::startColor)
      .field("endColor", &WeaponTrail::endColor)
      .field("texture", &WeaponTrail::texture);
  // Not "ShowTrail"/"HideTrail": the hero's combat component answers those messages on
  // the same object with a time-scale argument.
  r.op("SetEmit", &WeaponTrail::setEmit);
}

void registerWeaponTrailComponents() { registerComponent<WeaponTrail>("WeaponTrail"); }

}  // namespace ts
