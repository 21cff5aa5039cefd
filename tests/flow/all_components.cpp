// The flow tests load the shipped gameplay scene (directly, and through the retry and
// next-level buttons), which holds every kind of component: the street, the heroes and the
// HUD. Every type is registered once for the whole test program.

#include <gtest/gtest.h>

#include "app/register_all.h"

namespace {

struct AllComponents : ::testing::Environment {
  void SetUp() override { ts::registerAllComponents(); }
};

[[maybe_unused]] ::testing::Environment* const kAllComponents = ::testing::AddGlobalTestEnvironment(new AllComponents);

}  // namespace
