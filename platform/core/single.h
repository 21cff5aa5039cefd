#pragma once
// Single instances: the one manager, service or state record that others reach by type
// ("VornAdManager::Instance()", "GameManager::Instance()"). Every such instance sits in a
// Single<T> slot, so that they all behave the same way:
//   - a component slot holds a weak handle: it reads as empty from the moment its
//     component (or the component's object) is destroyed;
//   - a plain-object slot (game state records) owns its object;
//   - resetAllSingles() empties every slot at once, for tests that start a fresh run.
//
//   // boss.h
//   struct Boss : Component {
//     static Boss* Instance();
//     void onCreate() override;
//     void onDestroy() override;
//   };
//   // boss.cpp: the slot is declared where Boss is complete.
//   namespace { Single<Boss> slot{"Boss"}; }
//   Boss* Boss::Instance() { return slot.get(); }
//   void Boss::onCreate() { if (!slot.claimOrDestroy(this)) return; ... }
//   void Boss::onDestroy() { slot.release(this); }

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/handle.h"

namespace ts {

class Component;

// Empties every Single slot of the process (tests: a fresh run in one process).
void resetAllSingles();

namespace detail {
class SingleBase {
 public:
  explicit SingleBase(const char* name);
  virtual ~SingleBase();
  SingleBase(const SingleBase&) = delete;
  SingleBase& operator=(const SingleBase&) = delete;
  virtual void reset() = 0;
  const char* name() const { return name_; }

 protected:
  // Logs that a second instance was refused and destroys its object.
  static void refuseDuplicate(const char* name, const char* message, Component& duplicate);

 private:
  const char* name_;
};
}  // namespace detail

template <class T, bool IsComponent = std::is_base_of_v<Component, T>>
class Single;

// A component's slot: weak, claimed by the first live instance.
template <class T>
class Single<T, true> final : public detail::SingleBase {
 public:
  explicit Single(const char* name) : SingleBase(name) {}
  T* get() const { return ref_.get(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Takes the slot for `self`; false when another live instance holds it.
  bool claim(T* self) {
    if (T* held = get(); held && held != self) return false;
    ref_ = Ref<T>(self);
    return true;
  }
  // claim, and on refusal an info line and the destruction of `self`'s object: the
  // instance that came first (it survives scene changes) stays.
  // `message` replaces the standard info line when given.
  bool claimOrDestroy(T* self, const char* message = nullptr) {
    if (claim(self)) return true;
    refuseDuplicate(name(), message, *self);
    return false;
  }
  // Empties the slot when `self` holds it.
  void release(T* self) {
    if (get() == self) ref_.reset();
  }
  void reset() override { ref_.reset(); }

 private:
  Ref<T> ref_;
};

// A plain object's slot: owns its object, made on first use.
template <class T>
class Single<T, false> final : public detail::SingleBase {
 public:
  explicit Single(const char* name) : SingleBase(name) {}
  // The object, made with its default constructor when the slot is empty.
  T& get() {
    if (!obj_) obj_ = std::make_shared<T>();
    return *obj_;
  }
  T* operator->() { return &get(); }
  // The object when there is one, else nullptr.
  T* peek() const { return obj_.get(); }
  explicit operator bool() const { return obj_ != nullptr; }
  // Replaces the object (a freshly loaded record).
  void set(std::shared_ptr<T> obj) { obj_ = std::move(obj); }
  const std::shared_ptr<T>& shared() const { return obj_; }
  void reset() override { obj_.reset(); }

 private:
  std::shared_ptr<T> obj_;
};

}  // namespace ts
