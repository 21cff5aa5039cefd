#pragma once
// The few outside services the flow screens call, in one place: placement requests of the
// ad layer and the sound calls.

#include <memory>
#include <string>

namespace ts {

class AudioClip;
class GameObject;

// A placement request: VornGlobal::StartAds().CallAds(key) with no callbacks.
void flowRequestAd(const std::string& key);
// Banner visibility: VornGlobal::StartAds().CallRefreshBanner(key, isShow).
void flowRefreshBanner(const std::string& key, bool isShow);
// Adds a sound source (priority 0..256, lower is more important) to an object.
void flowAddSoundSource(GameObject& object, int priority);
// Plays a clip once on the object's sound source.
void flowPlayOnce(GameObject* emitter, const std::shared_ptr<AudioClip>& clip);
// Pauses or resumes every sound.
void flowSetAudioPaused(bool paused);

}  // namespace ts
