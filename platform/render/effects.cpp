/*
 * Simulates two effects in world space: particles shot from an object's pose and a ribbon of
 * positions recorded behind it. In the late frame step both advance by the engine's delta time,
 * ageing old elements first and adding new ones last, so what a step adds starts at age zero.
 * Particles also query one raycast shared by all effects, gather the hits and message both objects
 * before expired particles are removed.
 */
#include "platform/render/effects.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace ts {

namespace {
// Built on first use and empty until set; simulate tests for that before calling it.
ParticleRaycast& particleRaycast() {
  static ParticleRaycast fn;
  return fn;
}
Color lerpColor(const Color& a, const Color& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// ---- ParticleEffect ----

void setParticleRaycast(ParticleRaycast raycast) { particleRaycast() = std::move(raycast); }

int ParticleEffect::collisionEvents(const GameObject* other, std::vector<ParticleCollisionEvent>& out) const {
  int n = 0;
  for (const ParticleCollisionEvent& e : collisions_)
    if (!other || e.other.get() == other) {
      out.push_back(e);
      ++n;
    }
  return n;
}

uint32_t ParticleEffect::rand() {
  // xorshift32: effects keep their own sequence so they never disturb the game's.
  seed_ ^= seed_ << 13;
  // Zero would map to itself for ever, so the seed must be nonzero before the first draw.
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return seed_;
}

// Keeps the top 24 bits, which a float holds exactly, and divides by 2^24, so the result reaches 0
// but never 1.
float ParticleEffect::rand01() { return static_cast<float>(rand() >> 8) / 16777216.0f; }

Color ParticleEffect::colorAt(float lifeFraction) const { return lerpColor(startColor, endColor, lifeFraction); }

void ParticleEffect::onEnable() {
  // A seed already set is kept, so enabling again continues the sequence instead of repeating it.
  // The handle index makes effects of one run differ.
  if (seed_ == 0) {
    seed_ = static_cast<uint32_t>(engine().config().seed * 2654435761u) ^ (handleId().index * 0x9E3779B9u);
    if (seed_ == 0) seed_ = 0x1234567u;
  }
  if (playOnAwake) play();
}

void ParticleEffect::onDisable() { clear(); }

void ParticleEffect::play() {
  // Covers a play() that comes before onEnable has seeded the effect.
  if (seed_ == 0) seed_ = 0x2545F491u ^ handleId().index;
  playing_ = true;
  playTime_ = 0.0f;
  emitDebt_ = 0.0f;
  // Living particles from an earlier play stay and count towards maxParticles, which can cut the
  // burst short.
  if (burst > 0) emit(burst);
}

void ParticleEffect::stop() { playing_ = false; }

void ParticleEffect::clear() {
  playing_ = false;
  particles_.clear();
}

void ParticleEffect::emit(int count) {
  const GameObject& o = gameObject();
  const Vec3 origin = o.position();
  const Quat rot = o.rotation();
  // Spread 0 gives cosine 1, so all fly straight along +Z; 180 gives -1, the whole sphere. At 60
  // degrees z runs from 0.5 up to 1.
  const float cosSpread = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // Uniform over the cone's cap around +Z.
    float z = cosSpread + (1.0f - cosSpread) * rand01();
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    float phi = rand01() * 6.2831853f;
    Vec3 dir = rot * Vec3(r * std::cos(phi), r * std::sin(phi), z);
    particles_.push_back(Particle{origin, dir * speed, 0.0f, lifetime});
  }
}

void ParticleEffect::simulate(float dt) {
  if (dt <= 0.0f) return;
  const Vec3 g(0.0f, -9.81f * gravity, 0.0f);
  collisions_.clear();
  const ParticleRaycast& ray = particleRaycast();
  const bool colliding = collide && ray;
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity changes before position, so this step's gravity already counts in the segment
    // tested for hits.
    p.velocity += g * dt;
    const Vec3 next = p.position + p.velocity * dt;
    if (colliding && p.age < p.lifetime) {
      if (auto hit = ray(engine(), p.position, next, static_cast<uint32_t>(collisionMask)); hit && hit->object) {
        // Recorded before the bounce below, so the event holds the incoming velocity.
        collisions_.push_back(ParticleCollisionEvent{hit->point, hit->normal, p.velocity, ObjectRef(hit->object)});
        if (bounce > 0.0f) {
          p.velocity = glm::reflect(p.velocity, hit->normal) * bounce;
          // Lifted a millimetre off the surface so the next segment does not start on it; the rest
          // of this step's motion is dropped.
          p.position = hit->point + hit->normal * 1e-3f;
        } else {
          p.position = hit->point;
          // Marks it expired, so the erase below removes it in this same step.
          p.age = p.lifetime;
        }
        continue;
      }
    }
    p.position = next;
  }
  if (!collisions_.empty()) {
    // One message per struck object and frame, to both sides (the handlers read the events).
    std::vector<ObjectRef> struck;
    for (const ParticleCollisionEvent& e : collisions_)
      if (std::find(struck.begin(), struck.end(), e.other) == struck.end()) struck.push_back(e.other);
    // Events striking A, A and B give one exchange with A and one with B. References are resolved
    // again before each send, and null ones are skipped.
    ObjectRef self(&gameObject());
    for (const ObjectRef& o : struck) {
      if (GameObject* me = self.get()) me->sendMessage("onParticleCollision", Value(o));
      if (GameObject* other = o.get()) other->sendMessage("onParticleCollision", Value(self));
    }
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  playTime_ += dt;
  float emitTime = dt;
  if (!looping && playTime_ >= duration) {
    // Only the part of the step inside the duration emits: with duration 5, going from 4.75 to
    // 5.25 leaves 0.25 of the 0.5 seconds.
    emitTime -= playTime_ - duration;
    playing_ = false;
  }
  // Carries fractions between frames: rate 10 over 0.125 s gives 1.25, so one particle now and
  // 0.25 kept. Particles refused by maxParticles are not owed later.
  emitDebt_ += std::max(0.0f, emitTime) * std::max(0.0f, emissionRate);
  int n = static_cast<int>(emitDebt_);
  emitDebt_ -= static_cast<float>(n);
  if (n > 0) emit(n);
}

void ParticleEffect::onLateFrame() { simulate(engine().time().deltaTime()); }

Bounds ParticleEffect::worldBounds() const {
  Bounds b;
  for (const Particle& p : particles_) b.add(p.position);
  if (b.valid) {
    // Positions are centres, so the box grows by size on each side; with no particles it stays
    // invalid.
    b.min -= Vec3(size);
    b.max += Vec3(size);
  }
  return b;
}

void ParticleEffect::reflect(Reflect<ParticleEffect>& r) {
  r.field("playOnAwake", &ParticleEffect::playOnAwake)
      .field("looping", &ParticleEffect::looping)
      .field("duration", &ParticleEffect::duration)
      .field("emissionRate", &ParticleEffect::emissionRate)
      .field("burst", &ParticleEffect::burst)
      .field("lifetime", &ParticleEffect::lifetime)
      .field("speed", &ParticleEffect::speed)
      .field("spread", &ParticleEffect::spread)
      .field("size", &ParticleEffect::size)
      .field("gravity", &ParticleEffect::gravity)
      .field("maxParticles", &ParticleEffect::maxParticles)
      .field("startColor", &ParticleEffect::startColor)
      .field("endColor", &ParticleEffect::endColor)
      .field("texture", &ParticleEffect::texture)
      .field("collide", &ParticleEffect::collide)
      .field("collisionMask", &ParticleEffect::collisionMask)
      .field("bounce", &ParticleEffect::bounce);
  r.op("Play", &ParticleEffect::play).op("Stop", &ParticleEffect::stop).op("Clear", &ParticleEffect::clear);
}

// ---- TrailRibbon ----

void TrailRibbon::simulate(float dt) {
  // Points are appended in time order and age equally, so the oldest is at the front and expiry
  // only needs to pop there.
  for (TrailPoint& p : points_) p.age += std::max(0.0f, dt);
  while (!points_.empty() && points_.front().age >= lifetime) points_.pop_front();
  if (!emit) return;
  const GameObject& o = gameObject();
  const Vec3 pos = o.position();
  // Measured from the last recorded point, not the last frame, so slow movement adds up until it
  // reaches minDistance. Width 0.3 stores an offset of 0.15, fixed when the point is made.
  if (points_.empty() || glm::length(pos - points_.back().position) >= minDistance)
    points_.push_back(TrailPoint{pos, o.up() * (width * 0.5f), 0.0f});
}

void TrailRibbon::onLateFrame() { simulate(engine().time().deltaTime()); }

Bounds TrailRibbon::worldBounds() const {
  Bounds b;
  for (const TrailPoint& p : points_) {
    b.add(p.position + p.up);
    b.add(p.position - p.up);
  }
  return b;
}

void TrailRibbon::reflect(Reflect<TrailRibbon>& r) {
  r.field("emit", &TrailRibbon::emit)
      .field("lifetime", &TrailRibbon::lifetime)
      .field("width", &TrailRibbon::width)
      .field("minDistance", &TrailRibbon::minDistance)
      .field("startColor", &TrailRibbon::startColor)
      .field("endColor", &TrailRibbon::endColor)
      .field("texture", &TrailRibbon::texture);
  r.op("Clear", &TrailRibbon::clear).op("SetEmit", &TrailRibbon::setEmit);
}

}  // namespace ts
