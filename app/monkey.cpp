#include "app/monkey.h"

#include <algorithm>
#include <optional>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace ts {

namespace {

// Buttons the monkey leaves alone: the game's own quit (the main menu's exit dialogue),
// which a player may press but which ends the run, and the main menu's developer corner,
// whose sample scenes (the ad test screen, the kit demo) have no way back to the menus.
bool leftAlone(Button& b) {
  for (const auto& l : b.onClick.configured())
    if (l.op == "Exit" || l.component == "SampleSceneLoader") return true;
  return false;
}

// Keys a player presses on the keyboard, beyond those the input map names: menu keys.
// F12 is left out: each press writes a screenshot into the player's pictures folder.
std::vector<Key> monkeyKeys(const InputMap& map) {
  std::vector<Key> keys = {Key::Escape, Key::Return, Key::Tab,       Key::Backspace, Key::UpArrow,
                           Key::DownArrow, Key::LeftArrow, Key::RightArrow, Key::F3, Key::F11};
  for (const auto& b : map.buttons) keys.insert(keys.end(), b.keys.begin(), b.keys.end());
  for (const auto& a : map.axes) {
    keys.insert(keys.end(), a.negative.begin(), a.negative.end());
    keys.insert(keys.end(), a.positive.begin(), a.positive.end());
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  keys.erase(std::remove_if(keys.begin(), keys.end(), [](Key k) { return k == Key::None || k == Key::F12; }),
             keys.end());
  return keys;
}

}  // namespace

Monkey::Monkey(uint64_t seed) : rng_(seed) {}

void Monkey::send(Engine& engine, const Json& event) {
  // Keyboard and pad navigation, and a mouse button pressed where the pointer rests, reach
  // the left-alone buttons too: no "Submit" while navigation could reach one of them (a
  // held direction may show the focus and move it onto one within the same frame, before
  // the press is handled), and no press over one.
  UiSystem* ui = engine.system<UiSystem>();
  Input* in = engine.system<Input>();
  if (ui && in && event.value("down", false)) {
    bool focusOnOne = false;
    for (const NavTarget& t : ui->navTargets()) focusOnOne = focusOnOne || (t.button && leftAlone(*t.button));
    if (focusOnOne && event.contains("button") && event["button"] == "Submit") return;
    std::optional<Vec2> press;
    if (event.contains("pointer")) press = Vec2(event["pointer"][0].get<float>(), event["pointer"][1].get<float>());
    if (event.contains("key")) {
      const std::string key = event["key"];
      if (key == "Mouse0" || key == "Mouse1" || key == "Mouse2") press = in->pointerPosition();
      if (focusOnOne)
        if (const ButtonBinding* submit = in->map().button("Submit"))
          for (Key k : submit->keys)
            if (key == keyName(k)) return;
    }
    if (press)
      if (auto* b = dynamic_cast<Button*>(ui->handlerAt(*press)); b && leftAlone(*b)) return;
  }
  for (const auto& [kind, value] : event.items()) {
    if (kind == "down" || kind == "value") continue;
    const ScriptEvents::Handler* h = ScriptEvents::handler(kind);
    if (!h) return;
    // A refused event is the monkey's own fault (a name the input map lost), not the game's.
    if (std::string err = (*h)(engine, event); !err.empty()) Log::warn("monkey: ", err);
    return;
  }
}

bool Monkey::clickButton(Engine& engine, double now) {
  UiSystem* ui = engine.system<UiSystem>();
  if (!ui) return false;
  // Whatever the pointer reaches at the middle of a graphic on screen: menu buttons, the
  // HUD's on-screen buttons and sticks, toggles. Beneath a modal panel nothing is hittable.
  struct Target {
    Component* handler;
    Vec2 at;
  };
  std::vector<Target> targets;
  for (const UiDrawItem& item : ui->drawList()) {
    if (!item.hittable || !item.graphic) continue;
    Vec4 r = item.screenRect;
    if (item.clip.z >= 0.0f) {  // inside the masks above it
      const float x0 = std::max(r.x, item.clip.x), y0 = std::max(r.y, item.clip.y);
      const float x1 = std::min(r.x + r.z, item.clip.x + item.clip.z), y1 = std::min(r.y + r.w, item.clip.y + item.clip.w);
      if (x1 <= x0 || y1 <= y0) continue;
      r = Vec4(x0, y0, x1 - x0, y1 - y0);
    }
    const Vec2 at(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    Component* h = ui->handlerAt(at);
    if (!h || std::any_of(targets.begin(), targets.end(), [h](const Target& t) { return t.handler == h; })) continue;
    if (auto* b = dynamic_cast<Button*>(h); b && (!b->isInteractable() || leftAlone(*b))) continue;
    targets.push_back({h, at});
  }
  if (targets.empty()) return false;
  const Target& t = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(rng_)];
  const Json at = Json::array({t.at.x, t.at.y});
  Log::info("monkey: click ", t.handler->gameObject().path());
  // Pressed and released on it, as a tap: the release comes with the next frame.
  send(engine, {{"pointer", at}, {"down", true}});
  releases_.push_back({now, "pointer", at.dump()});
  pointerHeld_ = true;
  ++clicks_;
  return true;
}

void Monkey::act(Engine& engine, double now) {
  Input* in = engine.system<Input>();
  if (!in) return;
  const InputMap& map = in->map();
  std::uniform_real_distribution<double> hold(0.05, 1.2);
  const int pick = std::uniform_int_distribution<int>(0, 99)(rng_);
  if (pick < 35) {
    if (!clickButton(engine, now)) return;
  } else if (pick < 55 && !map.buttons.empty()) {
    const std::string& name = map.buttons[std::uniform_int_distribution<size_t>(0, map.buttons.size() - 1)(rng_)].name;
    send(engine, {{"button", name}, {"down", true}});
    releases_.push_back({now + hold(rng_), "button", name});
  } else if (pick < 75 && !map.axes.empty()) {
    const std::string& name = map.axes[std::uniform_int_distribution<size_t>(0, map.axes.size() - 1)(rng_)].name;
    // Mostly full deflections, sometimes a partial one or back to rest.
    const int how = std::uniform_int_distribution<int>(0, 9)(rng_);
    const float value = how < 2 ? 0.0f : how < 4 ? std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng_)
                                                 : (how % 2 ? 1.0f : -1.0f);
    send(engine, {{"axis", name}, {"value", value}});
  } else if (pick < 92) {
    const std::vector<Key> keys = monkeyKeys(map);
    if (keys.empty()) return;
    const std::string name = keyName(keys[std::uniform_int_distribution<size_t>(0, keys.size() - 1)(rng_)]);
    send(engine, {{"key", name}, {"down", true}});
    releases_.push_back({now + hold(rng_), "key", name});
  } else if (UiSystem* ui = engine.system<UiSystem>(); ui && !pointerHeld_) {
    // A drag across the screen: the look on a touch screen, or a swipe over the menus.
    const Vec2 size = ui->screenSize();
    std::uniform_real_distribution<float> x(0.0f, std::max(1.0f, size.x)), y(0.0f, std::max(1.0f, size.y));
    send(engine, {{"pointer", Json::array({x(rng_), y(rng_)})}, {"down", true}});
    releases_.push_back({now + hold(rng_), "pointer", Json::array({x(rng_), y(rng_)}).dump()});
    pointerHeld_ = true;
  }
}

void Monkey::onFrameBegin(Engine& engine) {
  const double now = engine.time().unscaledTime();
  // The developer corner's samples are reachable by keyboard navigation too, and have no
  // way back: after a while there, the monkey goes back to the menus as a player would by
  // starting the game again.
  const std::string& scene = engine.scenes().activeSceneName();
  if (scene != "Menus" && scene != "GamePlay") {
    if (strandedSince_ < 0.0) strandedSince_ = now;
    if (now - strandedSince_ > kStrandedSeconds) {
      Log::info("monkey: back to the menus from \"", scene, "\", which has no way back");
      engine.scenes().loadScene("Menus");
      strandedSince_ = -1.0;
      return;
    }
  } else {
    strandedSince_ = -1.0;
  }
  // Releases first, each at its time (a tap's release the frame after its press).
  for (size_t i = 0; i < releases_.size();) {
    if (releases_[i].at > now) {
      ++i;
      continue;
    }
    const Release r = releases_[i];
    releases_.erase(releases_.begin() + static_cast<std::ptrdiff_t>(i));
    if (r.kind == "pointer") {
      send(engine, {{"pointer", Json::parse(r.name)}, {"down", false}});
      pointerHeld_ = false;
    } else {
      send(engine, {{r.kind, r.name}, {"down", false}});
    }
    return;  // one event a frame, as a player's hands give
  }
  if (now < nextAction_) return;
  // A few actions a second of run time.
  nextAction_ = now + std::uniform_real_distribution<double>(0.05, 0.6)(rng_);
  if (pointerHeld_) return;
  act(engine, now);
}

}  // namespace ts
