/*
 * Turns the bot's wishes into virtual axis and button feeds on the engine's Input, and into clicks
 * through UiSystem. The last axis values and the held buttons are remembered, so Input is told
 * only of changes. A tap presses at once and stays listed until the next beginFrame lets it go,
 * which is why beginFrame has to come before the frame's own feeds.
 */
#include "bot/bot_hands.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/ui/ui_system.h"

namespace ts {

namespace {
// std::clamp would pass NaN through, so anything not finite becomes 0, the stick at rest; infinity
// gives 0 too, not 1.
float clampUnit(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }
}  // namespace

void BotHands::move(float horizontal, float vertical) {
  Input* in = engine_.system<Input>();
  if (!in) return;
  horizontal = clampUnit(horizontal);
  vertical = clampUnit(vertical);
  if (horizontal != h_) in->setVirtualAxis("Horizontal", horizontal);
  if (vertical != v_) in->setVirtualAxis("Vertical", vertical);
  h_ = horizontal;
  v_ = vertical;
}

void BotHands::look(float x, float y) {
  Input* in = engine_.system<Input>();
  if (!in) return;
  x = std::isfinite(x) ? x : 0.0f;
  y = std::isfinite(y) ? y : 0.0f;
  if (x != lx_) in->setVirtualAxis("Mouse X", x);
  if (y != ly_) in->setVirtualAxis("Mouse Y", y);
  lx_ = x;
  ly_ = y;
}

void BotHands::setButton(const std::string& name, bool held) {
  if (Input* in = engine_.system<Input>()) in->setVirtualButton(name, held);
}

void BotHands::hold(std::string_view button, bool held) {
  const std::string name(button);
  auto it = std::find(held_.begin(), held_.end(), name);
  // Past this line the state really changes, so a name is listed at most once and `it` is valid
  // for the erase.
  if (held == (it != held_.end())) return;
  if (held) held_.push_back(name);
  else held_.erase(it);
  setButton(name, held);
}

bool BotHands::holding(std::string_view button) const {
  return std::find(held_.begin(), held_.end(), std::string(button)) != held_.end();
}

void BotHands::tap(std::string_view button) {
  const std::string name(button);
  if (holding(name) || std::find(tapped_.begin(), tapped_.end(), name) != tapped_.end()) return;
  setButton(name, true);
  tapped_.push_back(name);
}

bool BotHands::click(const std::string& path) {
  const std::string err = UiSystem::clickPath(engine_, path);
  if (!err.empty()) {
    Log::warn("BOT: ", err);
    return false;
  }
  return true;
}

void BotHands::releaseAll() {
  move(0.0f, 0.0f);
  look(0.0f, 0.0f);
  for (const std::string& b : held_) setButton(b, false);
  held_.clear();
}

void BotHands::beginFrame() {
  // A button tapped and then held in the same frame stays down, as the hold now owns it.
  for (const std::string& b : tapped_)
    if (!holding(b)) setButton(b, false);
  tapped_.clear();
}

}  // namespace ts
