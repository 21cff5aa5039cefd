/*
 * Keeps one table of hook factories for the process, keyed by type name, which registration fills
 * and findStateHook reads, and loads a hook's reflected fields from controller JSON.
 */
#include "platform/anim/state_hook.h"

#include <unordered_map>

#include "platform/core/resources.h"

namespace ts {

namespace {

std::unordered_map<std::string, StateHookFactory, StringHash, std::equal_to<>>& factories() {
  // A function-local static is built on first use, so hooks may register during static
  // initialisation in any order.
  static std::unordered_map<std::string, StateHookFactory, StringHash, std::equal_to<>> f;
  return f;
}

}  // namespace

const StateHookFactory* findStateHook(std::string_view name) {
  auto it = factories().find(name);
  return it == factories().end() ? nullptr : &it->second;
}

namespace detail {

void addStateHookFactory(StateHookFactory factory) {
  if (factories().count(factory.name)) return;
  // The key is copied first because the factory that holds the name is moved in the same call.
  std::string name = factory.name;
  factories().emplace(std::move(name), std::move(factory));
}

void loadHookFields(const TypeInfo& info, void* owner, const Json& fields, Resources& resources,
                    const std::function<void(const std::string&)>& error) {
  if (fields.is_null()) return;
  RecordLoadContext ctx(resources, error, "controller data cannot name scene objects");
  loadRecordFields(info, owner, fields, ctx);
}

}  // namespace detail

}  // namespace ts
