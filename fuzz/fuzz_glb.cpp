// Model files (.glb): the container, the glTF document and every buffer view, accessor,
// mesh, skin and animation it names, then the model's template document. A bad file must be
// refused whole with a reason.

#include "fuzz/fuzz_support.h"
#include "platform/render/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  fuzz::engine();
  const auto path = fuzz::writeScratch("fuzz_model.glb", data, size);
  std::string error;
  auto model = Model::loadFile(path, error);
  if (!model) {
    fuzz::check(!error.empty(), "a model was refused without a reason");
    return 0;
  }
  std::string why;
  (void)model->makeTemplate("models/fuzz_model", "", why);
  return 0;
}
