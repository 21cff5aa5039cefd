// Input scripts (--input): every line read and checked, then the whole script checked
// against the names the installed input, interop and language handlers know, as a run
// does before it starts.

#include "app/input_script.h"
#include "fuzz/fuzz_support.h"
#include "platform/input/input.h"
#include "platform/interop/interop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  Engine& e = fuzz::engine();
  static const bool installed = [&] {
    installInput(e);
    installInterop(e, "none");
    return true;
  }();
  (void)installed;
  std::string error;
  auto events = parseInputScript(fuzz::text(data, size), "fuzz.jsonl", error);
  if (!events) {
    fuzz::check(error.rfind("input script \"fuzz.jsonl\"", 0) == 0, "a bad script's error does not name it");
    return 0;
  }
  ScriptPlayer player(std::move(*events), "fuzz.jsonl");
  (void)player.check(e);
  return 0;
}
