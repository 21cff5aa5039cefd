#include "app/register_all.h"

#include "app/samples.h"

namespace ts {

void registerAllComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  registerSampleComponents();
}

}  // namespace ts
