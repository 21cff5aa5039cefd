#pragma once
// State hooks: small objects attached to states of a controller's graph (named in the
// controller file by registered type, with field values). Every Animator makes its own
// instances once, when it first runs, and keeps them for its life, so a hook may cache
// what it looks up on its first entry.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/json.h"
#include "platform/core/reflect.h"

namespace ts {

class Animator;
class Resources;

// What a hook learns about the state it is attached to.
struct AnimStateInfo {
  std::string name;
  int layer = 0;
  float normalizedTime = 0.0f;  // 0 at entry, 1 at the end of one cycle; keeps growing on loops
  float length = 0.0f;          // seconds of one cycle at speed 1
  float speed = 1.0f;           // the state's own speed (times its speed parameter)
  bool loop = false;
  bool valid() const { return !name.empty(); }
  bool isName(std::string_view n) const { return name == n; }
};

class StateHook {
 public:
  virtual ~StateHook() = default;
  // Once, when the Animator makes the hook (before any entry).
  virtual void onCreate(Animator& /*animator*/) {}
  // The state became current (at the start of a cross-fade into it).
  virtual void onStateEnter(Animator& /*animator*/, const AnimStateInfo& /*state*/, int /*layer*/) {}
  // Each animation frame while the state plays, entry frame included.
  virtual void onStateUpdate(Animator& /*animator*/, const AnimStateInfo& /*state*/, int /*layer*/) {}
  // The state stopped playing (at the end of a cross-fade out of it).
  virtual void onStateExit(Animator& /*animator*/, const AnimStateInfo& /*state*/, int /*layer*/) {}
};

struct StateHookFactory {
  std::string name;
  // Makes a hook and reads `fields` into it; errors go to `error(message)` and the field
  // keeps its default.
  std::function<std::unique_ptr<StateHook>(const Json& fields, Resources& resources,
                                           const std::function<void(const std::string&)>& error)>
      create;
};

// Registers a hook type by name (idempotent). T derives from StateHook; a static
// `reflect(Reflect<T>&)` makes its fields settable from controller data.
template <class T>
void registerStateHook(const char* name);

const StateHookFactory* findStateHook(std::string_view name);

namespace detail {
void addStateHookFactory(StateHookFactory factory);
// Reads reflected fields of a hook from controller data.
void loadHookFields(const TypeInfo& info, void* owner, const Json& fields, Resources& resources,
                    const std::function<void(const std::string&)>& error);
}  // namespace detail

template <class T>
void registerStateHook(const char* name) {
  static_assert(std::is_base_of_v<StateHook, T>, "registerStateHook<T>: T must derive from StateHook");
  StateHookFactory f;
  f.name = name;
  f.create = [](const Json& fields, Resources& resources,
                const std::function<void(const std::string&)>& error) -> std::unique_ptr<StateHook> {
    auto hook = std::make_unique<T>();
    if constexpr (HasReflect<T>::value) {
      detail::loadHookFields(recordInfo<T>(), hook.get(), fields, resources, error);
    } else if (fields.is_object() && !fields.empty()) {
      error("this hook type has no fields");
    }
    return hook;
  };
  detail::addStateHookFactory(std::move(f));
}

}  // namespace ts
