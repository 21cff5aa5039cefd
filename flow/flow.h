#pragma once
// flow: the game state, the save file, the level controller, the menu screens, the coin
// store, the cross promotion, the tutorial, the level intro and the special recharge.

#include "flow/button_click_sounds.h"
#include "flow/game_manager.h"
#include "flow/game_settings.h"
#include "flow/game_tutorial.h"
#include "flow/kiv_cross_promotion.h"
#include "flow/kiv_demo.h"
#include "flow/kiv_game_controller.h"
#include "flow/kiv_level_selection.h"
#include "flow/kiv_player_selection.h"
#include "flow/kiv_save_load.h"
#include "flow/kiv_store.h"
#include "flow/level_records.h"
#include "flow/objective_trigger.h"
#include "flow/menus_controller.h"
#include "flow/save_data.h"
#include "flow/scene_loader.h"
#include "flow/screen_fader.h"
#include "flow/settings_menu.h"

namespace ts {
// Registers Kiv_GameController, KivDemo, Kiv_LevelSelection, Kiv_PlayerSelection,
// Kiv_StoreManager, Kiv_CrossPromotion, Kiv_OfferWall, the menus scene's MenusController,
// ConsentScript, Kiv_SplashScreen, Kiv_MainMenu, Turntable and LockBadge, SceneLoader,
// ScreenFader and Fader, SettingsMenu, GameTutorial, TutorialTrigger, TutorialInput,
// ObjectiveTrigger, AutoType, CountDown and ButtonClickSounds; and adds the flow's state hash
// sources.
void registerFlowComponents();
// The game state (GameManager) and the progress record (SaveData) as sources of the state
// hash ("GameManager", "SaveData").
void addFlowStateHashSources();
}  // namespace ts
