/*
 * Both foot calls go through one helper that uses the AudioSource cached at start, so a source
 * added to the object later is not picked up.
 */
#include "platform/kit/footsteps.h"

#include <algorithm>

namespace ts {

void Footsteps::onStart() {
  audio_ = gameObject().getComponent<AudioSource>();
  if (!audio_) Log::warn("Footsteps on \"", gameObject().path(), "\": no AudioSource on the object; the steps are silent");
}

void Footsteps::step(const std::shared_ptr<AudioClip>& clip) {
  // A missing clip or an inactive source skips the sound; a volume of 1.5 plays at 1, and -0.2 at
  // 0.
  if (AudioSource* s = audio_.get(); s && clip && s->isActiveAndEnabled()) s->playOneShot(clip, std::clamp(volume, 0.0f, 1.0f));
}

void Footsteps::LeftFoot() { step(leftFootStep); }

void Footsteps::RightFoot() { step(rightFootStep); }

void Footsteps::reflect(Reflect<Footsteps>& r) {
  r.field("leftFootStep", &Footsteps::leftFootStep)
      .field("rightFootStep", &Footsteps::rightFootStep)
      .field("volume", &Footsteps::volume);
  r.op("LeftFoot", &Footsteps::LeftFoot).op("RightFoot", &Footsteps::RightFoot);
}

void registerFootstepsComponents() { registerComponent<Footsteps>("Footsteps"); }

}  // namespace ts
