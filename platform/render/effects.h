#pragma once
// CPU particle effects and the weapon-trail ribbon. Both simulate in game time (they
// freeze at time scale 0) during the late frame step and draw as unlit, blended
// triangles.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/render/components.h"
#include "platform/render/texture.h"

namespace ts {

struct Particle {
  Vec3 position{0.0f};  // world space, metres
  Vec3 velocity{0.0f};  // metres per second
  float age = 0.0f;     // seconds
  float lifetime = 1.0f;
};

// A particle that struck a physics shape.
struct ParticleCollisionEvent {
  Vec3 intersection{0.0f};  // world point, metres
  Vec3 normal{0.0f};        // surface normal there
  Vec3 velocity{0.0f};      // the particle's velocity when it struck, m/s
  ObjectRef other;          // the object it struck
};

// First shape along a segment, as the physics module answers it.
struct ParticleRayHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  GameObject* object = nullptr;
};
using ParticleRaycast =
    std::function<std::optional<ParticleRayHit>(Engine&, Vec3 from, Vec3 to, uint32_t layerMask)>;
// Supplies the collision query of particle effects (the app wires it to physics; without
// one, particles pass through everything).
void setParticleRaycast(ParticleRaycast raycast);

// A stream of particles leaving its object along +Z in a cone. With `collide` set,
// particles that strike a shape on `collisionMask` end there (or bounce with `bounce` > 0),
// and the message "onParticleCollision" (the struck object) goes to the effect's object,
// "onParticleCollision" (the effect's object) to the struck one, once per frame and object.
class ParticleEffect : public Drawable {
 public:
  // Scene fields.
  bool playOnAwake = true;
  bool looping = true;
  float duration = 5.0f;       // seconds of emission per play when not looping
  float emissionRate = 10.0f;  // particles per second
  int burst = 0;               // particles emitted at once when play starts
  float lifetime = 1.0f;       // seconds each particle lives
  float speed = 5.0f;          // metres per second at birth
  float spread = 25.0f;        // half-angle of the emission cone, degrees
  float size = 0.2f;           // metres across
  float gravity = 0.0f;        // multiplier of 9.81 m/s^2 downwards
  int maxParticles = 1000;
  Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};  // colour over life: start to end
  std::shared_ptr<Texture> texture;
  bool collide = false;
  int collisionMask = -1;  // layer bits; -1 every layer
  float bounce = 0.0f;     // share of speed kept on a hit; 0 ends the particle

  // Starts emitting (again) from the beginning.
  void play();
  // Stops emitting; living particles finish their lives.
  void stop();
  // Stops and removes every particle at once.
  void clear();
  // Emits now.
  void emit(int count);
  // True from play() until emission ended and the last particle died.
  bool isPlaying() const { return playing_ || !particles_.empty(); }
  bool isEmitting() const { return playing_; }
  const std::vector<Particle>& particles() const { return particles_; }
  Color colorAt(float lifeFraction) const;
  // This frame's collisions against `other` (all of them when null), appended to `out`;
  // returns how many.
  int collisionEvents(const GameObject* other, std::vector<ParticleCollisionEvent>& out) const;

  void onEnable() override;
  void onDisable() override;
  void onLateFrame() override;
  // Advances the simulation by `dt` game seconds (the late frame step calls it).
  void simulate(float dt);
  Bounds worldBounds() const override;

  static void reflect(Reflect<ParticleEffect>& r);

 private:
  std::vector<Particle> particles_;
  std::vector<ParticleCollisionEvent> collisions_;
  bool playing_ = false;
  float playTime_ = 0.0f;
  float emitDebt_ = 0.0f;
  uint32_t seed_ = 0;
  uint32_t rand();
  float rand01();
};

struct TrailPoint {
  Vec3 position{0.0f};  // world space
  Vec3 up{0.0f};        // half-width offset of the ribbon's edge, world space
  float age = 0.0f;     // seconds
};

// A ribbon behind a moving node (a blade, a fist): while `emit` is on it records the
// node's position each frame it moved; points fade and vanish after `lifetime`.
class TrailRibbon : public Drawable {
 public:
  bool emit = true;
  float lifetime = 0.3f;      // seconds a point lives
  float width = 0.3f;         // metres, along the node's local up
  float minDistance = 0.02f;  // metres moved before a new point
  Color startColor{1.0f, 1.0f, 1.0f, 0.8f};
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
  std::shared_ptr<Texture> texture;

  const std::deque<TrailPoint>& points() const { return points_; }
  void clear() { points_.clear(); }
  void setEmit(bool on) { emit = on; }

  void onLateFrame() override;
  void simulate(float dt);
  Bounds worldBounds() const override;
  static void reflect(Reflect<TrailRibbon>& r);

 private:
  std::deque<TrailPoint> points_;
};

}  // namespace ts
