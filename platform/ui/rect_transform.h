#pragma once
// Rect layout: every user-interface object carries a RectTransform that places its
// rectangle inside its parent's rectangle. Layout space is in canvas units with y up and
// (0, 0) at the lower-left corner of the canvas; the screen is in pixels with y down.
//
// A rectangle is fixed by its anchors (fractions of the parent's rectangle), its corner
// offsets from those anchors, and its pivot (the point the anchored position and the
// object's local scale refer to):
//   lower-left  = parent.min + parent.size * anchorMin + offsetMin
//   upper-right = parent.min + parent.size * anchorMax + offsetMax
//   offsetMin   = anchoredPosition - sizeDelta * pivot
//   offsetMax   = anchoredPosition + sizeDelta * (1 - pivot)
// The object's local scale (x, y) scales the rectangle and everything below it about the
// pivot. Rotation is not used by the toolkit.

#include <cmath>
#include <limits>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace ts {

// An axis-aligned rectangle by its corners.
struct UiRect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// A Vec2 field a designer may leave out; written as null when unset.
struct OptionalVec2 {
  bool set = false;
  Vec2 value{0.0f};
};
template <>
struct Codec<OptionalVec2> {
  static void read(const Json& j, OptionalVec2& v, LoadContext& ctx);
  static Json write(const OptionalVec2& v, SaveContext& ctx);
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  // Position of the pivot relative to the anchors' reference point, canvas units.
  Vec2 anchoredPosition{0.0f};
  // Size beyond the anchored span, canvas units (the plain size when both anchors meet).
  Vec2 sizeDelta{100.0f, 100.0f};

  // Corner offsets from the anchors, canvas units (lower-left and upper-right).
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  // Keep the other corner where it is.
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);
  // Anchors together, as one call (both corners keep their offsets).
  void setAnchors(Vec2 min, Vec2 max) {
    applyPendingOffsets();
    anchorMin = min;
    anchorMax = max;
  }
  // Sets sizeDelta so that the rectangle is `size` canvas units for the current anchors.
  void setSize(Vec2 size);

  // The rectangle inside a parent rectangle, before this object's scale.
  UiRect rectIn(const UiRect& parent) const;
  // Rectangle in canvas units (y up), scale of this object and its parents applied.
  UiRect canvasRect() const;
  // Rectangle on the screen in pixels: (x, y, width, height), origin top-left, y down.
  Vec4 screenRect() const;
  // Size of the rectangle in canvas units, before scaling.
  Vec2 size() const;
  // Whether a screen pixel position lies inside the rectangle.
  bool containsScreenPoint(Vec2 screenPos) const;
  // A screen pixel position as a point in this rectangle's own unscaled canvas units,
  // relative to its pivot (y up).
  Vec2 screenToLocal(Vec2 screenPos) const;

  void onCreate() override;
  static void reflect(Reflect<RectTransform>& r);

 private:
  void applyPendingOffsets();
  OptionalVec2 pendingOffsetMin_;
  OptionalVec2 pendingOffsetMax_;
};

enum class UiScaleMode { ConstantPixelSize, ScaleWithScreenSize };
template <>
struct EnumNames<UiScaleMode> {
  static constexpr std::pair<const char*, UiScaleMode> members[] = {
      {"ConstantPixelSize", UiScaleMode::ConstantPixelSize},
      {"ScaleWithScreenSize", UiScaleMode::ScaleWithScreenSize}};
};

// Where a canvas draws: over the whole screen, or in the world at its object.
enum class CanvasRenderMode { ScreenSpace, WorldSpace };
template <>
struct EnumNames<CanvasRenderMode> {
  static constexpr std::pair<const char*, CanvasRenderMode> members[] = {
      {"ScreenSpace", CanvasRenderMode::ScreenSpace}, {"WorldSpace", CanvasRenderMode::WorldSpace}};
};

// The root of one user-interface tree. A screen canvas covers the whole screen; later
// canvases (higher sortOrder, then the order they came on) draw on top and are hit first.
// A world-space canvas is a `worldSize` rectangle centred on its object's position, facing
// the drawing camera and `metresPerUnit` metres a canvas unit: it draws over the 3D scene
// and under every screen canvas (the farthest first), not at all behind the camera, and
// never catches the pointer.
class Canvas : public Component {
 public:
  int sortOrder = 0;
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
  Vec2 worldSize{100.0f, 100.0f};  // a world-space canvas's rectangle, canvas units
  float metresPerUnit = 0.01f;     // a world-space canvas's unit, metres

  bool worldSpace() const { return renderMode == CanvasRenderMode::WorldSpace; }
  // Where a world-space canvas shows this frame on a screen of `screen` pixels: its centre
  // (pixels, y down), its pixels per canvas unit and its distance in front of the drawing
  // camera (metres). False when there is no camera or the object is behind it (nearer
  // than its near clip) or beyond its far clip.
  bool worldView(Vec2 screen, Vec2& centre, float& pixelsPerUnit, float& distance) const;
  // Canvas units -> pixels (from the CanvasScaler on the same object, else 1; a world-space
  // canvas: from its distance to the camera, 1 when it is not in view).
  float scaleFactor() const;
  // Size of the canvas in canvas units.
  Vec2 size() const;
  void onEnable() override;
  void onDisable() override;
  static void reflect(Reflect<Canvas>& r);
};

// How big a canvas unit is on the screen. With ScaleWithScreenSize the canvas blends
// between matching the reference width (matchWidthOrHeight 0) and height (1) in log2
// space; values outside 0..1 extrapolate.
class CanvasScaler : public Component {
 public:
  UiScaleMode uiScaleMode = UiScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.0f;
  // Fixed factor for ConstantPixelSize.
  float scaleFactor = 1.0f;

  // Canvas units -> pixels for a screen of `screen` pixels.
  float scaleFor(Vec2 screen) const;
  static void reflect(Reflect<CanvasScaler>& r);
};

// scale = 2^(lerp(log2(w / refW), log2(h / refH), match)).
float canvasScaleFor(Vec2 screen, Vec2 reference, float match);

// The screen size the toolkit lays out for (renderer's screen, 1280x720 without one).
Vec2 uiScreenSize(Engine& engine);

// Layout of one object: its rectangle in its parent's space and the map from that space
// to canvas units (p -> p * scale + offset).
struct UiPlacement {
  UiRect rect;         // in the parent's (unscaled) space
  Vec2 scale{1.0f};    // accumulated scale of this object and its parents
  Vec2 offset{0.0f};
  UiRect canvasRect() const { return {rect.min * scale + offset, rect.max * scale + offset}; }
  bool valid = false;  // false when the object is not under a canvas
};

// Placement of the root canvas of a tree.
UiPlacement canvasRootPlacement(const Canvas& canvas, Vec2 screen);
// Placement of a child given its parent's.
UiPlacement childPlacement(const UiPlacement& parent, const GameObject& child);
// Placement of any object, walking up to its canvas.
UiPlacement placementOf(const GameObject& object);
// The root canvas above (or on) an object; nullptr when there is none.
Canvas* rootCanvasOf(const GameObject& object);
// Canvas units (y up) -> screen pixels (y down).
Vec2 canvasToScreen(Vec2 p, float scale, Vec2 screen);
Vec2 screenToCanvas(Vec2 p, float scale, Vec2 screen);

}  // namespace ts
