#pragma once
// platform/anim: the animation controller. Clips and controllers are data files under
// data/resources (docs/ANIMATION.md); the Animator component runs them on an object.

#include "platform/anim/anim_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip.h"
#include "platform/anim/controller.h"
#include "platform/anim/state_hook.h"

namespace ts {

class Engine;

// Registers the Animator component ("Animator") and the loaders of clips, controllers
// and override sets. Call once before scenes load.
void registerAnimComponents();
// Adds the animation system to an engine (once).
AnimSystem& installAnim(Engine& engine);

}  // namespace ts
