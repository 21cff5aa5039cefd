#include "flow/game_tutorial.h"

#include <algorithm>
#include <cmath>

#include "flow/flow_services.h"
#include "flow/game_manager.h"
#include "flow/kiv_game_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/physics/body.h"
#include "platform/physics/shapes.h"

namespace ts {

namespace {

void setOn(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

std::string describe(const Component& c, const char* type) {
  return std::string(type) + " on \"" + c.gameObject().path() + "\"";
}

// Bytes in the UTF-8 sequence that starts with `lead` (1 for a stray continuation byte, so
// a damaged text still moves on).
size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

// ---- GameTutorial ----

std::string GameTutorial::where() const { return describe(*this, "GameTutorial"); }

void GameTutorial::showMessage(int count, bool on) {
  if (count >= 1 && count <= static_cast<int>(Instruction.size())) setOn(Instruction[static_cast<size_t>(count - 1)], on);
}

void GameTutorial::showUi(bool on) {
  for (const ObjectRef& o : UI) setOn(o, on);
}

void GameTutorial::onStart() {
  if (Instruction.empty()) {
    Log::warn(where(), ": field \"Instruction\" is empty; no tutorial is shown and its objective is never reported");
    return;
  }
  for (size_t i = 0; i < Instruction.size(); ++i)
    if (!Instruction[i].get())
      Log::warn(where(), ": field \"Instruction\" entry ", i, " is not set; that step shows no message");
  setOn(MsgPanel, true);
  showMessage(1, true);
  nextMsg = true;
  x += 1;
  showUi(true);
}

void GameTutorial::ShowInstruction(int count) {
  const int messages = static_cast<int>(Instruction.size());
  if (count < 1 || count > messages) {
    Log::warn(where(), ": ShowInstruction(", count, "): field \"Instruction\" has ", messages,
              " message(s); nothing done");
    return;
  }
  // A trigger that comes early, late or twice: not the message on screen.
  if (!nextMsg || x != count) return;
  // Once the level is decided the end panel holds the screen and game time stops; a step
  // now would set the game running again behind it.
  if (Kiv_GameController* gc = GameManager::controller(); gc && gc->levelEnded()) return;
  if (!gameObject().activeInHierarchy()) return;
  x = count + 1;
  engine().time().setTimeScale(1.0f);
  setOn(MsgPanel, false);
  showMessage(count, false);
  nextMsg = false;
  Log::info("Tutorial step ", count, " of ", messages, " done");
  startRoutine(NextMessage(count));
}

Routine GameTutorial::NextMessage(int count) {
  co_await WaitSeconds{kNextMessageDelay};
  if (count == static_cast<int>(Instruction.size())) {
    Log::info("Tutorial finished");
    GameManager::Instance().TaskComplete();
    showUi(false);
  } else {
    setOn(MsgPanel, true);
    showMessage(count + 1, true);
    nextMsg = true;
  }
}

void GameTutorial::reflect(Reflect<GameTutorial>& r) {
  using C = GameTutorial;
  r.field("Instruction", &C::Instruction)
      .field("MsgPanel", &C::MsgPanel)
      .field("UI", &C::UI)
      .field("nextMsg", &C::nextMsg)
      .field("x", &C::x);
  r.op("ShowInstruction", &C::ShowInstruction);
}

// ---- TutorialTrigger ----

void TutorialTrigger::touched(Collider& other) {
  GameTutorial* t = tutorial.get();
  if (!t || t->messageUp() != step) return;
  const PhysicsBody* body = other.attachedBody();
  const bool player = other.gameObject().compareTag("Player") || (body && body->gameObject().compareTag("Player"));
  if (player) t->ShowInstruction(step);
}

void TutorialTrigger::onTriggerEnter(Collider& other, Collider& /*self*/) { touched(other); }
// The hero may already stand in the volume when its message comes up.
void TutorialTrigger::onTriggerStay(Collider& other, Collider& /*self*/) { touched(other); }

void TutorialTrigger::reflect(Reflect<TutorialTrigger>& r) {
  r.field("tutorial", &TutorialTrigger::tutorial).field("step", &TutorialTrigger::step);
}

// ---- TutorialInput ----

void TutorialInput::onEnable() {
  if (Button* b = clickOf.get()) {
    Ref<TutorialInput> self(this);
    clickListener_ = b->onClick.addListener([self] {
      if (TutorialInput* s = self.get()) s->take();
    });
    listenedTo_ = clickOf;
  }
}

void TutorialInput::onDisable() {
  if (Button* b = listenedTo_.get()) b->onClick.removeListener(clickListener_);
  listenedTo_ = {};
  clickListener_ = 0;
}

void TutorialInput::take() {
  GameTutorial* t = tutorial.get();
  if (!t || t->messageUp() != step) return;
  if (engine().time().timeScale() == 0.0f) return;
  t->ShowInstruction(step);
}

void TutorialInput::onFrame() {
  GameTutorial* t = tutorial.get();
  if (!t || t->messageUp() != step) return;
  Input* in = engine().system<Input>();
  if (!in) return;
  const bool pressed = !buttonName.empty() && in->buttonDown(buttonName);
  const bool moved = !axisName.empty() && std::fabs(in->axis(axisName)) >= threshold;
  if (pressed || moved) take();
}

void TutorialInput::reflect(Reflect<TutorialInput>& r) {
  using C = TutorialInput;
  r.field("tutorial", &C::tutorial)
      .field("step", &C::step)
      .field("buttonName", &C::buttonName)
      .field("axisName", &C::axisName)
      .field("threshold", &C::threshold)
      .field("clickOf", &C::clickOf);
}

// ---- AutoType ----

std::string AutoType::where() const { return describe(*this, "AutoType"); }

void AutoType::hidePanel() {
  if (Text* label = insTructionText.get())
    if (GameObject* panel = label->gameObject().parent()) panel->setActive(false);
}

void AutoType::onStart() {
  Text* label = insTructionText.get();
  if (!label) {
    Log::warn(where(), ": field \"insTructionText\" is not set; no intro is typed");
    return;
  }
  const int level = GameManager::Instance().CurrentLevel;
  const int texts = static_cast<int>(Instruction.size());
  if (level < 1 || level > texts) {
    // An empty intro panel would stay up for the whole level.
    Log::warn(where(), ": field \"Instruction\" has no text for level ", level, " (", texts,
              " entries); no intro is typed");
    label->setText("");
    hidePanel();
    return;
  }
  // Typed in the player's language: the label never holds the whole English text to translate.
  message = Localization::tr(Instruction[static_cast<size_t>(level - 1)]);
  label->setText("");
  startRoutine(TypeText());
}

Routine AutoType::TypeText() {
  co_await WaitSeconds{kStartDelay};
  // Character by character: a letter outside ASCII is one step and one click, never half of
  // one on screen.
  for (size_t i = 0; i < message.size();) {
    const size_t n = std::min(utf8Length(static_cast<unsigned char>(message[i])), message.size() - i);
    if (Text* label = insTructionText.get()) label->text.append(message, i, n);
    i += n;
    if (GameObject* s = sound.get())
      if (AudioSource* src = s->getComponent<AudioSource>()) src->play();
    // The hold below follows the last letter at once.
    if (i < message.size()) co_await WaitSeconds{std::max(letterPause, 0.0f)};
  }
  co_await WaitSeconds{kHoldAfterText};
  hidePanel();
}

void AutoType::reflect(Reflect<AutoType>& r) {
  using C = AutoType;
  r.field("letterPause", &C::letterPause)
      .field("sound", &C::sound)
      .field("Instruction", &C::Instruction)
      .field("message", &C::message)
      .field("insTructionText", &C::insTructionText);
}

// ---- CountDown ----

namespace {
// Slack on comparisons of accumulated steps, seconds: ten steps of 0.1 make a whole second.
constexpr float kStepSlack = 1e-4f;
}  // namespace

void CountDown::onCreate() { flowRefreshBanner("banner", true); }

float CountDown::stepLength() {
  if (delay > 0.0f && std::isfinite(delay)) return delay;
  if (!delayReported_)
    Log::warn(describe(*this, "CountDown"), ": field \"delay\" is ", delay, "; a step of ", kDefaultDelay,
              " s is used");
  delayReported_ = true;
  return kDefaultDelay;
}

void CountDown::StartTimer(float time) {
  if (routine_) stopRoutine(routine_);
  routine_ = {};
  MaxTime = time;
  CurrentTime = 0.0f;
  running_ = true;
  nextStepAt_ = engine().time().time() + stepLength();
  if (Image* fill = FillImage.get()) {
    fill->setEnabled(true);
    fill->setFillAmount(1.0f);
  }
  if (Button* b = SpecialButton.get()) b->setInteractable(false);
  // A recharge of no time (or not a number) is over at once.
  if (!(MaxTime > 0.0f)) {
    finish();
    return;
  }
  // A hidden button counts on when it comes back (onEnable).
  if (gameObject().activeInHierarchy()) routine_ = startRoutine(Recharge());
}

bool CountDown::stepOnce() {
  const float d = stepLength();
  CurrentTime += d;
  nextStepAt_ += d;
  if (Image* fill = FillImage.get()) fill->setFillAmount(1.0f - CurrentTime / MaxTime);
  if (CurrentTime < MaxTime - kStepSlack) return false;
  finish();
  return true;
}

void CountDown::finish() {
  running_ = false;
  CurrentTime = 0.0f;
  if (Image* fill = FillImage.get()) {
    fill->setEnabled(false);
    fill->setFillAmount(1.0f);
  }
  if (Button* b = SpecialButton.get()) b->setInteractable(true);
}

Routine CountDown::Recharge() {
  while (running_) {
    const double wait = nextStepAt_ - engine().time().time();
    if (wait > kStepSlack) {
      co_await WaitSeconds{static_cast<float>(wait)};
      continue;
    }
    if (stepOnce()) break;
  }
  routine_ = {};
}

// The button goes off with its control group (a change of form, the giant) and its
// routine with it; the recharge goes on counting game time meanwhile, so coming back starts
// the routine again, which takes the steps that fell due at once.
void CountDown::onEnable() {
  if (routine_) stopRoutine(routine_);
  routine_ = {};
  if (running_) routine_ = startRoutine(Recharge());
}

void CountDown::reflect(Reflect<CountDown>& r) {
  using C = CountDown;
  r.field("delay", &C::delay)
      .field("FillImage", &C::FillImage)
      .field("SpecialButton", &C::SpecialButton)
      .field("MaxTime", &C::MaxTime)
      .field("CurrentTime", &C::CurrentTime);
  r.op("StartTimer", &C::StartTimer);
}

}  // namespace ts
