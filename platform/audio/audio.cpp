/*
 * Decodes WAV files into clips and plays them as numbered voices that compete for a fixed set of
 * output channels. A source asks the engine's audio system for a voice, keeps the returned id and
 * uses it later to stop the voice or change its volume. Playing state is worked out from end times
 * on the audio clock, never asked of the backend, so a voice without a channel still counts as
 * playing. Each frame advances that clock, then drops finished voices and frees their channels.
 */
#include "platform/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_backend.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace ts {

// ---- AudioClip ----

std::shared_ptr<AudioClip> AudioClip::fromWav(std::vector<uint8_t> bytes, std::string name, std::string& error) {
  if (bytes.empty()) {
    error = "empty file";
    return nullptr;
  }
  // SDL decodes every WAV flavour it knows (PCM, float, ADPCM) without an open device.
  SDL_AudioSpec wavFormat{};
  Uint8* pcm = nullptr;
  Uint32 len = 0;
  // The 1 passed to SDL_LoadWAV_RW makes SDL close this stream, on failure too, so no path here
  // closes it. The stream only borrows `bytes`, which is why they are moved into the clip after
  // decoding.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &pcm, &len)) {
    error = std::string("not a readable WAV file (") + SDL_GetError() + ")";
    return nullptr;
  }
  // The decoded samples serve only to measure the length; the clip keeps the original file bytes.
  SDL_FreeWAV(pcm);
  const int frameBytes = SDL_AUDIO_BITSIZE(wavFormat.format) / 8 * wavFormat.channels;
  if (wavFormat.freq <= 0 || frameBytes <= 0) {
    error = "WAV file without a sample rate or channels";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->bytes_ = std::move(bytes);
  clip->frequency_ = wavFormat.freq;
  clip->channels_ = wavFormat.channels;
  // Whole frames divided by the rate: 16-bit stereo has 4 bytes a frame, so 176400 bytes at 44100
  // Hz are 44100 frames, or 1 second.
  clip->length_ = static_cast<float>(static_cast<double>(len / frameBytes) / wavFormat.freq);
  return clip;
}

// ---- Audio ----

namespace {
bool gPausedWithoutAudio = false;  // Audio::setPaused while no Audio system exists

Audio* currentAudio() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<Audio>() : nullptr;
}
}  // namespace

// At least one channel exists even when `channels` is zero or negative.
Audio::Audio(std::unique_ptr<AudioBackend> backend, int channels, double startClock)
    : backend_(std::move(backend)), channelBusy_(static_cast<size_t>(std::max(channels, 1)), false), clock_(startClock) {}

// Members are destroyed in reverse order, so the voices would release their clips before the
// backend goes. Stopping the channels here comes ahead of both.
Audio::~Audio() {
  for (const Voice& v : voices_)
    if (v.channel >= 0) backend_->stop(v.channel);
}

void Audio::setPaused(bool on) {
  if (Audio* a = currentAudio()) a->pause(on);
  else gPausedWithoutAudio = on;
}

bool Audio::paused() {
  if (Audio* a = currentAudio()) return a->isPaused();
  return gPausedWithoutAudio;
}

void Audio::pause(bool on) {
  if (on == paused_) return;
  paused_ = on;
  backend_->setPaused(on);
}

std::string Audio::backendName() const { return backend_->name(); }

int Audio::audibleVoiceCount() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.channel >= 0; }));
}

void Audio::setBusVolume(AudioBus bus, float volume) {
  // NaN and infinity become full volume; finite values are clamped, so 1.7 gives 1 and -0.2 gives
  // 0.
  const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  busVolume_[static_cast<int>(bus)] = v;
  for (const Voice& voice : voices_)
    if (voice.bus == bus && voice.channel >= 0) backend_->setVolume(voice.channel, outputVolume(voice));
}

// Ids count up from 1, which leaves 0 to mean "no voice" for a null clip and in the sources.
int Audio::startVoice(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, int priority, AudioBus bus) {
  if (!clip) return 0;
  Voice v{nextId_++, clip, clock_ + clip->length(), loop, priority, -1, volume, bus};
  auto freeChannel = std::find(channelBusy_.begin(), channelBusy_.end(), false);
  if (freeChannel != channelBusy_.end()) {
    v.channel = static_cast<int>(freeChannel - channelBusy_.begin());
  } else {
    // Every channel is taken: the least important voice (largest priority number, then the
    // oldest) gives its channel up when the new one matters at least as much.
    Voice* weakest = nullptr;
    for (Voice& o : voices_)
      if (o.channel >= 0 && (!weakest || o.priority > weakest->priority)) weakest = &o;
    // With channels held at priorities 128 and 200, a new voice of 128 takes the one at 200, while
    // a new voice of 201 stays silent. The loser remains in the list with channel -1 until its end
    // time and does not get a channel back.
    if (weakest && priority <= weakest->priority) {
      backend_->stop(weakest->channel);
      v.channel = weakest->channel;
      weakest->channel = -1;
    }
  }
  if (v.channel >= 0) {
    channelBusy_[static_cast<size_t>(v.channel)] = true;
    backend_->start(v.channel, clip, outputVolume(v), loop, paused_);
  }
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

// Unknown ids are ignored, so a source may pass the id of a voice that has already ended.
void Audio::stopVoice(int id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  if (it == voices_.end()) return;
  if (it->channel >= 0) {
    backend_->stop(it->channel);
    channelBusy_[static_cast<size_t>(it->channel)] = false;
  }
  voices_.erase(it);
}

void Audio::setVoiceVolume(int id, float volume) {
  for (Voice& v : voices_)
    if (v.id == id) {
      v.volume = volume;
      if (v.channel >= 0) backend_->setVolume(v.channel, outputVolume(v));
    }
}

void Audio::onFrameBegin(Engine& engine) {
  if (!paused_) clock_ += engine.time().unscaledDeltaTime();
  for (size_t i = 0; i < voices_.size();) {
    Voice& v = voices_[i];
    // The small tolerance absorbs rounding from summing many frame times. Looping voices never
    // expire here and leave only through stopVoice.
    if (!v.loop && clock_ >= v.end - 1e-9) {
      if (v.channel >= 0) {
        backend_->stop(v.channel);
        channelBusy_[static_cast<size_t>(v.channel)] = false;
      }
      // Erasing shifts the next voice into slot `i`, so the index must not advance.
      voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// ---- AudioSource ----

double AudioSource::now() const {
  // Without an audio system the engine's unscaled time stands in. installAudio starts the audio
  // clock at that same time, so end times stored earlier stay comparable.
  Engine& e = engine();
  if (Audio* a = e.system<Audio>()) return a->clock();
  return e.time().unscaledTime();
}

bool AudioSource::canPlay() const {
  if (isActiveAndEnabled()) return true;
  Log::warn("AudioSource on \"", gameObject().path(), "\": cannot play while the source is off");
  return false;
}

void AudioSource::play() {
  // A refused call returns before anything changes. Past this point the old voice is ended even if
  // `clip` is null, which leaves the source stopped.
  if (!canPlay()) return;
  Audio* audio = engine().system<Audio>();
  if (audio && mainVoice_) audio->stopVoice(mainVoice_);
  mainVoice_ = 0;
  mainPlaying_ = false;
  if (!clip) return;
  mainPlaying_ = true;
  // The loop flag is copied, so changing `loop` later does not affect the sound already playing.
  mainLoop_ = loop;
  mainEnd_ = now() + clip->length();
  if (audio) mainVoice_ = audio->startVoice(clip, volume, loop, priority, bus);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot || !canPlay()) return;
  // Keeps the latest end: a 3 s sound started at 5 ends at 8, and a 1 s sound started at 6 leaves
  // it at 8.
  oneShotEnd_ = std::max(oneShotEnd_, now() + oneShot->length());
  if (Audio* audio = engine().system<Audio>()) {
    oneShotVoices_.push_back(audio->startVoice(oneShot, volume * volumeScale, false, priority, bus));
    // Forget ids of one-shots that are long over.
    if (oneShotVoices_.size() > 16) oneShotVoices_.erase(oneShotVoices_.begin());
  }
}

void AudioSource::stop() {
  if (Audio* audio = engine().system<Audio>()) {
    if (mainVoice_) audio->stopVoice(mainVoice_);
    for (int id : oneShotVoices_) audio->stopVoice(id);
  }
  mainVoice_ = 0;
  oneShotVoices_.clear();
  mainPlaying_ = false;
  oneShotEnd_ = 0.0;
}

bool AudioSource::isPlaying() const {
  const double t = now();
  bool main = mainPlaying_ && (mainLoop_ || t < mainEnd_ - 1e-9);
  return main || t < oneShotEnd_ - 1e-9;
}

// Reaches only the main voice; one-shots keep the volume they started with.
void AudioSource::setVolume(float v) {
  volume = v;
  if (Audio* audio = engine().system<Audio>(); audio && mainVoice_) audio->setVoiceVolume(mainVoice_, v);
}

void AudioSource::onEnable() {
  if (playOnStart && clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::reflect(Reflect<AudioSource>& r) {
  r.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnStart", &AudioSource::playOnStart)
      .field("priority", &AudioSource::priority)
      .field("bus", &AudioSource::bus);
  r.op("Play", &AudioSource::Play);
  r.op("Stop", &AudioSource::Stop);
}

// ---- Installing ----

namespace {
void registerClipLoader() {
  // Both registerAudioComponents and installAudio come through here, so a second call must do
  // nothing.
  if (Resources::hasLoader(typeid(AudioClip))) return;
  AssetLoaderInfo clips{{".wav"}, [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<void> {
                          auto bytes = readFileBytes(file);
                          if (!bytes) {
                            error = "cannot open the file";
                            return nullptr;
                          }
                          return AudioClip::fromWav(std::move(*bytes), file.stem().string(), error);
                        }};
  clips.anyThread = true;  // the file and SDL's decoder only, no device
  Resources::registerLoader<AudioClip>(std::move(clips));
}
}  // namespace

void registerAudioComponents() {
  registerComponent<AudioSource>("AudioSource");
  registerComponent<AudioListener>("AudioListener");
  registerClipLoader();
}

Audio& installAudio(Engine& engine, bool headless) {
  AudioOptions o;
  o.headless = headless;
  return installAudio(engine, o);
}

Audio& installAudio(Engine& engine, const AudioOptions& options) {
  registerClipLoader();
  // An audio system already present is returned as it is, and the new options are ignored.
  if (Audio* a = engine.system<Audio>()) return *a;
  std::unique_ptr<AudioBackend> backend;
  if (!options.headless) {
    std::string driver, errors;
    backend = makeMixerAudioBackend(options.drivers, options.channels, driver, errors);
    if (!backend)
      Log::warn("Audio: no sound output (", errors, "); sounds play silently");
    else if (!errors.empty())
      Log::info("Audio: no sound device (", errors, "); using the \"", driver, "\" driver");
  }
  // Audio calls its backend without a null check, so one must exist by now, whether headless was
  // asked for or the mixer failed.
  if (!backend) backend = makeNullAudioBackend();
  Audio& audio = engine.addSystem(std::make_unique<Audio>(std::move(backend), options.channels, engine.time().unscaledTime()));
  return audio;
}

}  // namespace ts
