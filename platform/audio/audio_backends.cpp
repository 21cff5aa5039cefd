/*
 * Plays clips on numbered channels through SDL_mixer, or drops every call when the silent backend
 * is used. The mixer's functions are looked up at run time into one table shared by the whole
 * process, and the factory checks that table before it touches SDL audio. It then tries the
 * drivers in order and builds a backend on the first whose subsystem and device both open. That
 * backend converts each clip to a chunk on first play, keeps it for later plays, and closes the
 * device when destroyed.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>

#include "platform/audio/audio.h"
#include "platform/audio/audio_backend.h"
#include "platform/core/log.h"

namespace ts {

namespace {

// The mixer library, opened with the first sound device: it brings in a decoder library
// for every format it knows (and theirs), which a headless run, or a start before the
// sound device opens, has no use for. The game's sounds are WAV files, which it reads itself.
#ifndef TS_MIXER_LIBRARY
#define TS_MIXER_LIBRARY "libSDL2_mixer-2.0.so.0"
#endif
struct Mixer {
  int (*openAudio)(int, Uint16, int, int) = nullptr;
  void (*closeAudio)() = nullptr;
  int (*allocateChannels)(int) = nullptr;
  Mix_Chunk* (*loadWavRw)(SDL_RWops*, int) = nullptr;
  void (*freeChunk)(Mix_Chunk*) = nullptr;
  int (*playChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
  int (*haltChannel)(int) = nullptr;
  int (*volume)(int, int) = nullptr;
  void (*pause)(int) = nullptr;
  void (*resume)(int) = nullptr;
  bool loaded = false;
  std::string error;  // why it could not be opened
};

// The table is filled on the first call and kept, so a failed load is not tried again: later calls
// return the same error.
const Mixer& mixer() {
  static const Mixer m = [] {
    Mixer x;
    void* lib = SDL_LoadObject(TS_MIXER_LIBRARY);
    if (!lib) {
      x.error = std::string("cannot load " TS_MIXER_LIBRARY ": ") + SDL_GetError();
      return x;
    }
    bool ok = true;
    auto get = [&](auto& fn, const char* name) {
      // The cast takes its target type from the field passed in, so each field's declared
      // signature must match the library function of that name.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(lib, name));
      // Keeps the first missing name; later misses leave the error as it is.
      if (!fn && ok) {
        ok = false;
        x.error = std::string(TS_MIXER_LIBRARY " lacks ") + name;
      }
    };
    get(x.openAudio, "Mix_OpenAudio");
    get(x.closeAudio, "Mix_CloseAudio");
    get(x.allocateChannels, "Mix_AllocateChannels");
    get(x.loadWavRw, "Mix_LoadWAV_RW");
    get(x.freeChunk, "Mix_FreeChunk");
    get(x.playChannelTimed, "Mix_PlayChannelTimed");
    get(x.haltChannel, "Mix_HaltChannel");
    get(x.volume, "Mix_Volume");
    get(x.pause, "Mix_Pause");
    get(x.resume, "Mix_Resume");
    x.loaded = ok;  // the library stays loaded for the run
    return x;
  }();
  return m;
}

class NullBackend : public AudioBackend {
 public:
  std::string name() const override { return "null"; }
  void start(int, const std::shared_ptr<AudioClip>&, float, bool, bool) override {}
  void stop(int) override {}
  void setVolume(int, float) override {}
  void setPaused(bool) override {}
};

// Clamps, then rounds to the nearest mixer step: with a maximum of 128, 0.7 gives 89.6 + 0.5, cut
// to 90, and 1.5 gives 128.
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class MixerBackend : public AudioBackend {
 public:
  explicit MixerBackend(std::string driver) : driver_(std::move(driver)) {}
  ~MixerBackend() override {
    // Channel -1 means all channels. Playback ends before the chunks are freed, and the chunks go
    // before the device closes.
    mixer().haltChannel(-1);
    for (auto& [key, entry] : chunks_) mixer().freeChunk(entry.chunk);
    mixer().closeAudio();
    // Balances the successful SDL_InitSubSystem made by the factory.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::string name() const override { return "sdl:" + driver_; }

  void start(int channel, const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool paused) override {
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return;
    // Set before playing, so the first samples already have the right volume.
    mixer().volume(channel, mixVolume(volume));
    // A loop count of -1 repeats without end and 0 plays once; the last -1 sets no time limit.
    if (mixer().playChannelTimed(channel, chunk, loop ? -1 : 0, -1) < 0) {
      Log::warn("Audio: cannot play \"", clip->name(), "\": ", SDL_GetError());
      return;
    }
    // Must follow the play call, which clears the channel's paused state.
    if (paused) mixer().pause(channel);
  }
  void stop(int channel) override { mixer().haltChannel(channel); }
  void setVolume(int channel, float volume) override { mixer().volume(channel, mixVolume(volume)); }
  void setPaused(bool paused) override {
    if (paused) mixer().pause(-1);
    else mixer().resume(-1);
  }

 private:
  struct Entry {
    // Weak, so the cache does not keep a clip alive and can tell when its address has been reused.
    std::weak_ptr<AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
  };
  // Clips are converted to the device format once, on first play.
  Mix_Chunk* chunkFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
      if (!it->second.clip.expired()) return it->second.chunk;
      // Another clip now lives at the address of a freed one.
      mixer().freeChunk(it->second.chunk);
      chunks_.erase(it);
    }
    const auto& bytes = clip->wavBytes();
    // The final 1 makes the mixer close the SDL_RWops, on failure too.
    Mix_Chunk* chunk = mixer().loadWavRw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) {
      Log::warn("Audio: cannot convert \"", clip->name(), "\" for the sound device: ", SDL_GetError());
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
  if (!mixer().loaded) {
    errors = mixer().error;
    return nullptr;
  }
  for (const std::string& d : drivers) {
    // Override priority beats a driver set in the environment. SDL reads the hint during the init
    // below, so it has to be set first.
    if (!d.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, d.c_str(), SDL_HINT_OVERRIDE);
    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
    } else if (mixer().openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      why = SDL_GetError();
      // The init is counted; without giving it back, the next driver's init would keep this one.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Cleared so that a later empty entry really gets SDL's own choice.
    if (!d.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (why.empty()) {
      mixer().allocateChannels(channels);
      const char* current = SDL_GetCurrentAudioDriver();
      usedDriver = current ? current : d;
      return std::make_unique<MixerBackend>(usedDriver);
    }
    // Two failures read like "a": reason; default driver: reason.
    errors += std::string(errors.empty() ? "" : "; ") + (d.empty() ? "default driver" : "\"" + d + "\"") + ": " + why;
  }
  return nullptr;
}

}  // namespace ts
