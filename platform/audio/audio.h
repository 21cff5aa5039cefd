#pragma once
// platform/audio: sound clips, sound sources and the global audio pause.
//
// Sounds play through SDL2_mixer when a sound device (or SDL's "dummy" driver) opens, and
// through a silent null backend otherwise (headless runs, machines with no sound card).
// Either way the playing flags follow the clips' lengths on the audio clock, which counts
// the engine's unscaled frame time and stands still while audio is paused, so game code
// sees the same states with or without a sound device.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace ts {

// The mix a sound belongs to; each has its own volume (the player's settings), which
// multiplies the volume of every voice in it.
enum class AudioBus { Effects, Music };
inline constexpr int kAudioBusCount = 2;
template <>
struct EnumNames<AudioBus> {
  static constexpr std::pair<const char*, AudioBus> members[] = {{"Effects", AudioBus::Effects}, {"Music", AudioBus::Music}};
};

// A decoded WAV sound (resource "sounds/click" -> data/resources/sounds/click.wav).
class AudioClip {
 public:
  // Reads a whole WAV file's bytes. nullptr and `error` when they are not a WAV SDL decodes.
  static std::shared_ptr<AudioClip> fromWav(std::vector<uint8_t> bytes, std::string name, std::string& error);

  const std::string& name() const { return name_; }
  // Seconds.
  float length() const { return length_; }
  // Samples per second and channel count of the file.
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  // The file as loaded, for the mixer.
  const std::vector<uint8_t>& wavBytes() const { return bytes_; }

 private:
  std::string name_;
  std::vector<uint8_t> bytes_;
  float length_ = 0.0f;
  int frequency_ = 0;
  int channels_ = 0;
};

// A sound emitter on an object. It plays its clip when it comes on (with playOnStart) and
// stops when it goes off or is destroyed.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;       // 0..1
  bool loop = false;
  bool playOnStart = true;   // play each time the source comes on
  int priority = 128;        // 0 most important .. 256 least; decides who keeps a channel
  AudioBus bus = AudioBus::Effects;  // whose volume setting it follows

  // Plays `clip` from its beginning (restarting it when already playing). A source that is
  // off does not play (a warning line).
  void play();
  // Plays another clip over whatever this source plays; stop() ends it too.
  void playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
  void stop();
  // The clip or a one-shot is still sounding (on the audio clock).
  bool isPlaying() const;
  // 0..1; applies to what is playing now too.
  void setVolume(float v);

  void Play() { play(); }
  void Stop() { stop(); }

  void onEnable() override;
  void onDisable() override;

  static void reflect(Reflect<AudioSource>& r);

 private:
  double now() const;
  bool canPlay() const;
  int mainVoice_ = 0;
  std::vector<int> oneShotVoices_;
  bool mainPlaying_ = false;
  bool mainLoop_ = false;
  double mainEnd_ = 0.0;     // audio-clock second the clip ends (not looping)
  double oneShotEnd_ = 0.0;  // audio-clock second the last one-shot ends
};

// Marks where the game hears from (the camera). Sounds are mixed flat for now.
class AudioListener : public Component {
 public:
  static void reflect(Reflect<AudioListener>&) {}
};

class AudioBackend;

struct AudioOptions {
  bool headless = true;  // true: the null backend, no sound device
  // SDL audio drivers tried in order ("" is SDL's own choice); the null backend after them.
  std::vector<std::string> drivers = {"", "dummy"};
  int channels = 32;     // voices that sound at once
};

class Audio : public EngineSystem {
 public:
  // `startClock`: where the audio clock starts (the engine's unscaled time, so sources that
  // played before audio was installed keep their timing).
  explicit Audio(std::unique_ptr<AudioBackend> backend, int channels = 32, double startClock = 0.0);
  ~Audio() override;

  // Global audio pause of the current engine: every sound halts where it is, playing flags
  // keep their state, the audio clock stands still.
  static void setPaused(bool on);
  static bool paused();
  void pause(bool on);
  bool isPaused() const { return paused_; }

  // Seconds of unscaled frame time while not paused.
  double clock() const { return clock_; }
  // "null", or "sdl:<driver>".
  std::string backendName() const;
  // Voices started and not yet over; of them, the ones holding an output channel.
  int voiceCount() const { return static_cast<int>(voices_.size()); }
  int audibleVoiceCount() const;

  // Volume of a bus, 0..1 (clamped; 1 at start). Applies at once to the voices playing in it.
  void setBusVolume(AudioBus bus, float volume);
  float busVolume(AudioBus bus) const { return busVolume_[static_cast<int>(bus)]; }

  // ---- Used by AudioSource ----
  // Starts a voice; returns its id. A voice that finds no channel (all held by voices at
  // least as important) runs silently until it ends.
  // `volume` is the source's own; the device gets it times the bus volume.
  int startVoice(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, int priority,
                 AudioBus bus = AudioBus::Effects);
  void stopVoice(int id);
  void setVoiceVolume(int id, float volume);

  void onFrameBegin(Engine& engine) override;

 private:
  struct Voice {
    int id;
    std::shared_ptr<AudioClip> clip;
    double end;  // audio-clock second (ignored when looping)
    bool loop;
    int priority;
    int channel;  // -1: silent
    float volume;  // the source's own, before the bus volume
    AudioBus bus;
  };
  float outputVolume(const Voice& v) const { return v.volume * busVolume_[static_cast<int>(v.bus)]; }
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  std::vector<bool> channelBusy_;
  double clock_ = 0.0;
  bool paused_ = false;
  int nextId_ = 1;
  float busVolume_[kAudioBusCount] = {1.0f, 1.0f};
};

// Adds the Audio system (once). Headless: the null backend. Otherwise SDL_mixer on the
// sound device, or on SDL's "dummy" driver when there is none, or the null backend with one
// warning line when that fails too.
Audio& installAudio(Engine& engine, bool headless);
Audio& installAudio(Engine& engine, const AudioOptions& options);
// Registers AudioSource and AudioListener, and the WAV loader for AudioClip resources.
void registerAudioComponents();

}  // namespace ts
