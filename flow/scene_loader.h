#pragma once
// Buttons that load a scene of the project's list by its build index (data/project.json,
// "scenes"), at the start of the next frame.

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace ts {

class SceneLoader : public Component {
 public:
  void LoadScene0() { load(0); }
  void LoadScene1() { load(1); }
  void LoadScene2() { load(2); }
  void LoadScene3() { load(3); }
  void LoadScene4() { load(4); }
  static void reflect(Reflect<SceneLoader>& r);

 private:
  // An index outside the list is an error line naming the button's object; nothing loads.
  void load(int buildIndex);
};

}  // namespace ts
