/*
 * Three small components with the reflection tables that expose their fields and operations by
 * name, and one function that registers them.
 */
#include "app/samples.h"

namespace ts {

void SampleSpinner::onFrame() {
  // Scaling by the frame's time makes the speed independent of frame rate: 90 degrees per second
  // over 0.02 s is 1.8 degrees.
  gameObject().rotate(Vec3(0.0f, degreesPerSecond * engine().time().deltaTime(), 0.0f), Space::World);
}

void SampleSpinner::reflect(Reflect<SampleSpinner>& r) { r.field("degreesPerSecond", &SampleSpinner::degreesPerSecond); }

void SampleTicker::onStart() {
  // This text must match the operation name given in reflect.
  invokeRepeating("Tick", interval, interval);
  startRoutine(countdown(3));
}

void SampleTicker::Tick() {
  ++ticks;
  Log::info(label, " ", ticks, " at ", engine().time().time(), " s on \"", gameObject().name(), "\"");
}

Routine SampleTicker::countdown(int from) {
  // From 3 it logs 3, 2 and 1 with half a second after each, so "done" comes about 1.5 s after the
  // start.
  for (int i = from; i > 0; --i) {
    Log::info(label, " countdown ", i);
    co_await WaitSeconds{0.5f};
  }
  Log::info(label, " countdown done");
}

void SampleTicker::reflect(Reflect<SampleTicker>& r) {
  r.field("interval", &SampleTicker::interval).field("label", &SampleTicker::label);
  r.op("Tick", &SampleTicker::Tick);
}

void SampleSceneLoader::LoadScene(std::string name) {
  Log::info("start screen: loading \"", name, "\"");
  engine().scenes().loadScene(name);
}

void SampleSceneLoader::reflect(Reflect<SampleSceneLoader>& r) { r.op("LoadScene", &SampleSceneLoader::LoadScene); }

void registerSampleComponents() {
  registerComponent<SampleSceneLoader>("SampleSceneLoader");
  registerComponent<SampleSpinner>("SampleSpinner");
  registerComponent<SampleTicker>("SampleTicker");
}

}  // namespace ts
