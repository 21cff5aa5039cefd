#include "app/presentation.h"

#include "platform/core/core.h"

namespace ts {

bool installPresentation(Engine&, const PresentationOptions&) { return true; }

bool presentationKeepRunning(Engine&) { return true; }

bool writeScreenshot(Engine&, const std::string& file) {
  Log::warn("screenshots need the renderer; \"", file, "\" not written");
  return false;
}

}  // namespace ts
