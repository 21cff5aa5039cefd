#pragma once
// online: leaderboards and achievements on the games service.

#include "online/gpg_manager.h"
#include "online/gpgs_ids.h"

namespace ts {
// Registers GPG_Manager, LeaderBoardScript and Achievements.
void registerOnlineComponents();
}  // namespace ts
