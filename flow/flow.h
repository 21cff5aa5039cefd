#pragma once
// flow: the game state, the save file, the level controller and the menu screens.

#include "flow/game_manager.h"
#include "flow/kiv_demo.h"
#include "flow/kiv_game_controller.h"
#include "flow/kiv_level_selection.h"
#include "flow/kiv_save_load.h"
#include "flow/level_records.h"
#include "flow/save_data.h"

namespace ts {
// Registers Kiv_GameController, KivDemo and Kiv_LevelSelection.
void registerFlowComponents();
}  // namespace ts
