/*
 * Turns the scene's surfaces into a Recast/Detour navigation mesh and moves agents over it with a
 * Detour crowd. A build collects world-space triangles, voxelises them, cuts polygons and hands
 * them to one Detour tile, on which path queries and the crowd both run. Each frame onAnimate
 * brings the mesh up to date, pushes agent fields into the crowd, steps the crowd, then writes
 * positions and headings back to the objects. A crowd index is valid just for the mesh version it
 * was issued under, so every build makes agents join again. Queries and agents do nothing while
 * there is no mesh.
 */
#include "platform/nav/nav_system.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/mesh_data.h"
#include "platform/core/object.h"
#include "platform/nav/nav_components.h"

namespace ts {

namespace {

constexpr unsigned short kWalkableFlag = 1;
// Caps both the polygon corridor and the corner list in findPath. A route through more polygons
// than this comes back cut short and is reported as not reaching the goal.
constexpr int kMaxPathPolys = 256;
// How far from a point the mesh is searched (half extents, metres).
const float kAgentExtents[3] = {2.0f, 4.0f, 2.0f};

// A triangle list in Recast's layout: three floats per vertex, three indices per triangle and one
// area per triangle. Vertices are not shared, so each triangle adds exactly three.
struct Geometry {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  // Marks a triangle as floor when its normal is close enough to vertical. With a 45 degree limit
  // cosSlope is about 0.707: level ground gives 1.0 and passes, a 60 degree ramp gives 0.5 and
  // does not.
  void addTriangle(Vec3 a, Vec3 b, Vec3 c, bool walkable, float cosSlope) {
    int base = static_cast<int>(verts.size() / 3);
    for (Vec3 v : {a, b, c}) {
      verts.push_back(v.x);
      verts.push_back(v.y);
      verts.push_back(v.z);
    }
    // Either winding counts: mesh sources come from different tools.
    Vec3 n = glm::cross(b - a, c - a);
    // A triangle with no area has a zero normal. The length test comes first so that the division
    // is not reached, and the triangle counts as not flat.
    float len = glm::length(n);
    bool flat = len > 1e-12f && std::abs(n.y) / len >= cosSlope;
    if (n.y < 0.0f) {
      tris.insert(tris.end(), {base, base + 2, base + 1});  // Recast wants the top side up
    } else {
      tris.insert(tris.end(), {base, base + 1, base + 2});
    }
    // Steep and non-walkable triangles are kept with the null area instead of being dropped,
    // because they still have to fill voxels and block the floor around them.
    areas.push_back(walkable && flat ? RC_WALKABLE_AREA : RC_NULL_AREA);
  }
};

// Owns one Recast build's results only as long as the build runs.
struct BuildScratch {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  // Runs on every way out of build, so its early returns need no cleanup of their own. Members
  // that were not allocated are null, which the rcFree functions accept.
  ~BuildScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

Vec3 toVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

}  // namespace

struct NavSystem::Mesh {
  dtNavMesh* nav = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  int polys = 0;
  float cellSize = 0;
  // The crowd and the query both point into the navigation mesh, so the mesh is freed last.
  ~Mesh() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
  }
  // Detour reports success even when the search box holds no polygon and leaves the reference at
  // 0, so both are checked. On failure `out` is left untouched.
  bool nearest(Vec3 p, const float* extents, dtPolyRef& ref, Vec3& out) const {
    float pt[3] = {p.x, p.y, p.z}, q[3];
    ref = 0;
    if (dtStatusFailed(query->findNearestPoly(pt, extents, &filter, &ref, q)) || !ref) return false;
    out = toVec(q);
    return true;
  }
};

NavSystem::NavSystem(NavSettings settings) : settings_(settings) {}
// Defined here because the unique_ptr to Mesh needs the complete type to delete it, and the header
// just declares that type.
NavSystem::~NavSystem() = default;

bool NavSystem::hasMesh() const { return mesh_ != nullptr; }
int NavSystem::polygonCount() const { return mesh_ ? mesh_->polys : 0; }
float NavSystem::builtCellSize() const { return mesh_ ? mesh_->cellSize : 0.0f; }

// Adding a surface twice changes nothing and causes no rebuild. A new one merely marks the mesh
// out of date, so many surfaces enabled in one frame share a single build.
void NavSystem::addSurface(NavSurface* s) {
  for (const auto& r : surfaces_)
    if (r.get() == s) return;
  surfaces_.emplace_back(s);
  dirty_ = true;
}

// Clears out dead references along with `s`; losing either kind makes the mesh out of date.
void NavSystem::removeSurface(NavSurface* s) {
  auto it = std::remove_if(surfaces_.begin(), surfaces_.end(), [s](const Ref<NavSurface>& r) { return !r || r.get() == s; });
  if (it != surfaces_.end()) dirty_ = true;
  surfaces_.erase(it, surfaces_.end());
}

void NavSystem::addAgent(NavAgent* a) {
  for (const auto& r : agents_)
    if (r.get() == a) return;
  agents_.emplace_back(a);
}

// The crowd slot is given back first, while the index stored in the agent can still be read.
void NavSystem::removeAgent(NavAgent* a) {
  dropAgent(*a);
  agents_.erase(std::remove_if(agents_.begin(), agents_.end(), [a](const Ref<NavAgent>& r) { return !r || r.get() == a; }),
                agents_.end());
}

// Pairs builtPoses_[i] with surfaces_[i], which holds because build records one pose per surface
// in list order. The matrices are compared exactly, so any move, turn or scaling counts.
bool NavSystem::surfacesMoved() const {
  if (builtPoses_.size() != surfaces_.size()) return true;
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    const NavSurface* s = surfaces_[i].get();
    if (!s) return true;
    if (s->gameObject().localToWorld() != builtPoses_[i]) return true;
  }
  return false;
}

// Added or removed surfaces rebuild at once, while moved ones wait out the interval since the last
// build. With movedSurfaceCheck at 1, a platform in constant motion and a build at 10.0 s, the
// next build comes no earlier than 11.0 s.
void NavSystem::ensureBuilt(Engine& engine) {
  if (dirty_) {
    build(engine);
    return;
  }
  // Rebuilding costs tens of milliseconds: surfaces that keep moving are followed slowly.
  if (engine.time().time() - builtAt_ >= settings_.movedSurfaceCheck && surfacesMoved()) build(engine);
}

// Replaces the mesh as a whole. The old one is dropped at the start and mesh_ is set again at the
// very end, so a false return leaves the system without a mesh.
bool NavSystem::build(Engine& engine) {
  // Cleared before the work starts, so a failed build is not repeated every frame; it takes
  // another surface change or an explicit call to try again.
  dirty_ = false;
  builtAt_ = engine.time().time();
  ++meshVersion_;
  // Agents rejoin the new crowd at their next update.
  for (const auto& r : agents_)
    if (NavAgent* a = r.get()) {
      // The old crowd is destroyed just below, so the slots are forgotten rather than removed one
      // by one. The destination stays in the agent, and syncAgent requests it again after the
      // agent rejoins unless it had already arrived.
      a->crowdIndex_ = -1;
      a->targetRequested_ = false;
    }
  mesh_.reset();
  builtPoses_.clear();
  // Dead references go before the loop below, which dereferences every entry and must record poses
  // in the same order as the list.
  surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(), [](const Ref<NavSurface>& r) { return !r; }),
                  surfaces_.end());

  Geometry geo;
  const float cosSlope = std::cos(glm::radians(settings_.maxSlope));
  for (const auto& r : surfaces_) {
    NavSurface* s = r.get();
    const GameObject& o = s->gameObject();
    const Mat4& m = o.localToWorld();
    // Recorded before the shape is looked at, so a surface that ends up ignored still has its pose
    // and surfacesMoved does not see a count mismatch.
    builtPoses_.push_back(m);
    auto world = [&m](Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); };
    // A height of 0 is accepted: a size of (10, 0, 10) makes a flat sheet whose side faces have no
    // area and so do not count as floor.
    if (s->size.x > 0.0f && s->size.y >= 0.0f && s->size.z > 0.0f) {
      Vec3 h = s->size * 0.5f, c = s->center;
      Vec3 v[8];
      // The bits of the corner number pick the signs: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5
      // (binary 101) is therefore +x, -y, +z.
      for (int i = 0; i < 8; ++i)
        v[i] = world(c + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
      // Each row walks around the rim of one face, starting with the +y face (2, 3, 7, 6). That
      // order lets the two triangles 0-1-2 and 0-2-3 of a row cover the whole face.
      const int faces[6][4] = {{2, 3, 7, 6}, {0, 4, 5, 1}, {0, 2, 6, 4}, {1, 5, 7, 3}, {0, 1, 3, 2}, {4, 6, 7, 5}};
      for (const auto& f : faces) {
        geo.addTriangle(v[f[0]], v[f[1]], v[f[2]], s->walkable, cosSlope);
        geo.addTriangle(v[f[0]], v[f[2]], v[f[3]], s->walkable, cosSlope);
      }
      continue;
    }
    const MeshData* md = nullptr;
    // Takes the first mesh source that actually has data; the assignment inside the condition is
    // intended.
    for (const auto& c : o.components())
      if (auto* src = dynamic_cast<const MeshSource*>(c.get()))
        if ((md = src->meshData())) break;
    if (!md || md->indices.size() < 3) {
      Log::warn("NavSurface on \"", o.path(), "\", field \"size\": no box size and no mesh on the object; ignored");
      continue;
    }
    // Leftover indices that do not fill a triangle are ignored: 7 indices give two triangles.
    for (size_t i = 0; i + 2 < md->indices.size(); i += 3) {
      uint32_t a = md->indices[i], b = md->indices[i + 1], c = md->indices[i + 2];
      if (a >= md->positions.size() || b >= md->positions.size() || c >= md->positions.size()) continue;
      geo.addTriangle(world(md->positions[a]), world(md->positions[b]), world(md->positions[c]), s->walkable, cosSlope);
    }
  }
  if (geo.tris.empty()) {
    if (!surfaces_.empty() || !warnedEmpty_) {
      if (!agents_.empty()) Log::warn("navigation: no walkable surface in the scene; agents stand still");
      warnedEmpty_ = true;
    }
    return false;
  }

  rcContext ctx(false);
  rcConfig cfg{};
  cfg.cs = settings_.cellSize;
  cfg.ch = settings_.cellHeight;
  cfg.walkableSlopeAngle = settings_.maxSlope;
  // Recast takes these sizes in whole voxels. Headroom and radius round up so that the clearance
  // is not less than asked, and the climb rounds down so that no higher step is allowed: 0.45 m at
  // 0.1 m cells becomes 4.
  cfg.walkableHeight = static_cast<int>(std::ceil(settings_.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(settings_.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings_.agentRadius / cfg.cs));
  cfg.maxSimplificationError = 1.3f;
  // Both region limits count cells, so the floor area they stand for grows with the cell size. At
  // 0.2 m cells, 64 cells are 2.56 square metres and 400 cells are 16.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = 6.0f * cfg.cs;
  cfg.detailSampleMaxError = cfg.ch;
  const int nverts = static_cast<int>(geo.verts.size() / 3);
  const int ntris = static_cast<int>(geo.tris.size() / 3);
  rcCalcBounds(geo.verts.data(), nverts, cfg.bmin, cfg.bmax);
  // Coarser cells for larger grounds, never coarser than the clearance kept from walls.
  const float across = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
  // With the defaults, ground 80 m across would need 400 cells, so the cell grows to 80 / 256 =
  // 0.3125 m. At 120 m the quotient is 0.47 m and agentRadius holds it at 0.4 m. A maxCellsAcross
  // of 0 or less turns this off.
  if (settings_.maxCellsAcross > 0 && across / cfg.cs > static_cast<float>(settings_.maxCellsAcross))
    cfg.cs = std::max(cfg.cs, std::min(settings_.agentRadius, across / static_cast<float>(settings_.maxCellsAcross)));
  // Worked out again because it counts cells: the 2 cells that mean 0.4 m at a 0.2 m cell would
  // mean 0.8 m at a 0.4 m one.
  cfg.walkableRadius = static_cast<int>(std::ceil(settings_.agentRadius / cfg.cs));
  cfg.detailSampleDist = 6.0f * cfg.cs;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // One tile keeps the build simple; very large levels get coarser cells instead.
  while (static_cast<int64_t>(cfg.width) * cfg.height > 2048LL * 2048LL) {
    // Unlike the step above, this growth is not held at agentRadius. A 2000 m square at 0.4 m goes
    // through 0.6 and 0.9 to 1.35 m, about 1481 cells a side. The radius then rounds up to one
    // whole cell, so narrow passages can close.
    cfg.cs *= 1.5f;
    cfg.walkableRadius = static_cast<int>(std::ceil(settings_.agentRadius / cfg.cs));
    cfg.detailSampleDist = 6.0f * cfg.cs;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  }
  // Set after the loop because it turns 12 m into cells and needs the final cell size.
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);

  BuildScratch b;
  b.solid = rcAllocHeightfield();
  b.chf = rcAllocCompactHeightfield();
  b.cset = rcAllocContourSet();
  b.pmesh = rcAllocPolyMesh();
  b.dmesh = rcAllocPolyMeshDetail();
  // The chain stops at the first failure, so the null checks protect the dereferences that follow
  // them.
  bool ok = b.solid && b.chf && b.cset && b.pmesh && b.dmesh &&
            rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) &&
            rcRasterizeTriangles(&ctx, geo.verts.data(), nverts, geo.tris.data(), geo.areas.data(), ntris, *b.solid,
                                 cfg.walkableClimb);
  if (ok) {
    // These filters edit the voxel spans in place and must run before the compact heightfield is
    // made from them. They let agents step over low obstacles, then take away ledges and spots
    // without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);
    // Each stage reads the result of the one before. The floor is eroded by the agent radius
    // before regions are cut, so a path along the mesh edge already keeps its distance from walls.
    ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf) &&
         rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf) && rcBuildDistanceField(&ctx, *b.chf) &&
         rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
         rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset) &&
         rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh) &&
         rcBuildPolyMeshDetail(&ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.dmesh);
  }
  // The stages can all succeed and still yield no polygons, for example when every surface is an
  // obstacle, so an empty result counts as a failure too.
  if (!ok || b.pmesh->npolys == 0) {
    Log::warn("navigation: the walkable surfaces give no floor wide enough for an agent (radius ",
              settings_.agentRadius, " m, height ", settings_.agentHeight, " m); agents stand still");
    return false;
  }
  // Detour's default filter skips polygons without flags.
  for (int i = 0; i < b.pmesh->npolys; ++i)
    b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

  dtNavMeshCreateParams p;
  std::memset(&p, 0, sizeof(p));
  // These are borrowed pointers into the scratch meshes, which must stay alive until
  // dtCreateNavMeshData has packed them into its own block.
  p.verts = b.pmesh->verts;
  p.vertCount = b.pmesh->nverts;
  p.polys = b.pmesh->polys;
  p.polyAreas = b.pmesh->areas;
  p.polyFlags = b.pmesh->flags;
  p.polyCount = b.pmesh->npolys;
  p.nvp = b.pmesh->nvp;
  p.detailMeshes = b.dmesh->meshes;
  p.detailVerts = b.dmesh->verts;
  p.detailVertsCount = b.dmesh->nverts;
  p.detailTris = b.dmesh->tris;
  p.detailTriCount = b.dmesh->ntris;
  // Detour takes these three in metres, unlike the voxel counts given to Recast above.
  p.walkableHeight = settings_.agentHeight;
  p.walkableRadius = settings_.agentRadius;
  p.walkableClimb = settings_.agentMaxClimb;
  rcVcopy(p.bmin, b.pmesh->bmin);
  rcVcopy(p.bmax, b.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    Log::warn("navigation: the mesh data could not be made (", b.pmesh->npolys, " polygons); agents stand still");
    return false;
  }
  auto mesh = std::make_unique<Mesh>();
  mesh->nav = dtAllocNavMesh();
  mesh->query = dtAllocNavMeshQuery();
  mesh->crowd = dtAllocCrowd();
  // With DT_TILE_FREE_DATA the mesh owns the block once init succeeds and frees it itself. Until
  // then it belongs to this function, hence the dtFree on failure.
  if (!mesh->nav || dtStatusFailed(mesh->nav->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    Log::warn("navigation: the mesh could not be set up; agents stand still");
    return false;
  }
  if (dtStatusFailed(mesh->query->init(mesh->nav, 2048)) ||
      !mesh->crowd->init(settings_.maxAgents, settings_.maxAgentRadius, mesh->nav)) {
    Log::warn("navigation: the path queries could not be set up; agents stand still");
    return false;
  }
  // Avoidance presets by quality, 0 (cheap) to 3 (careful): adaptive sampling divisions,
  // rings and depth.
  const unsigned char presets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  // Starts from the crowd's own parameters for each slot and changes just the sampling. The slot
  // number is what agentParams passes as the avoidance type.
  for (int q = 0; q < 4; ++q) {
    dtObstacleAvoidanceParams op = *mesh->crowd->getObstacleAvoidanceParams(q);
    op.adaptiveDivs = presets[q][0];
    op.adaptiveRings = presets[q][1];
    op.adaptiveDepth = presets[q][2];
    mesh->crowd->setObstacleAvoidanceParams(q, &op);
  }
  mesh->polys = b.pmesh->npolys;
  mesh->cellSize = cfg.cs;
  // Published once everything has been initialised, so a non-null mesh_ means that the mesh, query
  // and crowd are all ready.
  mesh_ = std::move(mesh);
  warnedEmpty_ = false;
  return true;
}

// Detour searches a box, whose corners lie farther away than maxDistance, so the real distance is
// checked afterwards. With a limit of 1 m, a hit at offset (0.9, 0, 0.9) is 1.27 m away and is
// refused, although `out` has been written by then.
bool NavSystem::samplePosition(Vec3 position, float maxDistance, Vec3& out) const {
  if (!mesh_) return false;
  float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref;
  if (!mesh_->nearest(position, ext, ref, out)) return false;
  return glm::length(out - position) <= maxDistance + 1e-4f;
}

// A false result can still leave corners behind: when the goal cannot be reached they lead to the
// closest point of the last polygon found. Callers that want complete routes must check the return
// value.
bool NavSystem::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
  corners.clear();
  if (!mesh_) return false;
  dtPolyRef startRef, endRef;
  Vec3 s, e;
  if (!mesh_->nearest(from, kAgentExtents, startRef, s) || !mesh_->nearest(to, kAgentExtents, endRef, e)) return false;
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  float sp[3] = {s.x, s.y, s.z}, ep[3] = {e.x, e.y, e.z};
  if (dtStatusFailed(mesh_->query->findPath(startRef, endRef, sp, ep, &mesh_->filter, polys, &npolys, kMaxPathPolys)) ||
      npolys == 0)
    return false;
  // A partial path (the end cannot be reached) ends at the last polygon, not the goal.
  if (polys[npolys - 1] != endRef) {
    float closest[3];
    if (dtStatusFailed(mesh_->query->closestPointOnPoly(polys[npolys - 1], ep, closest, nullptr))) return false;
    std::memcpy(ep, closest, sizeof(ep));
  }
  float straight[kMaxPathPolys * 3];
  int nstraight = 0;
  if (dtStatusFailed(mesh_->query->findStraightPath(sp, ep, polys, npolys, straight, nullptr, nullptr, &nstraight,
                                                     kMaxPathPolys)))
    return false;
  for (int i = 0; i < nstraight; ++i) corners.push_back(toVec(straight + 3 * i));
  return polys[npolys - 1] == endRef;
}

// A partial route counts as none and gives -1. Otherwise the straight pieces are added up: corners
// (0,0,0), (3,0,0), (3,0,4) give 7.
float NavSystem::pathLength(Vec3 from, Vec3 to) const {
  std::vector<Vec3> c;
  if (!findPath(from, to, c)) return -1.0f;
  float len = 0.0f;
  for (size_t i = 1; i < c.size(); ++i) len += glm::length(c[i] - c[i - 1]);
  return len;
}

// ---- Agents ----

static dtCrowdAgentParams agentParams(const NavAgent& a) {
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof(p));
  // The lower bounds keep zero or negative values from scene data out of the crowd.
  p.radius = std::max(0.05f, a.radius);
  p.height = std::max(0.1f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, a.speed);
  // Both ranges grow with the agent: a radius of 0.5 m looks 6 m around for neighbours and walls
  // and 15 m ahead for shortcuts.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  // Limited to the four slots that build fills, so a quality of 7 acts as 3.
  p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(a.avoidanceQuality, 0, 3));
  p.separationWeight = 2.0f;
  return p;
}

// The slot is released only if it came from the current crowd; after a rebuild the same number may
// belong to another agent. The destination is kept, so a later placement can take it up again.
void NavSystem::dropAgent(NavAgent& a) {
  if (a.crowdIndex_ >= 0 && mesh_ && a.meshVersion_ == meshVersion_) mesh_->crowd->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
  a.targetRequested_ = false;
  a.velocity_ = Vec3(0.0f);
}

// Needs a mesh. On failure crowdIndex_ stays negative and syncAgent tries again next frame, with
// warnedOff_ keeping the log to one message for both kinds of failure.
void NavSystem::placeAgent(NavAgent& a) {
  GameObject& o = a.gameObject();
  Vec3 feet = o.position() - Vec3(0, a.baseOffset, 0);
  dtPolyRef ref;
  Vec3 at;
  if (!mesh_->nearest(feet, kAgentExtents, ref, at)) {
    if (!a.warnedOff_)
      Log::warn("NavAgent on \"", o.path(), "\": no navigation mesh near (", feet.x, ", ", feet.y, ", ", feet.z,
                "); the agent stands still");
    a.warnedOff_ = true;
    return;
  }
  dtCrowdAgentParams p = agentParams(a);
  float pos[3] = {at.x, at.y, at.z};
  int idx = mesh_->crowd->addAgent(pos, &p);
  if (idx < 0) {
    if (!a.warnedOff_) Log::warn("NavAgent on \"", o.path(), "\": the crowd is full (", settings_.maxAgents, " agents)");
    a.warnedOff_ = true;
    return;
  }
  a.crowdIndex_ = idx;
  a.meshVersion_ = meshVersion_;
  // Keeps the raw field values, not the clamped ones, since syncAgent compares them with the raw
  // fields to spot a change.
  a.appliedSpeed_ = a.speed;
  a.appliedAccel_ = a.acceleration;
  a.appliedRadius_ = a.radius;
  a.appliedHeight_ = a.height;
  a.appliedQuality_ = a.avoidanceQuality;
  a.appliedStopped_ = false;
  a.targetRequested_ = false;
  // Snap the object onto the mesh.
  a.lastWritten_ = at + Vec3(0, a.baseOffset, 0);
  // The position written must equal lastWritten_, or syncAgent would take the difference for an
  // outside move and place the agent again. With a baseOffset of 1 and mesh height 0, the object
  // ends up at height 1.
  o.setPosition(a.lastWritten_);
}

// Searches a wider box than agent placement does, so a goal somewhat off the mesh still works. If
// the search fails during syncAgent, targetRequested_ stays false and the request is repeated next
// frame without another warning.
bool NavSystem::requestTarget(NavAgent& a) {
  if (!mesh_ || a.crowdIndex_ < 0) return false;
  const float ext[3] = {5.0f, 10.0f, 5.0f};
  dtPolyRef ref;
  Vec3 at;
  if (!mesh_->nearest(a.destination_, ext, ref, at)) {
    if (!a.warnedDest_)
      Log::warn("NavAgent on \"", a.gameObject().path(), "\": destination (", a.destination_.x, ", ", a.destination_.y,
                ", ", a.destination_.z, ") is not near the navigation mesh");
    a.warnedDest_ = true;
    return false;
  }
  float pos[3] = {at.x, at.y, at.z};
  a.targetRequested_ = mesh_->crowd->requestMoveTarget(a.crowdIndex_, ref, pos);
  a.arrived_ = false;
  return a.targetRequested_;
}

// Brings the crowd in line with the agent's fields before the crowd steps. Placement comes first
// because all later steps need a valid slot.
void NavSystem::syncAgent(NavAgent& a) {
  if (a.crowdIndex_ >= 0 && a.meshVersion_ != meshVersion_) a.crowdIndex_ = -1;
  if (a.crowdIndex_ < 0) {
    placeAgent(a);
    if (a.crowdIndex_ < 0) return;
  } else if (glm::length(a.gameObject().position() - a.lastWritten_) > 1e-3f) {
    // Moved by someone else (a teleport, a parent): rejoin where it now stands.
    dropAgent(a);
    placeAgent(a);
    if (a.crowdIndex_ < 0) return;
  }
  if (a.speed != a.appliedSpeed_ || a.acceleration != a.appliedAccel_ || a.radius != a.appliedRadius_ ||
      a.height != a.appliedHeight_ || a.avoidanceQuality != a.appliedQuality_) {
    dtCrowdAgentParams p = agentParams(a);
    mesh_->crowd->updateAgentParameters(a.crowdIndex_, &p);
    a.appliedSpeed_ = a.speed;
    a.appliedAccel_ = a.acceleration;
    a.appliedRadius_ = a.radius;
    a.appliedHeight_ = a.height;
    a.appliedQuality_ = a.avoidanceQuality;
  }
  if (a.isStopped) {
    // Acts when the stop begins, or when a target was requested while stopped, rather than every
    // frame. Clearing the velocities halts the agent at once instead of letting it brake.
    if (!a.appliedStopped_ || a.targetRequested_) {
      mesh_->crowd->resetMoveTarget(a.crowdIndex_);
      if (dtCrowdAgent* ag = mesh_->crowd->getEditableAgent(a.crowdIndex_)) {
        std::fill(ag->vel, ag->vel + 3, 0.0f);
        std::fill(ag->dvel, ag->dvel + 3, 0.0f);
        std::fill(ag->nvel, ag->nvel + 3, 0.0f);
      }
      // Lets the destination be requested again once isStopped is cleared.
      a.targetRequested_ = false;
    }
    a.appliedStopped_ = true;
    return;
  }
  a.appliedStopped_ = false;
  // The destination was forgotten while the crowd still had it. Velocities are left alone here, so
  // the agent slows down within its acceleration.
  if (!a.hasDestination_ && a.targetRequested_) {
    mesh_->crowd->resetMoveTarget(a.crowdIndex_);
    a.targetRequested_ = false;
  }
  // Without the arrived_ test, an agent that has reached its goal would have the target requested
  // again every frame.
  if (a.hasDestination_ && !a.targetRequested_ && !a.arrived_) requestTarget(a);
}

void NavSystem::writeBack(NavAgent& a, float dt) {
  const dtCrowdAgent* ag = mesh_->crowd->getAgent(a.crowdIndex_);
  if (!ag || !ag->active) return;
  GameObject& o = a.gameObject();
  a.velocity_ = a.isStopped ? Vec3(0.0f) : toVec(ag->vel);
  a.lastWritten_ = toVec(ag->npos) + Vec3(0, a.baseOffset, 0);
  o.setPosition(a.lastWritten_);
  // Height is left out so that the object turns about the vertical axis and does not tilt on
  // slopes. Below 0.1 m/s the direction is too unsteady to follow.
  Vec3 flat(a.velocity_.x, 0.0f, a.velocity_.z);
  if (a.updateRotation && glm::length(flat) > 0.1f && dt > 0.0f) {
    Quat want = lookRotation(glm::normalize(flat));
    Quat cur = o.rotation();
    float angle = angleBetween(cur * kForward, want * kForward);
    float step = a.angularSpeed * dt;
    // Turns by a share of the remaining angle: at 120 degrees per second and 0.05 s the step is 6,
    // so a 90 degree turn covers 6/90 of the way this frame. The small-angle test also keeps the
    // division away from zero.
    o.setRotation(angle <= step || angle < 1e-3f ? want : glm::normalize(glm::slerp(cur, want, step / angle)));
  }
  // Arrived: within the stopping distance of the goal (or the crowd has come to rest on it).
  if (a.hasDestination_ && a.targetRequested_) {
    // Measured to the mesh point the crowd was given, not to destination_, which may lie off the
    // mesh.
    float remaining = glm::length(toVec(ag->npos) - toVec(ag->targetPos));
    // The default stopping distance is 0, which a moving agent would hardly ever hit exactly, so
    // at least 0.1 m is allowed.
    float stopAt = std::max(a.stoppingDistance, 0.1f);
    if (remaining <= stopAt || (a.stoppingDistance > 0.0f && a.remainingDistance() <= a.stoppingDistance)) {
      mesh_->crowd->resetMoveTarget(a.crowdIndex_);
      if (dtCrowdAgent* e = mesh_->crowd->getEditableAgent(a.crowdIndex_)) std::fill(e->vel, e->vel + 3, 0.0f);
      a.velocity_ = Vec3(0.0f);
      a.targetRequested_ = false;
      // hasDestination_ stays true after arrival; this flag is what keeps syncAgent from setting
      // off again.
      a.arrived_ = true;
    }
  }
}

void NavSystem::onAnimate(Engine& engine, float dt) {
  activeAgents_ = 0;
  if (agents_.empty()) {
    // Surfaces came or went and nothing walks yet: build now (in the load frame) when the
    // world holds an agent that may set off later (an enemy not yet switched on), so that
    // its first step finds the mesh ready; a scene with no agent at all builds nothing.
    // Looked for again only when the world's structure changes.
    World& world = engine.world();
    if (dirty_ && !surfaces_.empty() && world.structureVersion() != agentsLookedFor_) {
      agentsLookedFor_ = world.structureVersion();
      if (world.findFirst<NavAgent>(true)) build(engine);
    }
    return;
  }
  ensureBuilt(engine);
  if (!mesh_) return;
  // Both loops run over a copy, so a change to agents_ while objects are being moved cannot upset
  // the iteration.
  walk_ = agents_;
  for (const auto& r : walk_) {
    NavAgent* a = r.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    syncAgent(*a);
  }
  // With no time passing the crowd is not stepped, but agents are still placed and written back.
  if (dt > 0.0f) mesh_->crowd->update(dt, nullptr);
  for (const auto& r : walk_) {
    NavAgent* a = r.get();
    if (!a || !a->isActiveAndEnabled() || a->crowdIndex_ < 0) continue;
    writeBack(*a, dt);
    ++activeAgents_;
  }
  agents_.erase(std::remove_if(agents_.begin(), agents_.end(), [](const Ref<NavAgent>& r) { return !r; }), agents_.end());
}

// Just marks the mesh out of date; mesh_ still answers queries until the next build replaces it.
void NavSystem::onSceneUnload(Engine&) {
  // The old scene's surfaces and agents leave through their disable steps; the mesh
  // goes with them.
  dirty_ = true;
}

}  // namespace ts
