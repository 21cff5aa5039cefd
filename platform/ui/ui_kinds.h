#pragma once
// Internal: what a component is to the toolkit, found once per C++ type. Layout and the
// widget walk run for every widget in every frame (drawing and each hit test), where
// dynamic casts add up.

#include <cstdint>

#include "platform/core/object.h"

namespace ts {

class RectTransform;

namespace ui_detail {

enum UiKind : uint8_t { kOther = 0, kGraphic = 1, kButton = 2, kGroup = 4, kRect = 8, kMask = 16 };

uint8_t uiKind(Component* c);
// The object's RectTransform, or nullptr.
RectTransform* rectOf(const GameObject& o);

}  // namespace ui_detail
}  // namespace ts
