#include "flow/flow.h"

namespace ts {

void registerFlowComponents() {
  registerComponent<Kiv_GameController>("Kiv_GameController");
  registerComponent<KivDemo>("KivDemo");
  registerComponent<Kiv_LevelSelection>("Kiv_LevelSelection");
}

}  // namespace ts
