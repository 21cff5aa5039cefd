#pragma once
// platform/input: devices -> named virtual axes and buttons, keys and the pointer.
//
// Keyboard, mouse, SDL gamepads, the on-screen widgets (platform/input/on_screen_controls.h)
// and input scripts all feed one Input system. Whatever feeds it, the change is queued and
// applied at the start of the next frame (Input's onFrameBegin), where the
// pressed-this-frame and released-this-frame edges are computed: a change made during frame
// N, by a system that runs before Input or after it, or by any step, lands in frame N + 1,
// and every reader sees one state for the whole frame.
//
// An axis reads the strongest of its sources (keyboard, gamepad, mouse motion, virtual
// feed); a button is held while any of its sources holds it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/input/input_map.h"
#include "platform/input/keys.h"

union SDL_Event;

namespace ts {

class Input : public EngineSystem {
 public:
  explicit Input(InputMap map = InputMap::defaults());
  ~Input() override;

  // ---- Named axes and buttons ----
  // Smoothed value, usually -1..1 ("Mouse X"/"Mouse Y": motion this frame, unbounded).
  // An unknown name reads 0 with one error line.
  float axis(std::string_view name);
  // The same without keyboard smoothing: -1, 0 or 1 from keys.
  float axisRaw(std::string_view name);
  // Held now.
  bool button(std::string_view name);
  // Went down / up during this frame.
  bool buttonDown(std::string_view name);
  bool buttonUp(std::string_view name);
  bool hasAxis(std::string_view name) const;
  bool hasButton(std::string_view name) const;

  // ---- Keys and mouse buttons ----
  bool key(Key k) const;
  bool keyDown(Key k) const;
  bool keyUp(Key k) const;

  // ---- Pointer (mouse or touch) ----
  // Pixels, origin top-left, y down.
  Vec2 pointerPosition() const { return pointerPos_; }
  bool pointerHeld() const { return pointerHeld_; }
  // Went down / up during this frame.
  bool pointerPressed() const { return pointerPressed_; }
  bool pointerReleased() const { return pointerReleased_; }
  // A finger has touched the screen at some time in this run (SDL finger events, pointer
  // presses that SDL made from touches, script pointer lines marked "touch"). Mouse clicks
  // never count. Once seen it stays seen: the desktop key hints go away for good.
  bool touchSeen() const { return touchSeen_; }

  // ---- Desktop cursor (windowed runs; headless runs only keep the flags) ----
  void setCursorVisible(bool on);
  bool cursorVisible() const { return cursorVisible_; }
  // Locked: the cursor stays put and hidden, and only its motion counts ("Mouse X"/"Mouse Y").
  void setCursorLocked(bool on);
  bool cursorLocked() const { return cursorLocked_; }

  // ---- Feeds (widgets, scripts, game code); applied at the start of the next frame ----
  // Sets the virtual feed of an axis until changed. A new name makes a virtual-only axis.
  void setVirtualAxis(std::string_view name, float value);
  // Holds or releases the virtual feed of a button. A new name makes a virtual-only button.
  void setVirtualButton(std::string_view name, bool held);
  // Puts the virtual feed of a button into the released state (keys and gamepad still count).
  void releaseVirtualButton(std::string_view name);
  // A key or mouse button as if pressed or released on the device.
  void setKey(Key k, bool held);
  // Moves the pointer (pixels); `down` presses or releases it as the left mouse button does.
  void setPointer(Vec2 position, std::optional<bool> down = std::nullopt);
  // Notes that a touch screen is in use (see touchSeen); lands with the next frame.
  void noteTouch();

  // One SDL event from the window's event pump (keyboard, mouse, game controllers).
  // Device events are also reported to ScriptEvents::record as script lines.
  void onSdlEvent(const SDL_Event& event);

  // ---- The player's bindings ----
  // The map in use now, and the one the game shipped with (the project file's), for a reset.
  const InputMap& map() const { return map_; }
  const InputMap& defaultMap() const { return defaultMap_; }
  // Replaces the bindings of every axis and button the map names, from this frame on (a
  // button held only by a key it lost goes up). Names it leaves out keep theirs.
  void setMap(InputMap map);
  // The keys of one button; false (and nothing changes) when there is no such button.
  bool rebindButton(std::string_view name, std::vector<Key> keys);
  // Counts changes of the bindings, so that key labels know when to write themselves again.
  int mapRevision() const { return mapRevision_; }
  // The first key or mouse button that went down during this frame (Key::None: none did),
  // for a screen that waits for the key to bind.
  Key firstKeyDown() const;
  // A factor on everything an axis reads (the player's look sensitivity; negative inverts),
  // 1 by default. Unknown names make a virtual-only axis, as feeds do.
  void setAxisScale(std::string_view name, float scale);
  float axisScale(std::string_view name) const;

  void onFrameBegin(Engine& engine) override;

  struct Impl;

 private:
  friend Input& installInput(Engine& engine);
  struct AxisState;
  struct ButtonState;
  AxisState* findAxis(std::string_view name);
  ButtonState* findButton(std::string_view name);
  AxisState& axisOrCreate(std::string_view name);
  ButtonState& buttonOrCreate(std::string_view name);
  void unknown(const char* what, std::string_view name);

  InputMap map_;
  InputMap defaultMap_;
  int mapRevision_ = 0;
  std::unique_ptr<Impl> impl_;
  Vec2 pointerPos_{0.0f};
  bool pointerHeld_ = false;
  bool pointerPressed_ = false;
  bool pointerReleased_ = false;
  bool touchSeen_ = false;
  bool cursorVisible_ = true;
  bool cursorLocked_ = false;
  bool windowed_ = false;
};

// Adds the Input system (once; later calls return the same one) with the mapping from the
// project's "input" section, and registers the input-script handlers for "axis", "button",
// "key" and "pointer", with checkers that refuse axis and button names absent from that
// mapping and key names absent from keys.h before a run starts. Windowed runs also start SDL's game-controller support; the
// presentation code passes the renderer's SDL events to onSdlEvent. Headless runs are fed
// by scripts and widgets only.
Input& installInput(Engine& engine);

}  // namespace ts
