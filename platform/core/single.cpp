#include "platform/core/single.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace ts {

namespace {
// Slots are static objects of many translation units: the list is made on first use so
// that it exists before any of them registers.
std::vector<detail::SingleBase*>& slots() {
  static std::vector<detail::SingleBase*> list;
  return list;
}
}  // namespace

void resetAllSingles() {
  for (detail::SingleBase* s : slots()) s->reset();
}

namespace detail {

SingleBase::SingleBase(const char* name) : name_(name) { slots().push_back(this); }

SingleBase::~SingleBase() {
  auto& list = slots();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void SingleBase::refuseDuplicate(const char* name, const char* message, Component& duplicate) {
  if (message) Log::info(message);
  else Log::info(name, ": one is already present; the new one on \"", duplicate.gameObject().path(), "\" is destroyed");
  duplicate.engine().world().destroy(&duplicate.gameObject());
}

}  // namespace detail
}  // namespace ts
