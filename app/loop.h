#pragma once
// The loop driver: frames until the run's limit, a quit, or the window closing.

#include "app/cli.h"

namespace ts {

class Engine;

// Runs frames and returns the process exit code.
int runLoop(Engine& engine, const LaunchOptions& options);

}  // namespace ts
