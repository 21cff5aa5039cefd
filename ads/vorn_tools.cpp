// The overlay: toasts, notice panels and the timed-event pool.

#include "ads/vorn_tools.h"

#include <algorithm>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/resources.h"
#include "platform/core/single.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace ts {

namespace {
Single<VornTools> gTools{"VornTools"};
}  // namespace

VornTools* VornTools::Instance() { return gTools.get(); }

void VornTools::onCreate() {
  // The overlay that came first survives scene changes and stays.
  if (!gTools.claimOrDestroy(this)) return;
  // Only the overlay that holds the claim gets this far, so a duplicate changes neither its name
  // nor its scaler.
  World& world = engine().world();
  gameObject().setName("VornTools");
  if (auto* scaler = gameObject().getComponent<CanvasScaler>()) {
    Vec2 screen = uiScreenSize(engine());
    // Taking the larger side gives both orientations the same blend: 2400x1080 and 1080x2400 each
    // yield 1 - 1920/2400 = 0.2.
    scaler->matchWidthOrHeight = scalerBlend(std::max(screen.x, screen.y));
  }
  world.markSurviveSceneChange(&gameObject());
}

void VornTools::onDestroy() { gTools.release(this); }

void VornTools::ShowToast(const std::string& msg, int fontSize) {
  auto tpl = engine().resources().loadTemplate(Toast);
  if (!tpl) return;
  // Older toasts still on screen move up to make room.
  for (GameObject* c : gameObject().children())
    if (!c->isDestroyed() && c->getComponent<VornToast>())
      if (auto* rt = c->getComponent<RectTransform>()) rt->anchoredPosition.y += toastSpacing;
  GameObject* toast = engine().world().instantiate(*tpl);
  if (!toast) return;
  toast->setParent(&gameObject(), true);
  if (Text* text = toast->getComponentInChildren<Text>(true)) {
    text->setText(msg);
    text->localize = false;  // toasts show their message as the caller wrote it
    text->fontSize = fontSize;
    // One line per fontSize units: the label's spacing is a multiple of its font's line.
    text->lineSpacing = 1.0f;
    // The plate grows with the message, within the screen.
    if (auto* rt = toast->getComponent<RectTransform>()) {
      const float width = std::clamp(text->preferredSize().x + 120.0f, 300.0f, 1800.0f);
      rt->setSize(Vec2(width, std::max(rt->size().y, float(fontSize) * 1.6f)));
    }
  }
}

// Builds the panel on first use and keeps it in `slot`; later calls switch the same object on
// again. A failed load leaves `slot` empty, so the next call tries afresh.
GameObject* VornTools::openPanel(const std::string& tplPath, ObjectRef& slot) {
  GameObject* panel = slot.get();
  if (!panel) {
    auto tpl = engine().resources().loadTemplate(tplPath);
    if (!tpl) return nullptr;
    panel = engine().world().instantiate(*tpl);
    if (!panel) return nullptr;
    // It comes on under the overlay below, where a notice panel already up keeps it closed
    // (notice panels are modal).
    panel->setActive(false);
    panel->setParent(&gameObject(), true);
    if (auto* rt = panel->getComponent<RectTransform>()) {
      rt->setOffsetMin(Vec2(0.0f));
      rt->setOffsetMax(Vec2(0.0f));
    }
    slot = panel;
  }
  // Runs for new and reused panels alike, so each opening starts at scale 1.
  panel->setLocalScale(Vec3(1.0f));
  panel->setActive(true);
  return panel;
}

void VornTools::ShowPrivacyPolicy() { openPanel(privacyPolicy, privacyPolicyObj); }
void VornTools::ShowAgeAppropriateTips() { openPanel(AgeAppropriateTips, AgeAppropriateTipsObj); }

// Parameters are taken by value because the routine resumes after Execute has returned, when
// references to its arguments could dangle.
Routine VornTools::addLater(std::function<void()> action, float intervalTime, std::string key, bool isOnce,
                            float delay) {
  co_await WaitSeconds{delay};
  // Checked after the wait, not before: of two requests with one key, the one whose delay ends
  // first gets the name and the other is dropped.
  if (eventPool.count(key)) co_return;
  // The clock starts at zero, so the first run comes a full interval after the delay: a delay of 1
  // and an interval of 2 give about 3 seconds.
  eventPool[key] = VornEventPool{0.0f, intervalTime, isOnce, std::move(action)};
}

void VornTools::Execute(std::function<void()> action, float intervalTime, const std::string& key, bool isOnce,
                        float dealyTime) {
  startRoutine(addLater(std::move(action), intervalTime, key, isOnce, dealyTime));
}

// Affects only records already in the pool; a request still in its delay adds its record
// afterwards. An unknown key is ignored.
void VornTools::RemoveKey(const std::string& key) { eventPool.erase(key); }

void VornTools::onFrame() {
  const float dt = engine().time().unscaledDeltaTime();
  // Actions may add or erase records, which could invalidate a running iterator, so the names are
  // copied first and each is looked up again. Records added during the loop wait for the next
  // frame.
  std::vector<std::string> names;
  names.reserve(eventPool.size());
  for (const auto& [name, e] : eventPool) names.push_back(name);
  for (const std::string& name : names) {
    auto it = eventPool.find(name);
    if (it == eventPool.end()) continue;  // removed by an earlier action of this step
    it->second.time += dt;
    if (it->second.time < it->second.intervalTime) continue;
    // The overshoot is dropped and an action runs at most once a frame: with an interval of 1 and
    // frames of 0.3 it runs at 1.2, then at 2.4.
    it->second.time = 0;
    const bool once = it->second.isOnce;
    auto action = it->second.action;  // the action may remove or replace its own record
    if (action) action();
    // Erased by name because the action may have invalidated `it`.
    if (once) eventPool.erase(name);
  }
}

void VornTools::reflect(Reflect<VornTools>& r) {
  r.field("privacyPolicy", &VornTools::privacyPolicy)
      .field("privacyPolicyObj", &VornTools::privacyPolicyObj)
      .field("AgeAppropriateTips", &VornTools::AgeAppropriateTips)
      .field("AgeAppropriateTipsObj", &VornTools::AgeAppropriateTipsObj)
      .field("Toast", &VornTools::Toast)
      .field("toastSpacing", &VornTools::toastSpacing);
  r.op("ShowPrivacyPolicy", &VornTools::ShowPrivacyPolicy)
      .op("ShowAgeAppropriateTips", &VornTools::ShowAgeAppropriateTips);
}

// With the default times, age 0.125 gives 0.5, anything from 0.25 to 2.25 gives 1, and 2.4 gives 1
// - 0.15/0.3 = 0.5. The checks for positive fade times keep a zero fade from dividing by zero.
float VornToast::opacity() const {
  if (fadeIn > 0 && age < fadeIn) return age / fadeIn;
  if (age < fadeIn + stay) return 1.0f;
  if (fadeOut <= 0) return 0.0f;
  return std::clamp(1.0f - (age - fadeIn - stay) / fadeOut, 0.0f, 1.0f);
}

void VornToast::DestroySelf() { engine().world().destroy(&gameObject()); }

void VornToast::onFrame() {
  age += engine().time().unscaledDeltaTime();
  if (auto* group = gameObject().getComponent<ControlGroup>()) group->alpha = opacity();
  if (age >= fadeIn + stay + fadeOut) DestroySelf();
}

void VornToast::reflect(Reflect<VornToast>& r) {
  r.field("fadeIn", &VornToast::fadeIn).field("stay", &VornToast::stay).field("fadeOut", &VornToast::fadeOut);
  r.op("DestroySelf", &VornToast::DestroySelf);
}

}  // namespace ts
