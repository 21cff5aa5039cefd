/*
 * Provides the two sound outputs behind the Audio system: one that does nothing and one that
 * drives SDL_mixer channels. makeMixerAudioBackend opens the device first and then hands it to a
 * MixerBackend, whose destructor closes it again. A clip is converted to a mixer chunk when it
 * first starts, and later starts take the chunk from a cache.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

#include "platform/audio/audio.h"
#include "platform/audio/audio_backend.h"
#include "platform/core/log.h"

namespace ts {

namespace {

class NullBackend : public AudioBackend {
 public:
  std::string name() const override { return "null"; }
  void start(int, const std::shared_ptr<AudioClip>&, float, bool, bool) override {}
  void stop(int) override {}
  void setVolume(int, float) override {}
  void setPaused(bool) override {}
};

// Out-of-range volumes are clamped, and the 0.5 rounds to nearest: 0.7 of 128 is 89.6 and becomes
// 90.
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class MixerBackend : public AudioBackend {
 public:
  explicit MixerBackend(std::string driver) : driver_(std::move(driver)) {}
  ~MixerBackend() override {
    // Playback stops before the chunks it reads are freed; then the mixer closes and SDL audio
    // quits, the reverse of the opening order.
    Mix_HaltChannel(-1);
    for (auto& [key, entry] : chunks_) Mix_FreeChunk(entry.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::string name() const override { return "sdl:" + driver_; }

  void start(int channel, const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool paused) override {
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return;
    // Volume belongs to the channel and outlasts a sound, so each start sets it to replace the
    // previous voice's.
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
      Log::warn("Audio: cannot play \"", clip->name(), "\": ", Mix_GetError());
      return;
    }
    // Without this a new sound would play during a global pause, since Mix_Pause(-1) reached only
    // the channels active at that time.
    if (paused) Mix_Pause(channel);
  }
  void stop(int channel) override { Mix_HaltChannel(channel); }
  void setVolume(int channel, float volume) override { Mix_Volume(channel, mixVolume(volume)); }
  void setPaused(bool paused) override {
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
  }

 private:
  struct Entry {
    // Weak, so the cache does not keep clips alive. The raw key may outlive its clip and is only
    // compared, while expired() reveals a reused address.
    std::weak_ptr<AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
  };
  // Clips are converted to the device format once, on first play.
  Mix_Chunk* chunkFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
      if (!it->second.clip.expired()) return it->second.chunk;
      // Another clip now lives at the address of a freed one.
      Mix_FreeChunk(it->second.chunk);
      chunks_.erase(it);
    }
    const auto& bytes = clip->wavBytes();
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) {
      Log::warn("Audio: cannot convert \"", clip->name(), "\" for the sound device: ", Mix_GetError());
      return nullptr;
    }
    chunks_[clip.get()] = Entry{clip, chunk};
    return chunk;
  }

  std::string driver_;
  std::map<const AudioClip*, Entry> chunks_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeNullAudioBackend() { return std::make_unique<NullBackend>(); }

std::unique_ptr<AudioBackend> makeMixerAudioBackend(const std::vector<std::string>& drivers, int channels,
                                                    std::string& usedDriver, std::string& errors) {
  for (const std::string& d : drivers) {
    // Override priority wins over the environment variable for the same setting; the hint is reset
    // below so that it affects this attempt only.
    if (!d.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, d.c_str(), SDL_HINT_OVERRIDE);
    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
    } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      why = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!d.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (why.empty()) {
      Mix_AllocateChannels(channels);
      const char* current = SDL_GetCurrentAudioDriver();
      usedDriver = current ? current : d;
      return std::make_unique<MixerBackend>(usedDriver);
    }
    errors += std::string(errors.empty() ? "" : "; ") + (d.empty() ? "default driver" : "\"" + d + "\"") + ": " + why;
  }
  return nullptr;
}

}  // namespace ts
