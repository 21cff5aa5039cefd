#pragma once
// Footsteps: the walk and run clips call "LeftFoot" and "RightFoot" on the animated object
// as each foot lands; this plays the matching step sound over the object's AudioSource, so
// a robot that only walks (no player controller) is heard stepping too.

#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/core.h"

namespace ts {

class Footsteps : public Component {
 public:
  std::shared_ptr<AudioClip> leftFootStep;   // played when the left foot lands; null: silent
  std::shared_ptr<AudioClip> rightFootStep;  // played when the right foot lands; null: silent
  float volume = 1.0f;                       // 0..1, on top of the source's own volume

  // Finds the AudioSource on the object (none: a warning, the steps stay silent).
  void onStart() override;
  // Plays leftFootStep / rightFootStep as a one-shot over the source's own clip.
  void LeftFoot();
  void RightFoot();

  static void reflect(Reflect<Footsteps>& r);

 private:
  void step(const std::shared_ptr<AudioClip>& clip);
  Ref<AudioSource> audio_;
};

void registerFootstepsComponents();

}  // namespace ts
