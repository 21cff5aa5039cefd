#pragma once
// Sound output behind the Audio system: the SDL_mixer backend and the silent null backend.
// Channels are numbered 0..N-1 by the Audio system, which decides who gets one.

#include <memory>
#include <string>
#include <vector>

namespace ts {

class AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;
  virtual void start(int channel, const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool paused) = 0;
  virtual void stop(int channel) = 0;
  virtual void setVolume(int channel, float volume) = 0;
  virtual void setPaused(bool paused) = 0;
};

std::unique_ptr<AudioBackend> makeNullAudioBackend();
// Opens SDL audio and the mixer with the first driver of `drivers` that works ("": SDL's
// choice). nullptr when none does; `errors` then says why for each.
std::unique_ptr<AudioBackend> makeMixerAudioBackend(const std::vector<std::string>& drivers, int channels,
                                                    std::string& usedDriver, std::string& errors);

}  // namespace ts
