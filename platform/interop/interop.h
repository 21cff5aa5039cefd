#pragma once
// platform/interop: the Android-style native bridge.
//
// Outgoing: calls by Java method name on the current activity, with string (possibly
// null) and 32-bit integer arguments, returning nothing or a string. Off a device there is
// no activity: every call does nothing and string calls return null.
// Incoming: native messages addressed to an object by name, with a handler name and one
// text. They may be posted from any thread; they are delivered on the main thread at the
// start of the next frame as a message by name (GameObject::sendMessage with the text),
// only to handlers the game accepted for that object (acceptNative).
//
// The simulated ad SDK (sim_ad_sdk.h) stands in for a channel's native SDK on desktop
// builds (--ad-sdk sim).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/engine.h"
#include "platform/interop/native_activity.h"

namespace ts {

struct NativeMessage {
  std::string object;   // name of the receiving object ("SDKManager")
  std::string handler;  // message name ("onAdComplete")
  std::string text;     // its one argument
};

class Interop : public EngineSystem {
 public:
  // The activity the calls go to; nullptr off a device.
  NativeActivity* activity() const { return activity_; }
  // Not owned; it must outlive the engine's systems (the simulated SDK is itself one).
  void setActivity(NativeActivity* activity) { activity_ = activity; }
  // Whether native calls reach something (an Android activity or the simulated SDK).
  bool hasActivity() const { return activity_ != nullptr; }

  // A void call on the activity; nothing without one.
  void call(const std::string& method, const NativeArgs& args = {});
  // A String call on the activity; null without one.
  std::optional<std::string> callString(const std::string& method, const NativeArgs& args = {});

  // Native code may reach only what the game opened to it: these handler names on the
  // object of that name. Anything else is dropped with a warning.
  void acceptNative(const std::string& object, std::vector<std::string> handlers);
  bool accepts(const std::string& object, const std::string& handler) const;

  // Queues a native message for delivery at the start of the next frame. Thread-safe.
  void post(NativeMessage message);
  // Messages waiting for delivery.
  size_t pendingCount() const;

  // Delivers the messages queued before this frame began. An unknown object name is a
  // warning. Messages posted during delivery wait for the next frame.
  void onFrameBegin(Engine& engine) override;

 private:
  NativeActivity* activity_ = nullptr;
  std::map<std::string, std::vector<std::string>> accepted_;
  mutable std::mutex mutex_;
  std::vector<NativeMessage> queue_;
};

// Adds the Interop system (once; later calls return the same one) and registers the
// input-script handler for "native" events. `adSdk` is "none" (no activity off a device)
// or "sim" (the simulated native ad SDK answers the calls); anything else is a warning
// and means "none".
Interop& installInterop(Engine& engine, const std::string& adSdk);
// The engine's Interop system, or nullptr when none is installed.
Interop* findInterop(Engine& engine);
// Registers the component types of this module (the simulated SDK's ad frame).
void registerInteropComponents();

}  // namespace ts

#include "platform/interop/sim_ad_sdk.h"
