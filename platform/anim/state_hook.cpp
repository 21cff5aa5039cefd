#include "platform/anim/state_hook.h"

#include <unordered_map>

#include "platform/core/resources.h"

namespace ts {

namespace {

std::unordered_map<std::string, StateHookFactory, StringHash, std::equal_to<>>& factories() {
  static std::unordered_map<std::string, StateHookFactory, StringHash, std::equal_to<>> f;
  return f;
}

// Hook fields come from a controller file, not a scene: no object references, errors
// reported through the Animator that makes the hook.
class HookLoadContext : public LoadContext {
 public:
  HookLoadContext(Resources& resources, const std::function<void(const std::string&)>& error)
      : resources_(resources), error_(error) {}
  void error(std::string_view message) override {
    std::string path;
    for (const auto& p : path_) {
      if (!path.empty() && p.front() != '[') path += '.';
      path += p;
    }
    error_("field \"" + path + "\": " + std::string(message));
  }
  void pushField(std::string_view name) override { path_.emplace_back(name); }
  void pushIndex(size_t index) override {
    std::string s(1, '[');
    s += std::to_string(index);
    s += ']';
    path_.push_back(std::move(s));
  }
  void popField() override {
    if (!path_.empty()) path_.pop_back();
  }
  void deferObjectRef(std::string path, std::function<void(GameObject*)>) override {
    error("controller data cannot name scene objects (\"" + path + "\")");
  }
  GameObject* objectByHandle(HandleId) override { return nullptr; }
  Resources& resources() override { return resources_; }

 private:
  Resources& resources_;
  const std::function<void(const std::string&)>& error_;
  std::vector<std::string> path_;
};

}  // namespace

const StateHookFactory* findStateHook(std::string_view name) {
  auto it = factories().find(name);
  return it == factories().end() ? nullptr : &it->second;
}

namespace detail {

void addStateHookFactory(StateHookFactory factory) {
  if (factories().count(factory.name)) return;
  std::string name = factory.name;
  factories().emplace(std::move(name), std::move(factory));
}

void loadHookFields(const TypeInfo& info, void* owner, const Json& fields, Resources& resources,
                    const std::function<void(const std::string&)>& error) {
  if (fields.is_null()) return;
  HookLoadContext ctx(resources, error);
  loadRecordFields(info, owner, fields, ctx);
}

}  // namespace detail

}  // namespace ts
