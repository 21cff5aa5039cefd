/*
 * Turns device events, widget feeds and script input into named axes, buttons, keys and a pointer
 * that stay steady through a frame. The feeds and onSdlEvent do not touch that state: they queue a
 * Change stamped with the current frame number. onFrameBegin then clears the last frame's edges,
 * applies the changes from earlier frames in the order they came, and computes the axes last from
 * the result. The readers only look up what it left behind. Bindings live twice, in map_ for
 * callers and recording and in the per-name states for evaluation, and setMap keeps the two in
 * step.
 */
#include "platform/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/core/log.h"
#include "platform/core/script_events.h"

namespace ts {

// Working state of one named axis. Only the keyboard part carries over from frame to frame by
// smoothing; virt stays until the next feed, and value and raw are computed anew in onFrameBegin.
// Replacing b in setMap leaves the rest alone, so the player's scale survives a rebind.
struct Input::AxisState {
  AxisBinding b;
  float keyboard = 0.0f;  // smoothed keyboard part
  float virt = 0.0f;      // widgets and scripts
  float value = 0.0f;
  float raw = 0.0f;
  float scale = 1.0f;  // the player's factor on every source
};

// Working state of one named button. held is the combined result of all sources, kept so that
// refresh can tell a real change from one source taking over from another; virt is the feed from
// widgets and scripts alone.
struct Input::ButtonState {
  ButtonBinding b;
  bool virt = false;
  bool held = false;
  bool down = false;
  bool up = false;
};

namespace {

// One queued change, applied at the start of the next frame.
struct Change {
  // The type decides which fields below count: KeyChange reads a and flag, PadAxis reads a, b and
  // value, PadRemoved reads only a, and FocusLost and Touch read none.
  enum Type { KeyChange, PadButton, PadAxis, PadRemoved, PointerMove, PointerButton, VirtualAxis, VirtualButton, FocusLost, Touch };
  Type type;
  int64_t frame = 0;  // frame during which it came in; applied at the start of a later one
  int a = 0;  // key, or gamepad instance
  int b = 0;  // gamepad button or axis
  float value = 0.0f;
  bool flag = false;
  // False for moves from setPointer, which know only a position; the motion is then worked out
  // from the previous pointer position.
  bool hasDelta = false;
  Vec2 pos{0.0f};
  Vec2 delta{0.0f};
  std::string name;
};

// Picks the value farthest from zero and keeps its sign: {0.3, -0.8, 0.5} gives -0.8. On a tie the
// earlier value wins, so {1, -1} gives 1, and an empty list gives 0.
float strongest(std::initializer_list<float> values) {
  float best = 0.0f;
  for (float v : values)
    if (std::fabs(v) > std::fabs(best)) best = v;
  return best;
}

// Stick value after the dead zone, rescaled so the live range still spans 0..1.
float shapeStick(const AxisBinding& a, float v) {
  // With a dead zone of 0.2 and a scale of 1, a stick at 0.1 reads 0 and one at -0.6 reads -(0.6 -
  // 0.2) / 0.8 = -0.5. Input stays within -1..1, so a dead zone of 1 returns here before the
  // division by zero.
  float m = std::fabs(v);
  if (m <= a.gamepadDeadZone) return 0.0f;
  float out = std::copysign((m - a.gamepadDeadZone) / (1.0f - a.gamepadDeadZone), v);
  if (a.gamepadInvert) out = -out;
  return out * a.gamepadScale;
}

// The negative end of int16_t reaches -32768, one step past -32767, so the clamp keeps full
// deflection at exactly -1.
float stickFromSdl(int16_t v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

// The letter and digit ranges are mapped by offset, so Key must keep A to Z and Alpha0 to Alpha9
// consecutive and in order: SDLK_c becomes Key::A + 2. Keys not listed give Key::None, which
// onSdlEvent drops.
Key keyFromSdl(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (sym - SDLK_0));
  switch (sym) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;  // the phone's back key
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_F3: return Key::F3;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    default: return Key::None;
  }
}

// Pixels, whole numbers when they are (mouse positions always are).
Json pixelJson(float v) {
  // Rounds to a tenth of a pixel first, so 12.04 is written as the integer 12 and 12.26 as 12.3.
  float r = std::round(v * 10.0f) / 10.0f;
  if (r == std::floor(r)) return Json(static_cast<int>(r));
  return Json(r);
}
Json pointerJson(Vec2 p) { return Json::array({pixelJson(p.x), pixelJson(p.y)}); }

}  // namespace

struct Input::Impl {
  std::vector<std::unique_ptr<AxisState>> axes;
  std::vector<std::unique_ptr<ButtonState>> buttons;
  bool keyHeld[kKeyCount] = {};
  bool keyDown[kKeyCount] = {};
  bool keyUp[kKeyCount] = {};
  Key firstDown = Key::None;  // first key down this frame
  // Keyed by pad as well as button, so that releasing a button on one pad does not release the
  // same button held on another.
  std::set<std::pair<int, int>> padHeld;         // (instance, button)
  std::map<std::pair<int, int>, float> padAxes;  // (instance, axis) -> -1..1
  std::vector<Change> queue;
  std::map<int, SDL_GameController*> controllers;
  bool ownsControllerSubsystem = false;
  std::map<std::string, float> recordedAxis;  // last recorded gamepad value per named axis
  std::set<std::string, std::less<>> reported;  // unknown names already logged
  Vec2 mouseDelta{0.0f};
  Engine* engine = nullptr;

  // Every change waits for the next frame start, whichever system or step sent it and
  // whether that ran before or after Input this frame.
  void push(Change c) {
    // Before the system is installed or has begun a frame, the current engine supplies the frame
    // number. With no engine at all the stamp is 0, which makes the change due at the first frame
    // numbered above 0.
    Engine* e = engine ? engine : Engine::currentOrNull();
    c.frame = e ? e->time().frameCount() : 0;
    queue.push_back(std::move(c));
  }

  bool anyHeld(const std::vector<Key>& keys) const {
    for (Key k : keys)
      if (keyHeld[static_cast<int>(k)]) return true;
    return false;
  }
  // Recomputes a button from all its sources and raises an edge only if the combined state
  // changed. If a key and a pad button both hold it, letting go of one gives no up edge. A press
  // and release applied in the same frame leave down and up both true and held false, so a quick
  // tap is not lost.
  void refresh(ButtonState& s) {
    bool held = s.virt || anyHeld(s.b.keys);
    for (int btn : s.b.gamepadButtons)
      for (const auto& [inst, b] : padHeld) held = held || b == btn;
    if (held == s.held) return;
    s.held = held;
    (held ? s.down : s.up) = true;
  }
  void refreshAll() {
    for (auto& b : buttons) refresh(*b);
  }
  void setKey(Key k, bool held) {
    int i = static_cast<int>(k);
    // Rejects Key::None and numbers outside the arrays, and ignores a repeated state so that it
    // makes no second edge.
    if (i <= 0 || i >= kKeyCount || keyHeld[i] == held) return;
    keyHeld[i] = held;
    (held ? keyDown[i] : keyUp[i]) = true;
    // Only the first press of the frame is kept; later ones in the same frame still set their own
    // keyDown.
    if (held && firstDown == Key::None) firstDown = k;
    for (auto& b : buttons)
      if (std::find(b->b.keys.begin(), b->b.keys.end(), k) != b->b.keys.end()) refresh(*b);
  }
  // Matches on the axis number and not on the pad, so every connected pad can drive the axis. Each
  // reading is shaped before the comparison, so a stick resting inside its dead zone counts as 0.
  float padValue(const AxisBinding& a) const {
    float v = 0.0f;
    for (const auto& [key, value] : padAxes)
      if (key.second == a.gamepadAxis) v = strongest({v, shapeStick(a, value)});
    return v;
  }
};

// Members are initialised in the order they are declared, so defaultMap_ must stay declared after
// map_, which it copies. The states are held by pointer, so references to them stay valid when a
// later name makes the vectors grow.
Input::Input(InputMap map) : map_(std::move(map)), defaultMap_(map_), impl_(std::make_unique<Impl>()) {
  for (const auto& a : map_.axes) {
    impl_->axes.push_back(std::make_unique<AxisState>());
    impl_->axes.back()->b = a;
  }
  for (const auto& b : map_.buttons) {
    impl_->buttons.push_back(std::make_unique<ButtonState>());
    impl_->buttons.back()->b = b;
  }
}

Input::~Input() {
  // Controllers have to be closed while the subsystem still runs, and the subsystem is quit only
  // if installInput started it here.
  for (auto& [inst, c] : impl_->controllers) SDL_GameControllerClose(c);
  if (impl_->ownsControllerSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Input::AxisState* Input::findAxis(std::string_view name) {
  for (auto& a : impl_->axes)
    if (a->b.name == name) return a.get();
  return nullptr;
}

Input::ButtonState* Input::findButton(std::string_view name) {
  for (auto& b : impl_->buttons)
    if (b->b.name == name) return b.get();
  return nullptr;
}

// A name created here gets a default binding and is not added to map_, so it is a virtual-only
// axis until setMap names it.
Input::AxisState& Input::axisOrCreate(std::string_view name) {
  if (AxisState* a = findAxis(name)) return *a;
  impl_->axes.push_back(std::make_unique<AxisState>());
  impl_->axes.back()->b.name = std::string(name);
  return *impl_->axes.back();
}

// As with axes, a new name stays out of map_; rebindButton therefore returns false for a button
// that exists only through its virtual feed.
Input::ButtonState& Input::buttonOrCreate(std::string_view name) {
  if (ButtonState* b = findButton(name)) return *b;
  impl_->buttons.push_back(std::make_unique<ButtonState>());
  impl_->buttons.back()->b.name = std::string(name);
  return *impl_->buttons.back();
}

void Input::unknown(const char* what, std::string_view name) {
  // The kind is part of the key, so "Fire" asked for as an axis and as a button is logged once for
  // each. Readers may ask every frame, and without this record the log would get a line each time.
  std::string key = std::string(what) + ":" + std::string(name);
  if (impl_->reported.count(key)) return;
  impl_->reported.insert(key);
  Log::error("Input: unknown ", what, " \"", name, "\"; it reads as not pressed");
}

float Input::axis(std::string_view name) {
  if (AxisState* a = findAxis(name)) return a->value;
  unknown("axis", name);
  return 0.0f;
}

float Input::axisRaw(std::string_view name) {
  if (AxisState* a = findAxis(name)) return a->raw;
  unknown("axis", name);
  return 0.0f;
}

bool Input::button(std::string_view name) {
  if (ButtonState* b = findButton(name)) return b->held;
  unknown("button", name);
  return false;
}

bool Input::buttonDown(std::string_view name) {
  if (ButtonState* b = findButton(name)) return b->down;
  unknown("button", name);
  return false;
}

bool Input::buttonUp(std::string_view name) {
  if (ButtonState* b = findButton(name)) return b->up;
  unknown("button", name);
  return false;
}

bool Input::hasAxis(std::string_view name) const { return const_cast<Input*>(this)->findAxis(name) != nullptr; }
bool Input::hasButton(std::string_view name) const { return const_cast<Input*>(this)->findButton(name) != nullptr; }

bool Input::key(Key k) const { return impl_->keyHeld[static_cast<int>(k)]; }
bool Input::keyDown(Key k) const { return impl_->keyDown[static_cast<int>(k)]; }
bool Input::keyUp(Key k) const { return impl_->keyUp[static_cast<int>(k)]; }

// Changes only the bindings: virtual feeds, smoothing and scales carry on, and names new to the
// map are added. defaultMap_ stays as it was, so it can be passed back in as a reset.
void Input::setMap(InputMap map) {
  for (const AxisBinding& a : map.axes) {
    axisOrCreate(a.name).b = a;
    auto same = [&](const auto& m) { return m.name == a.name; };
    if (auto it = std::find_if(map_.axes.begin(), map_.axes.end(), same); it != map_.axes.end()) *it = a;
    else map_.axes.push_back(a);
  }
  for (const ButtonBinding& b : map.buttons) {
    buttonOrCreate(b.name).b = b;
    auto same = [&](const auto& m) { return m.name == b.name; };
    if (auto it = std::find_if(map_.buttons.begin(), map_.buttons.end(), same); it != map_.buttons.end()) *it = b;
    else map_.buttons.push_back(b);
  }
  // Runs after all bindings are in place and takes effect at once, not through the queue. A button
  // that gains a key already held goes down in this frame, and the next onFrameBegin clears that
  // edge.
  impl_->refreshAll();
  // KeyHint compares this number each frame and rewrites its label when it differs.
  ++mapRevision_;
}

bool Input::rebindButton(std::string_view name, std::vector<Key> keys) {
  const ButtonBinding* current = map_.button(name);
  if (!current) return false;
  InputMap m;
  // Copies the whole binding so that the gamepad buttons survive, and does so before setMap
  // overwrites the entry that current points to. The new keys replace the old list; they are not
  // added to it.
  m.buttons.push_back(*current);
  m.buttons.back().keys = std::move(keys);
  setMap(m);
  return true;
}

Key Input::firstKeyDown() const { return impl_->firstDown; }

void Input::setAxisScale(std::string_view name, float scale) {
  // An infinite or NaN factor would spoil every later reading of the axis, so it falls back to 1.
  axisOrCreate(name).scale = std::isfinite(scale) ? scale : 1.0f;
}

float Input::axisScale(std::string_view name) const {
  const AxisState* a = const_cast<Input*>(this)->findAxis(name);
  return a ? a->scale : 1.0f;
}

void Input::setCursorVisible(bool on) {
  if (on == cursorVisible_) return;
  cursorVisible_ = on;
  // While the cursor is locked only the wish is stored; setCursorLocked(false) applies it.
  if (windowed_ && !cursorLocked_) SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

void Input::setCursorLocked(bool on) {
  if (on == cursorLocked_) return;
  cursorLocked_ = on;
  if (!windowed_) return;
  if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0) Log::warn("Input: cannot lock the cursor (", SDL_GetError(), ")");
  // Applies any visibility change that was asked for while the cursor was locked.
  if (!on) SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
}

void Input::setVirtualAxis(std::string_view name, float value) {
  // The name is created right away although the value waits in the queue, so a read before the
  // next frame gives 0 and not an unknown-name error.
  axisOrCreate(name);
  Change c{Change::VirtualAxis};
  c.name = std::string(name);
  c.value = std::isfinite(value) ? value : 0.0f;
  impl_->push(std::move(c));
}

void Input::setVirtualButton(std::string_view name, bool held) {
  buttonOrCreate(name);
  Change c{Change::VirtualButton};
  c.name = std::string(name);
  c.flag = held;
  impl_->push(std::move(c));
}

void Input::releaseVirtualButton(std::string_view name) { setVirtualButton(name, false); }

void Input::setKey(Key k, bool held) {
  if (k == Key::None) return;
  Change c{Change::KeyChange};
  c.a = static_cast<int>(k);
  c.flag = held;
  impl_->push(c);
}

// Queues the move ahead of the press, and the queue keeps its order, so the press lands with the
// pointer already at its new place.
void Input::setPointer(Vec2 position, std::optional<bool> down) {
  Change m{Change::PointerMove};
  m.pos = position;
  impl_->push(m);
  if (down) {
    Change b{Change::PointerButton};
    b.flag = *down;
    impl_->push(b);
  }
}

void Input::noteTouch() { impl_->push(Change{Change::Touch}); }

void Input::onSdlEvent(const SDL_Event& e) {
  Impl& s = *impl_;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is not a new press; without this check a held key would fill the recording
      // with lines.
      if (e.key.repeat) return;
      // Alt+Enter switches fullscreen (the renderer's); it must not also press Submit on
      // the menu button that has the focus.
      if (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) return;
      Key k = keyFromSdl(e.key.keysym.sym);
      if (k == Key::None) return;
      bool down = e.type == SDL_KEYDOWN;
      setKey(k, down);
      ScriptEvents::record(Json{{"key", keyName(k)}, {"down", down}});
      return;
    }
    case SDL_MOUSEMOTION: {
      Change c{Change::PointerMove};
      c.pos = Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      // Relative motion is carried along because a locked cursor keeps its position while the
      // mouse still moves.
      c.delta = Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
      c.hasDelta = true;
      s.push(c);
      ScriptEvents::record(Json{{"pointer", pointerJson(c.pos)}});
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      Vec2 pos(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      // SDL turns the first finger into mouse events too; those say where they came from.
      const bool touch = e.button.which == SDL_TOUCH_MOUSEID;
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (touch) noteTouch();
        // Goes through the pointer and not through setKey; onFrameBegin sets Key::Mouse0 along
        // with it, so bindings on the left button work too.
        setPointer(pos, down);
        Json line{{"pointer", pointerJson(pos)}, {"down", down}};
        if (touch) line["touch"] = true;
        ScriptEvents::record(line);
      } else {
        Key k = e.button.button == SDL_BUTTON_RIGHT ? Key::Mouse1 : e.button.button == SDL_BUTTON_MIDDLE ? Key::Mouse2 : Key::None;
        if (k == Key::None) return;
        setKey(k, down);
        ScriptEvents::record(Json{{"key", keyName(k)}, {"down", down}});
      }
      return;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
      // For an added device, which is a device index; all later events carry the instance id, so
      // the controller is stored under that.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        int inst = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        // The same device can be announced twice. Opening it again only raises SDL's reference
        // count, so this close gives back the extra reference and the stored controller stays
        // open.
        if (s.controllers.count(inst)) SDL_GameControllerClose(c);
        else {
          s.controllers[inst] = c;
          Log::info("Input: game controller \"", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?", "\" connected");
        }
      }
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      int inst = e.cdevice.which;
      if (auto it = s.controllers.find(inst); it != s.controllers.end()) {
        SDL_GameControllerClose(it->second);
        s.controllers.erase(it);
      }
      // Queued even if the controller was never opened here. An unplugged pad may send no
      // releases, so its held buttons and stick values have to be dropped by instance.
      Change c{Change::PadRemoved};
      c.a = inst;
      s.push(c);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Change c{Change::PadButton};
      c.a = e.cbutton.which;
      c.b = e.cbutton.button;
      c.flag = e.type == SDL_CONTROLLERBUTTONDOWN;
      s.push(c);
      // Recorded under the game's button names, so a recording does not depend on the pad layout.
      // A pad button bound to two names writes two lines.
      for (const auto& b : map_.buttons)
        if (std::find(b.gamepadButtons.begin(), b.gamepadButtons.end(), c.b) != b.gamepadButtons.end())
          ScriptEvents::record(Json{{"button", b.name}, {"down", c.flag}});
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Change c{Change::PadAxis};
      c.a = e.caxis.which;
      c.b = e.caxis.axis;
      c.value = stickFromSdl(e.caxis.value);
      s.push(c);
      for (const auto& a : map_.axes) {
        if (a.gamepadAxis != c.b) continue;
        // Rounding to hundredths and skipping equal values keeps stick jitter out of the
        // recording: 0.501 followed by 0.504 writes 0.5 once.
        float v = std::round(shapeStick(a, c.value) * 100.0f) / 100.0f;
        auto it = s.recordedAxis.find(a.name);
        if (it != s.recordedAxis.end() && it->second == v) continue;
        s.recordedAxis[a.name] = v;
        ScriptEvents::record(Json{{"axis", a.name}, {"value", v}});
      }
      return;
    }
    case SDL_FINGERDOWN:
      // The position and press arrive as the mouse events SDL makes from the finger.
      noteTouch();
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.push(Change{Change::FocusLost});
      return;
    default:
      return;
  }
}

// The order matters: edges are cleared before changes are applied, or new presses would vanish,
// and axes are computed after all changes, so that they see the final keys, sticks and pointer
// motion.
void Input::onFrameBegin(Engine& engine) {
  Impl& s = *impl_;
  // Edges last one frame.
  std::fill(std::begin(s.keyDown), std::end(s.keyDown), false);
  std::fill(std::begin(s.keyUp), std::end(s.keyUp), false);
  s.firstDown = Key::None;
  for (auto& b : s.buttons) b->down = b->up = false;
  pointerPressed_ = pointerReleased_ = false;
  s.mouseDelta = Vec2(0.0f);

  s.engine = &engine;
  // Changes that came in during this frame (systems before Input) wait for the next one.
  const int64_t frame = engine.time().frameCount();
  std::vector<Change> queue;
  // In frame 12 a change stamped 11 is applied and one stamped 12 stays queued. The partition must
  // be stable, since a press and its release swapped around would leave the key held.
  auto firstLater = std::stable_partition(s.queue.begin(), s.queue.end(), [&](const Change& c) { return c.frame < frame; });
  queue.assign(std::make_move_iterator(s.queue.begin()), std::make_move_iterator(firstLater));
  s.queue.erase(s.queue.begin(), firstLater);
  for (const Change& c : queue) {
    switch (c.type) {
      case Change::KeyChange:
        s.setKey(static_cast<Key>(c.a), c.flag);
        break;
      case Change::PadButton: {
        auto key = std::make_pair(c.a, c.b);
        if (c.flag) s.padHeld.insert(key);
        else s.padHeld.erase(key);
        s.refreshAll();
        break;
      }
      case Change::PadAxis:
        // Stored unshaped, because one stick axis can feed several named axes, each with its own
        // dead zone, scale and inversion.
        s.padAxes[{c.a, c.b}] = c.value;
        break;
      case Change::PadRemoved:
        // The set holds (instance, button) pairs, while the map's entries wrap their pair as a
        // key, hence first.first in the next line.
        std::erase_if(s.padHeld, [&](const auto& k) { return k.first == c.a; });
        std::erase_if(s.padAxes, [&](const auto& k) { return k.first.first == c.a; });
        s.refreshAll();
        break;
      case Change::PointerMove:
        // Moves within a frame add up: from 100 to 104 and then to 110 gives 10. The old position
        // is needed here, so pointerPos_ is updated only afterwards.
        s.mouseDelta += c.hasDelta ? c.delta : c.pos - pointerPos_;
        pointerPos_ = c.pos;
        break;
      case Change::PointerButton:
        if (pointerHeld_ != c.flag) {
          pointerHeld_ = c.flag;
          (c.flag ? pointerPressed_ : pointerReleased_) = true;
        }
        // Mirrors the pointer into the key table, so key queries, firstKeyDown and button bindings
        // treat the press as Key::Mouse0.
        s.setKey(Key::Mouse0, c.flag);
        break;
      case Change::VirtualAxis:
        axisOrCreate(c.name).virt = c.value;
        break;
      case Change::VirtualButton: {
        ButtonState& b = buttonOrCreate(c.name);
        b.virt = c.flag;
        s.refresh(b);
        break;
      }
      case Change::Touch:
        touchSeen_ = true;
        break;
      case Change::FocusLost:
        // The window will not hear the releases, so release everything now.
        if (pointerHeld_) {
          pointerHeld_ = false;
          pointerReleased_ = true;
        }
        // Starts at 1 because 0 is Key::None. Going through setKey gives the releases their normal
        // up edges; virtual feeds are left alone, so a button they hold stays held.
        for (int k = 1; k < kKeyCount; ++k) s.setKey(static_cast<Key>(k), false);
        s.padHeld.clear();
        s.refreshAll();
        break;
    }
  }

  // Keyboard smoothing runs on unscaled time so menus still respond while the game is paused.
  const float dt = engine.time().unscaledDeltaTime();
  for (auto& ap : s.axes) {
    AxisState& a = *ap;
    const AxisBinding& b = a.b;
    // Opposite keys held together cancel to 0, and the axis then falls back through gravity as if
    // neither were pressed.
    float target = (s.anyHeld(b.positive) ? 1.0f : 0.0f) - (s.anyHeld(b.negative) ? 1.0f : 0.0f);
    if (target != 0.0f) {
      // Snap drops the old direction before moving. From 0.6 towards -1 with a step of 0.3, the
      // axis reaches -0.3 with snap and 0.3 without.
      if (b.snap && a.keyboard != 0.0f && std::signbit(a.keyboard) != std::signbit(target)) a.keyboard = 0.0f;
      // A sensitivity of zero or less means no smoothing: the axis jumps to its target. Gravity
      // works the same way on release.
      a.keyboard = b.sensitivity <= 0.0f ? target : moveTowards(a.keyboard, target, b.sensitivity * dt);
    } else {
      a.keyboard = b.gravity <= 0.0f ? 0.0f : moveTowards(a.keyboard, 0.0f, b.gravity * dt);
    }
    // The dead zone hides the value but leaves a.keyboard as it is. With a dead zone of 0.1 and
    // steps of 0.06, the axis reads 0 and then 0.12; cutting the stored value would hold it at 0
    // for good.
    float keyboard = std::fabs(a.keyboard) < b.deadZone ? 0.0f : a.keyboard;
    float pad = b.gamepadAxis >= 0 ? s.padValue(b) : 0.0f;
    // Mouse motion is already a distance per frame, so it is not multiplied by dt. Y is negated
    // because pixels count downwards, which makes moving the mouse up positive.
    float mouse = b.mouse == MouseAxis::X   ? s.mouseDelta.x * b.mouseSensitivity
                  : b.mouse == MouseAxis::Y ? -s.mouseDelta.y * b.mouseSensitivity
                                            : 0.0f;
    // The scale is applied after the strongest source is chosen, so it does not change which one
    // wins, and the result is not clamped: keyboard 0.5 and pad -0.8 with scale 2 give -1.6.
    a.value = strongest({keyboard, pad, a.virt, mouse}) * a.scale;
    // Differs from value only in using the unsmoothed key target, without the keyboard dead zone.
    a.raw = strongest({target, pad, a.virt, mouse}) * a.scale;
  }
}


void registerInputScriptHandlers();

Input& installInput(Engine& engine) {
  registerInputScriptHandlers();
  if (Input* in = engine.system<Input>()) return *in;
  const Project& project = engine.project();
  std::string file = project.file().empty() ? std::string("project.json") : project.file().string();
  auto input = std::make_unique<Input>(InputMap::fromJson(project.section("input"), file));
  // The engine takes ownership here, so the code below works through the reference and not the
  // emptied pointer.
  Input& ref = engine.addSystem(std::move(input));
  // Lets changes pushed before the first onFrameBegin be stamped with this engine's frame number.
  ref.impl_->engine = &engine;
  if (!engine.config().headless) {
    // Until this is set, the cursor setters store their flags without calling SDL, which is what
    // headless runs rely on.
    ref.windowed_ = true;
    // Controllers present at start arrive as device-added events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) ref.impl_->ownsControllerSubsystem = true;
    else Log::warn("Input: no game controller support (", SDL_GetError(), ")");
  }
  return ref;
}

}  // namespace ts
