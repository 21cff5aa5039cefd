#pragma once
// The engine's JSON type. Ordered, so that files we write keep the order of their members.

#include <nlohmann/json.hpp>

namespace ts {
using Json = nlohmann::ordered_json;
}  // namespace ts
