/*
 * Walks the object tree below a root and puts a listener for Click at the head of the configured
 * click list of the Buttons it reaches. onStart does the first walk, and onFrame repeats it when
 * the world's structure version has moved; hasClick keeps the repeats from adding a second
 * listener.
 */
#include "flow/button_click_sounds.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/event_list.h"
#include "platform/core/world.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/controls.h"

namespace ts {

namespace {
constexpr const char* kSelf = "ButtonClickSounds";
constexpr const char* kOp = "Click";
}  // namespace

bool ButtonClickSounds::hasClick(const Button& b) const {
  return std::any_of(b.onClick.configured().begin(), b.onClick.configured().end(),
                     [this](const EventList::Listener& l) {
                       // All three parts must match, so a Click listener aimed at another object
                       // does not count as this one's.
                       return l.target.get() == &gameObject() && l.component == kSelf && l.op == kOp;
                     });
}

void ButtonClickSounds::wire() {
  // Unset means this object; a reference that was set but whose object is gone gives null and ends
  // the walk.
  GameObject* root = buttonsUnder.id() ? buttonsUnder.get() : &gameObject();
  if (!root) return;  // the object it named is gone
  std::vector<GameObject*> todo{root};
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    // The root skips both checks, since by default it is this object and carries the component
    // itself. Below it, continue leaves before the children are pushed, so the whole subtree is
    // passed over.
    if (o != root) {
      if (o->getComponent<ButtonClickSounds>()) continue;  // it has its own click
      if (std::any_of(leaveOut.begin(), leaveOut.end(), [o](const ObjectRef& r) { return r.get() == o; })) continue;
    }
    for (Button* b : o->getComponents<Button>()) {
      if (!hasClick(*b)) {
        // Insert first: the click starts before an action that closes the screen.
        auto& list = b->onClick.configured();
        list.insert(list.begin(), EventList::Listener{ObjectRef(&gameObject()), kSelf, kOp, {}});
      }
    }
    for (GameObject* c : o->children()) todo.push_back(c);
  }
}

void ButtonClickSounds::Click() {
  AudioSource* s = gameObject().getComponent<AudioSource>();
  if (!s || !s->clip) {
    // Warns once per component, however often the buttons are pressed.
    if (!warned_)
      Log::warn("ButtonClickSounds on \"", gameObject().path(), "\": no AudioSource with a clip on the object; "
                "the buttons click silently");
    warned_ = true;
    return;
  }
  s->play();
}

void ButtonClickSounds::onStart() {
  wire();
  wiredAt_ = engine().world().structureVersion();
}

void ButtonClickSounds::onFrame() {
  // New buttons come only with new objects, parents or components.
  const uint64_t now = engine().world().structureVersion();
  if (now == wiredAt_) return;
  wire();
  wiredAt_ = now;
}

void ButtonClickSounds::reflect(Reflect<ButtonClickSounds>& r) {
  using C = ButtonClickSounds;
  r.field("buttonsUnder", &C::buttonsUnder).field("leaveOut", &C::leaveOut);
  r.op("Click", &C::Click);
}

}  // namespace ts
