#pragma once
// A headless engine with the toolkit installed and a helper that builds UI scenes from
// compact JSON.

#include <string>

#include "platform/ui/ui.h"
#include "tests/support/test_engine.h"

namespace ts::test {

class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerUiComponents();
    ui = &installUi(engine());
  }

  // A scene whose only root is a canvas named "Canvas" holding `children` (JSON array
  // text of objects); `scaler` is the canvas scaler's fields object text ("" for none).
  bool loadCanvas(const std::string& children, const std::string& scaler = "") {
    std::string comps = R"({"type": "Canvas"})";
    if (!scaler.empty()) comps += R"(, {"type": "CanvasScaler", "fields": )" + scaler + "}";
    return loadSceneText(R"({"format": "titanshift-scene", "version": 1, "objects": [
      {"name": "Canvas", "components": [)" + comps + R"(], "children": )" + children + "}]}");
  }

  GameObject* find(const std::string& path) { return world().find(path); }
  template <class T>
  T* get(const std::string& path) {
    GameObject* o = find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<T>() : nullptr;
  }

  // Press and release at a point, one frame each.
  void tap(Vec2 p) {
    ui->injectPointer(p, true);
    step();
    ui->injectPointer(p, false);
    step();
  }

  UiSystem* ui = nullptr;
};

// A widget object as scene JSON: name, rect fields and extra components.
inline std::string widget(const std::string& name, const std::string& rect, const std::string& comps = "",
                          const std::string& children = "") {
  std::string s = R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "fields": )" + rect + "}";
  if (!comps.empty()) s += ", " + comps;
  s += "]";
  if (!children.empty()) s += R"(, "children": )" + children;
  return s + "}";
}

}  // namespace ts::test
