// The native bridge's message queue and the "native" input-script event.

#include "platform/interop/interop.h"

#include <algorithm>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/script_events.h"
#include "platform/core/world.h"

namespace ts {

// The variant holds an int or an optional string, so once get_if has ruled out the int, std::get
// finds the other. Quotes keep the text "null" apart from a Java null, which prints bare.
std::string describeNativeArg(const NativeArg& arg) {
  if (const auto* i = std::get_if<int32_t>(&arg)) return std::to_string(*i);
  const auto& s = std::get<std::optional<std::string>>(arg);
  return s ? "\"" + *s + "\"" : "null";
}

void Interop::call(const std::string& method, const NativeArgs& args) {
  if (activity_) activity_->call(method, args);
}

std::optional<std::string> Interop::callString(const std::string& method, const NativeArgs& args) {
  // A caller sees the same nullopt for "no activity" and for a Java null; hasActivity() tells them
  // apart.
  if (!activity_) return std::nullopt;
  return activity_->callString(method, args);
}

// Adds to what earlier calls opened and skips duplicates: {"a"} followed by {"a", "b"} leaves a,
// b.
void Interop::acceptNative(const std::string& object, std::vector<std::string> handlers) {
  auto& list = accepted_[object];
  for (std::string& h : handlers)
    if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(std::move(h));
}

// Uses find and not [], so asking about an unknown object adds no entry. The mutex guards only the
// queue, so acceptNative belongs on the thread that runs onFrameBegin.
bool Interop::accepts(const std::string& object, const std::string& handler) const {
  auto it = accepted_.find(object);
  return it != accepted_.end() && std::find(it->second.begin(), it->second.end(), handler) != it->second.end();
}

void Interop::post(NativeMessage message) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(message));
}

size_t Interop::pendingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void Interop::onFrameBegin(Engine& engine) {
  std::vector<NativeMessage> batch;
  {
    // The lock is held for the swap alone. A handler that calls post() during delivery would
    // otherwise block on a mutex its own thread holds; this way its message lands in the emptied
    // queue.
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(queue_);
  }
  for (const NativeMessage& m : batch) {
    // Native code is outside the game: it may call only what was opened to it.
    if (!accepts(m.object, m.handler)) {
      Log::warn("native message \"", m.handler, "\" for \"", m.object, "\" is not accepted; dropped");
      continue;
    }
    // Native code addresses objects by plain name; a name is never read as a path here.
    GameObject* target = nullptr;
    // Active roots are tried first, so a root wins over a deeper object of the same name. Among
    // roots with equal names the first in world order is taken.
    for (GameObject* root : engine.world().roots())
      if (!root->isDestroyed() && root->activeInHierarchy() && root->name() == m.object) {
        target = root;
        break;
      }
    // A name with a slash is not passed to find. A root whose own name contains one can still be
    // matched by the loop above.
    if (!target && m.object.find('/') == std::string::npos) target = engine.world().find(m.object);
    if (!target) {
      Log::warn("native message \"", m.handler, "\" for unknown object \"", m.object, "\" dropped");
      continue;
    }
    target->sendMessage(m.handler, Value(m.text));
  }
}

namespace {

// Queues the message through post(), so a scripted event meets the same acceptance test and timing
// as a real one. A returned "" means it was queued, not that it was delivered.
std::string onNativeEvent(Engine& engine, const Json& e) {
  Interop* interop = findInterop(engine);
  if (!interop) return "native event: no interop system is installed";
  if (!e.is_object() || !e.contains("native") || !e["native"].is_object())
    return "native event needs \"native\": {\"object\": ..., \"handler\": ..., \"payload\": ...}";
  const Json& n = e["native"];
  // Returns an error text or "". An absent optional member leaves `out` untouched, and only
  // required texts must be non-empty, so "payload" may be "".
  auto text = [&](const char* key, bool required, std::string& out) -> std::string {
    if (!n.contains(key)) return required ? std::string("native event needs \"") + key + "\": a text" : "";
    if (!n[key].is_string()) return std::string("native event: \"") + key + "\" must be a text, got " + n[key].dump();
    out = n[key].get<std::string>();
    if (required && out.empty()) return std::string("native event: \"") + key + "\" is empty";
    return "";
  };
  NativeMessage m;
  for (auto [key, required, out] : {std::tuple{"object", true, &m.object}, std::tuple{"handler", true, &m.handler},
                                    std::tuple{"payload", false, &m.text}}) {
    std::string err = text(key, required, *out);
    if (!err.empty()) return err;
  }
  interop->post(std::move(m));
  return "";
}

}  // namespace

Interop* findInterop(Engine& engine) { return engine.system<Interop>(); }

// Can be called again: existing systems are reused. A later "sim" adds the simulated SDK, while a
// later "none" leaves the activity already set in place.
Interop& installInterop(Engine& engine, const std::string& adSdk) {
  Interop* interop = findInterop(engine);
  if (!interop) interop = &engine.addSystem(std::make_unique<Interop>());
  ScriptEvents::setHandler("native", onNativeEvent);
  if (adSdk == "sim") {
    SimAdSdk* sim = findSimAdSdk(engine);
    // The SDK keeps a reference to the Interop system, so that one has to exist first.
    if (!sim) sim = &engine.addSystem(std::make_unique<SimAdSdk>(*interop));
    interop->setActivity(sim);
  } else if (adSdk != "none" && !adSdk.empty()) {
    Log::warn("--ad-sdk \"", adSdk, "\" is unknown (none or sim); running without a native ad SDK");
  }
  return *interop;
}

}  // namespace ts
