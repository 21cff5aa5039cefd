#pragma once
// The navigation mesh and the crowd of agents that walk it. The mesh is built from the
// walkable shapes of the scene (NavSurface components: boxes or the object's mesh) in the
// animation phase of the frame that brought them on when the world holds an agent (after
// the level's start steps switched on what it uses), or earlier when something needs it
// first, and again whenever one is added, removed or moved. Agents move in the frame's animation phase.

#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace ts {

class NavAgent;
class NavSurface;

// How the mesh is cut from the geometry (metres, degrees). The agent sizes are the ones
// the mesh keeps clear of walls; each agent's own radius is used for avoidance.
struct NavSettings {
  float cellSize = 0.2f;       // horizontal voxel size (the finest; larger grounds get coarser)
  // Cells along the longer side of the geometry's bounds above which the cells grow, up to
  // agentRadius: building a 120 m street at 0.2 m cells costs several times what the
  // agents gain from it.
  int maxCellsAcross = 256;
  float cellHeight = 0.1f;     // vertical voxel size
  float agentHeight = 2.0f;    // headroom an agent needs
  float agentRadius = 0.4f;    // clearance kept from walls
  float agentMaxClimb = 0.4f;  // step height an agent walks up
  float maxSlope = 45.0f;      // steepest walkable slope
  int maxAgents = 512;
  float maxAgentRadius = 2.0f;
  // A surface that moves is picked up at most this often (seconds of game time); added
  // and removed surfaces are picked up at once.
  float movedSurfaceCheck = 1.0f;
};

class NavSystem : public EngineSystem {
 public:
  explicit NavSystem(NavSettings settings = {});
  ~NavSystem() override;

  // Agents move here, after the frame steps, with the frame's game time (seconds). A mesh
  // whose surfaces came or went is built here too when the world holds an agent, on or
  // off, so that the frame that loads a level pays for it rather than the one where the
  // first enemy sets off.
  void onAnimate(Engine& engine, float dt) override;
  void onSceneUnload(Engine& engine) override;

  const NavSettings& settings() const { return settings_; }
  // Builds the mesh now from every enabled NavSurface; false (and a warning) when
  // there is nothing walkable.
  bool build(Engine& engine);
  // Builds when the surfaces changed since the last build.
  void ensureBuilt(Engine& engine);
  bool hasMesh() const;
  int polygonCount() const;
  // Horizontal cell size of the current mesh, metres (0 without one).
  float builtCellSize() const;
  // Meshes built since the system was made.
  int buildCount() const { return meshVersion_; }
  // Nearest point of the mesh within `maxDistance` metres of `position`.
  bool samplePosition(Vec3 position, float maxDistance, Vec3& out) const;
  // Corner points of the shortest walkable way from `from` to `to` (both ends
  // included); false when either end is off the mesh or no way exists.
  bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
  // Length of that way in metres, or a negative number when there is none.
  float pathLength(Vec3 from, Vec3 to) const;

  // ---- Component side ----
  void addSurface(NavSurface* s);
  void removeSurface(NavSurface* s);
  void addAgent(NavAgent* a);
  void removeAgent(NavAgent* a);
  // Number of agents on the crowd after the last update.
  int activeAgentCount() const { return activeAgents_; }

 private:
  friend class NavAgent;
  struct Mesh;
  bool surfacesMoved() const;
  void syncAgent(NavAgent& a);
  void placeAgent(NavAgent& a);
  void dropAgent(NavAgent& a);
  bool requestTarget(NavAgent& a);
  void writeBack(NavAgent& a, float dt);

  NavSettings settings_;
  std::unique_ptr<Mesh> mesh_;
  int meshVersion_ = 0;
  bool dirty_ = true;
  double builtAt_ = -1e9;
  std::vector<Ref<NavSurface>> surfaces_;
  std::vector<Mat4> builtPoses_;
  std::vector<Ref<NavAgent>> agents_;
  std::vector<Ref<NavAgent>> walk_;
  int activeAgents_ = 0;
  bool warnedEmpty_ = false;
  uint64_t agentsLookedFor_ = ~uint64_t{0};  // World::structureVersion of the last look
};

}  // namespace ts
