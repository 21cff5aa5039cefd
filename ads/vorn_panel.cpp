// Compliance panels and SDK buttons.

#include "ads/vorn_panel.h"

#include "ads/vorn_global.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/components.h"
#include "platform/ui/ui.h"

namespace ts {

// Fits the compliance notices to the build's channel and turns button presses into ad layer calls.
// A notice picks its channel's entry from its list when it is created, takes over pictures, text
// and colour, scales itself against the "VornTools" overlay, and then sets its margins. Buttons
// either ask that overlay to open a notice or go through VornGlobal for ads and the more-games
// page. The margin step relies on the configuration chosen just before it, so that order must
// hold.
void VornPanelConfig::reflect(Reflect<VornPanelConfig>& r) {
  r.field("content", &VornPanelConfig::content)
      .field("close", &VornPanelConfig::close)
      .field("panel", &VornPanelConfig::panel)
      .field("top", &VornPanelConfig::top)
      .field("bottom", &VornPanelConfig::bottom)
      .field("right", &VornPanelConfig::right)
      .field("left", &VornPanelConfig::left)
      .field("color", &VornPanelConfig::color);
}

// These numbers are positions in each panel's configs list, so the list must keep this channel
// order.
int vornPanelConfigIndex(Channel channel) {
  switch (channel) {
    case Channel::HUAWEI: return 0;
    case Channel::XIAOMI: return 1;
    case Channel::VIVO: return 2;
    case Channel::OPPO: return 3;
    case Channel::P_4399: return 4;
    default: return -1;
  }
}

// A 1920 x 1080 overlay gives a target height of 918, so a panel 600 high is scaled by 1.53. A
// panel already at the target, or one without a size, gets 1, and a square overlay is fitted by
// width.
float vornPanelFitScale(Vec2 overlay, Vec2 panel) {
  if (overlay.x > overlay.y) {
    const float target = overlay.y * 0.85f;
    return panel.y > 0 && panel.y < target ? target / panel.y : 1.0f;
  }
  const float target = overlay.x * 0.8f;
  return panel.x > 0 && panel.x < target ? target / panel.x : 1.0f;
}

void VornPanel::Adapt() {
  const int index = vornPanelConfigIndex(VornGlobal::GetChannel());
  // A list that is too short counts as no configuration: with three entries, OPPO (index 3) keeps
  // the template's look.
  hasConfig = index >= 0 && index < static_cast<int>(configs.size());
  if (hasConfig) config = configs[static_cast<size_t>(index)];
  engine().world().markSurviveSceneChange(&gameObject());
  // A channel without a configuration keeps the look the template was made with.
  if (!hasConfig) return;
  if (Image* p = panel.get()) {
    p->sprite = config.panel;
    p->setNativeSize();
    GameObject* overlay = engine().world().find("VornTools");
    RectTransform* prt = p->gameObject().getComponent<RectTransform>();
    if (overlay && prt) {
      // The overlay is a screen canvas: its size is the canvas's, in canvas units.
      Vec2 size(0.0f);
      // If neither component is found the size stays zero, which makes the fit scale 1.
      if (auto* canvas = overlay->getComponent<Canvas>()) size = canvas->size();
      else if (auto* ort = overlay->getComponent<RectTransform>()) size = ort->canvasRect().size();
      // Its own size is the artwork's (it is not under the overlay yet, so no layout).
      const Vec2 own = config.panel ? config.panel->size() : prt->sizeDelta;
      const float s = vornPanelFitScale(size, own);
      Vec3 sc = p->gameObject().localScale();
      p->gameObject().setLocalScale(Vec3(s, s, sc.z));
    }
  }
  if (Text* t = content.get()) {
    t->color = config.color == VornWordColor::WHITE ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
    t->setText(config.content);
    t->localize = false;  // the notice is shown word for word as configured
  }
  if (Image* c = close.get()) {
    c->sprite = config.close;
    c->setNativeSize();
  }
}

void VornPanel::applyMargins(GameObject* target) {
  if (!hasConfig || !target) return;
  if (auto* rt = target->getComponent<RectTransform>()) {
    // Offsets grow to the right and upwards, so right and top are negated to move that corner
    // inward: right 20 and top 30 give (-20, -30).
    rt->setOffsetMax(Vec2(float(-config.right), float(-config.top)));
    rt->setOffsetMin(Vec2(float(config.left), float(config.bottom)));
  }
}

void VornPanel::ClosePanel() { gameObject().setActive(false); }

void VornPanel::reflect(Reflect<VornPanel>& r) {
  r.field("configs", &VornPanel::configs)
      .field("content", &VornPanel::content)
      .field("panel", &VornPanel::panel)
      .field("close", &VornPanel::close);
  r.op("ClosePanel", &VornPanel::ClosePanel).op("Adapt", &VornPanel::Adapt);
}

void VornPrivacyPolicy::onCreate() {
  // Adapt must come first, because applyMargins reads the hasConfig and config it sets.
  Adapt();
  applyMargins(maskView ? &maskView->gameObject() : nullptr);
}

void VornPrivacyPolicy::reflect(Reflect<VornPrivacyPolicy>& r) {
  r.base<VornPanel>();
  r.field("maskView", &VornPrivacyPolicy::maskView);
}

void VornAgeAppropriate::onCreate() {
  Adapt();
  applyMargins(content ? &content->gameObject() : nullptr);
}

// ---- Buttons ----

bool VornBtn::ownChannel() const { return channel == Channel::NONE || channel == VornGlobal::GetChannel(); }

void VornBtn::request(const std::string& k) {
  // The key is copied so that the callback does not depend on the button still existing when the
  // ad ends. The chained request carries no callback of its own, so the chain stops after the
  // second ad.
  const std::string chained = callBack;
  VornAction next;
  if (!chained.empty()) next = [chained] { VornGlobal::StartAds().CallAds(chained); };
  VornGlobal::StartAds().CallAds(k, next);
}

void VornBtn::Action() {
  switch (btnType) {
    case BtnType::AGE:
      // The message text has to match the operation name VornTools registers; without an overlay
      // the press does nothing.
      if (GameObject* t = engine().world().find("VornTools")) t->sendMessage("ShowAgeAppropriateTips");
      break;
    case BtnType::PRIVACY:
      if (GameObject* t = engine().world().find("VornTools")) t->sendMessage("ShowPrivacyPolicy");
      break;
    case BtnType::AD_CLICK_EVENT: request(key); break;
    // This kind makes its request in onEnable, so a press has nothing to do.
    case BtnType::ACCOMPANYING: break;
    case BtnType::MORE_GAME: VornGlobal::MoreGame(); break;
  }
}

void VornBtn::onStart() {
  // Returning here leaves a button of another channel without a click listener, even when isActive
  // keeps it visible.
  if (!ownChannel()) {
    gameObject().setActive(isActive);
    return;
  }
  // wired_ prevents a second listener, which would run Action twice per press.
  if (useType != UseType::SCREENBTN || wired_) return;
  Button* b = gameObject().getComponent<Button>();
  if (!b) b = gameObject().addComponent<Button>();
  // The listener holds a handle and checks it at each press instead of keeping a raw pointer to
  // this component.
  Ref<VornBtn> self(this);
  b->onClick.addListener([self] {
    if (VornBtn* me = self.get()) me->Action();
  });
  wired_ = true;
}

void VornBtn::onEnable() {
  // The request is repeated every time the object is enabled, not just the first time.
  if (ownChannel() && btnType == BtnType::ACCOMPANYING) request(key);
}

void VornBtn::onFrame() {
  if (useType != UseType::COLLISION) return;
  Input* in = engine().system<Input>();
  if (!in || !in->pointerPressed()) return;
  Camera* cam = Camera::main(engine());
  PhysicsWorld* pw = engine().system<PhysicsWorld>();
  if (!cam || !pw) return;
  Ray ray = cam->screenPointToRay(in->pointerPosition());
  auto hit = pw->raycast(ray.origin, ray.direction);
  // The hit must be on this very object; a hit on a child or on something else is ignored.
  if (hit && hit->object() == &gameObject()) Action();
}

void VornBtn::reflect(Reflect<VornBtn>& r) {
  r.field("channel", &VornBtn::channel)
      .field("isActive", &VornBtn::isActive)
      .field("btnType", &VornBtn::btnType)
      .field("useType", &VornBtn::useType)
      .field("key", &VornBtn::key)
      .field("callBack", &VornBtn::callBack);
  r.op("Action", &VornBtn::Action);
}

}  // namespace ts
