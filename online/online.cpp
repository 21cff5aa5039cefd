/*
 * Makes the online components known by name, so that scene data can create them.
 */
#include "online/online.h"

#include "platform/core/reflect.h"

namespace ts {

void registerOnlineComponents() {
  registerComponent<GPG_Manager>("GPG_Manager");
  registerComponent<LeaderBoardScript>("LeaderBoardScript");
  registerComponent<Achievements>("Achievements");
}

}  // namespace ts
