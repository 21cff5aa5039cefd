/*
 * Passes the flow code's ad and sound requests on to VornGlobal, AudioSource and Audio.
 */
#include "flow/flow_services.h"

#include "ads/vorn_global.h"
#include "platform/audio/audio.h"
#include "platform/core/object.h"

namespace ts {

void flowRequestAd(const std::string& key) { VornGlobal::StartAds().CallAds(key, {}, {}); }

void flowRefreshBanner(const std::string& key, bool isShow) { VornGlobal::StartAds().CallRefreshBanner(key, isShow); }

void flowAddSoundSource(GameObject& object, int priority) {
  auto* s = object.addComponent<AudioSource>();
  // Keeps the new source silent until flowPlayOnce uses it.
  s->playOnStart = false;
  s->priority = priority;
}

// A missing emitter, clip or sound source means no sound, so callers need not check.
void flowPlayOnce(GameObject* emitter, const std::shared_ptr<AudioClip>& clip) {
  if (!emitter || !clip) return;
  if (auto* s = emitter->getComponent<AudioSource>()) s->playOneShot(clip);
}

void flowSetAudioPaused(bool paused) { Audio::setPaused(paused); }

}  // namespace ts
