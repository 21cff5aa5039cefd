// Engine core costs: one frame with 10,000 ticking components, and messages by name.

#include <memory>

#include "bench/support/figures.h"
#include "platform/core/core.h"

namespace {

using namespace ts;

// Times whole engine frames over many small components, and string-named message delivery to one
// object, then prints both as figures. Each benchmark builds its own engine before its timed loop,
// so set-up stays out of the result. The callback in main finds each time by the benchmark's
// function name, so renaming a benchmark means changing its lookup too.
class Ticker : public Component {
 public:
  int frames = 0;
  void onFrame() override { ++frames; }
};

class Target : public Component {
 public:
  float total = 0;
  void RecieveDamage(float d) { total += d; }
  static void reflect(Reflect<Target>& r) { r.op("RecieveDamage", &Target::RecieveDamage); }
};

std::unique_ptr<Engine> makeEngine() {
  Log::setConsole(false);
  EngineConfig c;
  c.dataDir = std::filesystem::temp_directory_path() / "titanshift-bench";
  return std::make_unique<Engine>(c);
}

void BM_Frame10kComponents(benchmark::State& state) {
  auto engine = makeEngine();
  for (int i = 0; i < 10000; ++i) engine->world().createObject("t")->addComponent<Ticker>();
  engine->frame(1.0f / 60.0f);  // start steps
  for (auto _ : state) engine->frame(0.0f);  // no game time passes: frame step only, no physics step
  state.counters["components"] = 10000;
}
BENCHMARK(BM_Frame10kComponents)->Unit(benchmark::kMicrosecond);

void BM_MessageByName100k(benchmark::State& state) {
  registerComponent<Target>("BenchTarget");
  auto engine = makeEngine();
  GameObject* o = engine->world().createObject("enemy");
  // Tickers sit on both sides of the target, so the receiver is neither the first nor the last
  // component added.
  o->addComponent<Ticker>();
  auto* t = o->addComponent<Target>();
  o->addComponent<Ticker>();
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) o->sendMessage("RecieveDamage", 1.0f);
  }
  benchmark::DoNotOptimize(t->total);
}
BENCHMARK(BM_MessageByName100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ts::bench::runWithFigures(argc, argv, [](const ts::bench::FigureReporter& r) {
    ts::bench::figure("frame_10k_components_us", r.micros("BM_Frame10kComponents"));
    // One iteration sends 100,000 messages, so an iteration of 5,000 microseconds gives 5,000 *
    // 1000 / 100000 = 50 ns a message.
    ts::bench::figure("message_by_name_ns", r.micros("BM_MessageByName100k") * 1000.0 / 100000.0);
  });
}
