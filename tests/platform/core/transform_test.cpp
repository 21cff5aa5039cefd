// Poses, Euler angles and re-parenting.

#include <gtest/gtest.h>

#include "tests/support/test_engine.h"

namespace ts {
namespace {

// The tolerance is absolute and per component: the cosine of 90 degrees comes out near -4e-8 in
// float, not 0, so an exact comparison would fail. EXPECT rather than ASSERT lets one call report
// x, y and z together.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EulerTest, AxesAndOrderFollowTheEngineConvention) {
  // Yaw 90 turns forward (+Z) to +X; pitch 90 turns forward down to -Y; roll 90 turns
  // up (+Y) to -X.
  expectNear(eulerToQuat({0, 90, 0}) * kForward, {1, 0, 0});
  expectNear(eulerToQuat({90, 0, 0}) * kForward, {0, -1, 0});
  expectNear(eulerToQuat({0, 0, 90}) * kUp, {-1, 0, 0});
  // Roll, then pitch, then yaw: the combined rotation equals yaw * pitch * roll.
  const Vec3 e{30, 50, 70};
  // The rightmost factor acts first, so a vector is rolled by 70, then pitched by 30, then yawed
  // by 50.
  const Quat q = eulerToQuat({0, e.y, 0}) * eulerToQuat({e.x, 0, 0}) * eulerToQuat({0, 0, e.z});
  expectNear(eulerToQuat(e) * Vec3(1, 2, 3), q * Vec3(1, 2, 3));
}

TEST(EulerTest, RoundTripsThroughQuaternions) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {80, 200, 350}, {300, 45, 10}, {0, 359, 0}, {45, 0, 180}};
  for (Vec3 e : cases) {
    const Quat q = eulerToQuat(e);
    const Quat back = eulerToQuat(quatToEuler(q));
    // q and -q are the same rotation, hence the absolute dot product. The angles themselves are
    // not compared, as two triples can mean one pose: (45, 0, 180) equals (135, 180, 0).
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    const Vec3 r = quatToEuler(q);
    for (float a : {r.x, r.y, r.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
  }
}

class TransformTest : public test::EngineTest {};

TEST_F(TransformTest, ChildPoseFollowsParent) {
  GameObject* p = world().createObject("P");
  GameObject* c = world().createObject("C", p);
  p->setPosition({10, 0, 0});
  p->setEulerAngles({0, 90, 0});
  p->setLocalScale(Vec3(2.0f));
  c->setLocalPosition({0, 0, 1});
  // The local point (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), then shifted
  // by 10 on x.
  expectNear(c->position(), {12, 0, 0});
  expectNear(c->forward(), {1, 0, 0});
  expectNear(c->lossyScale(), {2, 2, 2});
  expectNear(p->inverseTransformPoint(c->position()), {0, 0, 1});
  // Moving the parent again moves the cached child pose too.
  p->setPosition({0, 5, 0});
  expectNear(c->position(), {2, 5, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalPose) {
  GameObject* a = world().createObject("A");
  GameObject* b = world().createObject("B");
  GameObject* c = world().createObject("C");
  a->setPosition({1, 2, 3});
  b->setPosition({-5, 0, 0});
  b->setEulerAngles({0, 180, 0});
  c->setPosition({0, 0, 4});
  c->setParent(b, true);
  expectNear(c->position(), {0, 0, 4});
  // The offset from b is (5, 0, 4); undoing b's 180 degree yaw flips x and z.
  expectNear(c->localPosition(), {-5, 0, -4});
  c->setParent(a, false);
  expectNear(c->localPosition(), {-5, 0, -4});
  // With false the local pose stays and the world pose moves: (1, 2, 3) + (-5, 0, -4).
  expectNear(c->position(), {-4, 2, -1});
  c->setParent(nullptr);
  expectNear(c->position(), {-4, 2, -1});
  EXPECT_EQ(c->parent(), nullptr);
  // A cycle is refused.
  a->setParent(c);
  // a already hangs under c, so this call would close a loop; c stays at the root.
  c->setParent(a);
  EXPECT_EQ(c->parent(), nullptr);
}

TEST_F(TransformTest, RotateAroundAndLookAt) {
  GameObject* o = world().createObject("O");
  o->setPosition({1, 0, 0});
  o->rotateAround({0, 0, 0}, kUp, 90);
  // The yaw that takes +Z to +X takes +X to -Z.
  expectNear(o->position(), {0, 0, -1});
  o->lookAt({0, 0, 5});
  expectNear(o->forward(), {0, 0, 1});
}

TEST_F(TransformTest, SurvivorMarkingMovesAChildToTheRoot) {
  GameObject* p = world().createObject("P");
  GameObject* c = world().createObject("C", p);
  p->setPosition({3, 0, 0});
  // c sits at its parent's origin, so x = 3 after the move shows that the world pose was kept.
  world().markSurviveSceneChange(c);
  EXPECT_EQ(c->parent(), nullptr);
  expectNear(c->position(), {3, 0, 0});
  EXPECT_TRUE(world().survivesSceneChange(c));
}

}  // namespace
}  // namespace ts
