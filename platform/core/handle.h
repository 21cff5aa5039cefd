#pragma once
// Weak, generation-checked handles to objects and components. A handle never keeps its
// target alive and reads as gone as soon as the target is destroyed (from the moment
// destroy is called, not only at the end of the frame).

#include <cstdint>
#include <type_traits>

namespace ts {

class GameObject;
class Component;

struct HandleId {
  uint32_t index = 0;  // 0 is the null handle
  uint32_t gen = 0;
  bool operator==(const HandleId&) const = default;
  explicit operator bool() const { return index != 0; }
};

// Process-wide table of live objects and components. Main thread only.
class HandleTable {
 public:
  static HandleId add(void* target);
  // The target, or nullptr when the handle is null or its target is gone.
  static void* get(HandleId id);
  // Makes every handle to this slot read as gone and frees the slot for reuse.
  static void remove(HandleId id);
  // Number of live entries (for leak checks in tests).
  static int liveCount();
};

template <class T>
class Ref {
  // T is GameObject or a Component type (checked where the handle is read, since T may
  // still be incomplete where a Ref<T> member is declared).
  static constexpr bool kIsComponent = !std::is_same_v<T, GameObject>;

 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* target) : id_(target ? target->handleId() : HandleId{}) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT

  T* get() const {
    void* p = HandleTable::get(id_);
    if (!p) return nullptr;
    if constexpr (kIsComponent) {
      static_assert(std::is_base_of_v<Component, T>, "Ref<T> points at a GameObject or a Component type");
      return static_cast<T*>(static_cast<Component*>(p));
    } else {
      return static_cast<GameObject*>(p);
    }
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return id_ == other.id_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  HandleId id() const { return id_; }
  void reset() { id_ = {}; }

  // Handle to the same target as another type; null when the target is not a U.
  template <class U>
  Ref<U> as() const {
    if constexpr (kIsComponent) {
      return Ref<U>(dynamic_cast<U*>(static_cast<Component*>(get())));
    } else {
      return Ref<U>(get());
    }
  }

 private:
  HandleId id_{};
};

using ObjectRef = Ref<GameObject>;

}  // namespace ts
