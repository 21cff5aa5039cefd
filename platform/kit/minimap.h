#pragma once
// The minimap: markers on scene objects (enemy areas, shooting enemies) and a round or
// square map widget in the HUD that shows them around the player.
//
// A `MinimapMarker` sits on the object it marks; the map reads the object's world
// position every time it draws, so markers follow their objects for free. The widget is
// a `Graphic` under a canvas (it needs a RectTransform), so it draws through the
// toolkit's own drawing path, in hierarchy order with the rest of the HUD.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace ts {

// An icon for one object on the minimap.
class MinimapMarker : public Component {
 public:
  // ---- Designer fields ----
  // Icon drawn at the object's place; null: the plain round dot (ui/minimap_dot).
  std::shared_ptr<Sprite> icon;
  Color color{1.0f, 0.2f, 0.2f, 1.0f};
  // Width and height of the icon on the map, canvas units.
  float size = 12.0f;
  // Shown on the map. The game hides a marker before removing it.
  bool visible = true;

  // Takes the marker off the map; the marked object stays.
  void Hide() { visible = false; }
  void Show() { visible = true; }
  void SetVisible(bool on) { visible = on; }
  // Destroys this marker component only (at the end of the frame, like every
  // destruction); the marked object and its other components stay.
  void Remove();

  static void reflect(Reflect<MinimapMarker>& r);
};

enum class MinimapShape { Round, Square };
template <>
struct EnumNames<MinimapShape> {
  static constexpr std::pair<const char*, MinimapShape> members[] = {
      {"Round", MinimapShape::Round}, {"Square", MinimapShape::Square}};
};

// One marker as the widget places it this frame.
struct MinimapPlacement {
  MinimapMarker* marker = nullptr;
  Vec2 center{0.0f};  // screen pixels, origin top-left, y down
  float size = 0.0f;  // pixels across
};

// The map. Its rectangle's centre is the player; the shorter side spans 2 x `range`
// metres. `color` tints the background.
class MinimapWidget : public Graphic {
 public:
  // ---- Designer fields ----
  // The object at the centre; null: the first active object tagged "Player", looked up
  // whenever the one found before is gone.
  ObjectRef target;
  // Metres from the centre to the map's edge.
  float range = 60.0f;
  MinimapShape shape = MinimapShape::Round;
  // On: the target's heading points up and the world turns under it. Off: north (+Z)
  // points up.
  bool rotateWithTarget = true;
  // Background; null: ui/minimap_round or ui/minimap_square by `shape`.
  std::shared_ptr<Sprite> background;
  // Arrow at the centre for the target; null: ui/minimap_arrow.
  std::shared_ptr<Sprite> targetIcon;
  Color targetColor{1.0f, 1.0f, 1.0f, 1.0f};
  // Width and height of the target's arrow, canvas units (0 hides it).
  float targetIconSize = 16.0f;

  MinimapWidget();

  // The object the map is centred on now (nullptr when there is none).
  GameObject* centreObject();
  // Where a world point falls on a map drawn in `screenRect` (pixels, x, y, w, h), in
  // screen pixels; nullopt when it lies beyond `range` (outside the disc or square).
  std::optional<Vec2> mapPoint(Vec3 world, Vec4 screenRect);
  // Every visible marker inside the range, placed for `screenRect`; `scale` is canvas
  // units -> pixels.
  std::vector<MinimapPlacement> placements(Vec4 screenRect, float scale);

  void buildGeometry(Vec4 screenRect, Color tint, float scale, std::vector<Vertex2D>& out,
                     const Texture*& texture) override;
  // Background, markers, then the target's arrow (one batch per texture).
  void draw(Draw2D& d, Vec4 screenRect, Color tint, float scale) override;
  static void reflect(Reflect<MinimapWidget>& r);

 private:
  std::shared_ptr<Sprite> builtIn(const char* path);
  ObjectRef found_;
  std::map<std::string, std::shared_ptr<Sprite>> builtIns_;
  // Every marker of the world in hierarchy order, found again only when the world's
  // objects or components change (World::structureVersion), not every frame.
  std::vector<Ref<MinimapMarker>> markers_;
  uint64_t markersVersion_ = ~uint64_t{0};
};

// Registers MinimapMarker and MinimapWidget.
void registerMinimapComponents();

}  // namespace ts
