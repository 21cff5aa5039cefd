/*
 * Calls the registration function of each engine module and then of each game module, and does so
 * a single time per process. The start-up code calls it before it builds the engine.
 */
#include "app/register_all.h"

#include "ads/ads.h"
#include "app/samples.h"
#include "combat/combat.h"
#include "flow/flow.h"
#include "heroes/heroes.h"
#include "online/online.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/input/on_screen_controls.h"
#include "platform/interop/interop.h"
#include "platform/kit/kit.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui_system.h"

namespace ts {

void registerAllComponents() {
  // The flag is set before the work begins, so a call made while registration is still under way
  // also returns at once.
  static bool done = false;
  if (done) return;
  done = true;
  // Engine modules.
  registerPhysicsComponents();
  registerRenderComponents();
  registerUiComponents();
  registerInputWidgetComponents();
  registerAudioComponents();
  registerAnimComponents();
  registerNavComponents();
  registerInteropComponents();
  registerKitComponents();
  // The game.
  registerFlowComponents();
  registerHeroesComponents();
  registerCombatComponents();
  registerOnlineComponents();
  registerAdsComponents();
  registerSampleComponents();
}

}  // namespace ts
