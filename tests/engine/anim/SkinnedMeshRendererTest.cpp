// Skinned pieces: vertices follow their bones by weight from the bind pose, the baked mesh covers
// exactly what the skinned piece covers, and the renderer raycast sees the current pose.
#include <gtest/gtest.h>

#include "AnimTestWorld.h"
#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/physics/MeshRaycast.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/Primitives.h"

using namespace shardshot;

namespace {

class SkinnedMeshRendererTest : public test::AnimTestWorld {
 protected:
  // An arm of two bones (shoulder at the origin, elbow one unit along +x) and a bar mesh from
  // x = 0 to 2 whose vertices lean on the shoulder, the elbow, or half on each.
  void SetUp() override {
    AnimTestWorld::SetUp();
    root = &engine.CreateObject("Rig");
    shoulder = &engine.CreateObject("Shoulder", &root->GetTransform()).GetTransform();
    elbow = &engine.CreateObject("Elbow", shoulder).GetTransform();
    elbow->SetLocalPosition(Vec3(1, 0, 0));
    SceneObject& piece = engine.CreateObject("Piece", &root->GetTransform());
    piece.GetTransform().SetLocalPosition(Vec3(0, 0.5f, 0));
    auto mesh = std::make_shared<Mesh>();
    for (float x : {0.0f, 1.0f, 2.0f})
      for (float z : {-0.1f, 0.1f}) {
        mesh->positions.push_back(Vec3(x, -0.5f, z));
        mesh->normals.push_back(Vec3(0, 1, 0));
      }
    mesh->indices = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
    mesh->RecalculateBounds();
    std::vector<BoneWeights> weights;
    for (float x : {0.0f, 1.0f, 2.0f})
      for (int k = 0; k < 2; ++k) {
        BoneWeights w;
        if (x == 0) w = {{0, 0, 0, 0}, {1, 0, 0, 0}};
        if (x == 1) w = {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}};
        if (x == 2) w = {{1, 0, 0, 0}, {1, 0, 0, 0}};
        weights.push_back(w);
      }
    skinned = &piece.AddComponent<SkinnedMeshRenderer>();
    skinned->SetSharedMesh(mesh, weights);
    skinned->SetBones({shoulder, elbow});
    bind = mesh;
  }

  // Where a bind-pose vertex should be now: each bone carries it by its weight.
  Vec3 Expected(size_t v, const Mat4& shoulderBind, const Mat4& elbowBind, const Mat4& pieceBind) const {
    Vec3 world = Vec3(pieceBind * Vec4(bind->positions[v], 1));
    const BoneWeights& w = skinned->Weights()[v];
    Vec3 out(0);
    for (int k = 0; k < 2; ++k) {
      if (w.weights[k] == 0) continue;
      const Mat4& before = w.bones[k] == 0 ? shoulderBind : elbowBind;
      const Transform* bone = w.bones[k] == 0 ? shoulder : elbow;
      out += w.weights[k] * Vec3(bone->LocalToWorld() * glm::inverse(before) * Vec4(world, 1));
    }
    return out;
  }

  SceneObject* root = nullptr;
  Transform* shoulder = nullptr;
  Transform* elbow = nullptr;
  SkinnedMeshRenderer* skinned = nullptr;
  std::shared_ptr<Mesh> bind;
};

TEST_F(SkinnedMeshRendererTest, TheBakedPoseEqualsTheSkinnedPose) {
  Mat4 shoulderBind = shoulder->LocalToWorld(), elbowBind = elbow->LocalToWorld();
  Mat4 pieceBind = skinned->GetTransform().LocalToWorld();
  struct Pose {
    Vec3 rootPosition, rootEuler, shoulderEuler, elbowEuler, piecePosition;
  };
  for (const Pose& p : {Pose{Vec3(0), Vec3(0), Vec3(0), Vec3(0), Vec3(0, 0.5f, 0)},
                        Pose{Vec3(0), Vec3(0), Vec3(0, 0, 90), Vec3(0), Vec3(0, 0.5f, 0)},
                        Pose{Vec3(3, 1, -2), Vec3(0, 45, 0), Vec3(0, 0, 30), Vec3(0, 60, 0), Vec3(0, 0.5f, 0)},
                        Pose{Vec3(0), Vec3(20, 0, 0), Vec3(10, 0, 0), Vec3(0, 0, -45), Vec3(2, 0, 1)}}) {
    root->GetTransform().SetPosition(p.rootPosition);
    root->GetTransform().SetEulerAngles(p.rootEuler);
    shoulder->SetLocalEulerAngles(p.shoulderEuler);
    elbow->SetLocalEulerAngles(p.elbowEuler);
    skinned->GetTransform().SetLocalPosition(p.piecePosition);

    auto baked = skinned->BakeMesh();
    const Mesh* drawn = skinned->CurrentMesh();
    ASSERT_EQ(baked->positions.size(), bind->positions.size());
    const Mat4& toWorld = skinned->GetTransform().LocalToWorld();
    for (size_t v = 0; v < bind->positions.size(); ++v) {
      Vec3 expected = Expected(v, shoulderBind, elbowBind, pieceBind);
      Vec3 fromBake = Vec3(toWorld * Vec4(baked->positions[v], 1));
      Vec3 fromDraw = Vec3(skinned->MeshToWorld() * Vec4(drawn->positions[v], 1));
      EXPECT_LT(glm::length(fromBake - expected), 1e-4f) << "vertex " << v;
      EXPECT_LT(glm::length(fromDraw - expected), 1e-4f) << "vertex " << v;
    }
    EXPECT_EQ(baked->indices, bind->indices);
  }
  // The tip moved with the elbow only; the middle went half way.
  shoulder->SetLocalEulerAngles(Vec3(0));
  elbow->SetLocalEulerAngles(Vec3(0, 0, 90));
  root->GetTransform().SetPosition(Vec3(0));
  root->GetTransform().SetEulerAngles(Vec3(0));
  skinned->GetTransform().SetLocalPosition(Vec3(0, 0.5f, 0));
  auto baked = skinned->BakeMesh();
  EXPECT_LT(glm::length(baked->positions[4] - Vec3(1, 0.5f, -0.1f)), 1e-4f);
}

TEST_F(SkinnedMeshRendererTest, ABakedCopyDrawnByAMeshRendererLooksTheSame) {
  shoulder->SetLocalEulerAngles(Vec3(0, 30, 20));
  elbow->SetLocalEulerAngles(Vec3(0, 0, 70));
  SceneObject& piece = skinned->Object();
  piece.AddComponent<MeshHolder>().SetMesh(skinned->BakeMesh());
  auto& copy = piece.AddComponent<MeshRenderer>();
  copy.SetMaterial(skinned->GetMaterial());
  Bounds a = skinned->WorldBounds(), b = copy.WorldBounds();
  EXPECT_LT(glm::length(a.min - b.min) + glm::length(a.max - b.max), 1e-4f);
  EXPECT_EQ(copy.GetMaterial(), skinned->GetMaterial());
}

TEST_F(SkinnedMeshRendererTest, APieceUnderItsOnlyBoneIsDrawnAsItsSharedMesh) {
  SceneObject& piece = engine.CreateObject("Cube", elbow);
  piece.GetTransform().SetLocalPosition(Vec3(0.5f, 0, 0));
  auto& r = piece.AddComponent<SkinnedMeshRenderer>();
  r.SetSharedMesh(Primitives::Cube());
  r.SetBones({elbow});
  shoulder->SetLocalEulerAngles(Vec3(0, 0, 45));
  elbow->SetLocalEulerAngles(Vec3(30, 0, 0));
  EXPECT_EQ(r.DrawnMesh(), Primitives::Cube()) << "no skinning: the bone carries it";
  // Moved off its bind place, the piece is skinned: the cube stays on the bone.
  Vec3 before = r.WorldBounds().Center();
  piece.GetTransform().SetLocalPosition(Vec3(0.5f, 2, 0));
  EXPECT_NE(r.DrawnMesh(), Primitives::Cube());
  EXPECT_LT(glm::length(r.WorldBounds().Center() - before), 1e-4f);
}

TEST_F(SkinnedMeshRendererTest, TheRendererRaycastSeesTheCurrentPose) {
  // Turned down at the shoulder, the bar hangs along -y: a ray across meets it there, and a ray
  // down through where it lay at bind meets nothing.
  shoulder->SetLocalEulerAngles(Vec3(0, 0, -90));
  auto hit = MeshRaycast::Cast(engine, Vec3(-5, -1.5f, 0), Vec3(1, 0, 0), 20, Layers::All);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->component, skinned);
  EXPECT_NEAR(hit->point.x, 0, 1e-3f);
  EXPECT_FALSE(MeshRaycast::Cast(engine, Vec3(1.5f, 5, 0), Vec3(0, -1, 0), 20, Layers::All));
}

TEST_F(SkinnedMeshRendererTest, ALostBoneLeavesTheBindPose) {
  shoulder->SetLocalEulerAngles(Vec3(0, 0, 40));
  engine.DestroyImmediate(elbow->Object());
  auto baked = skinned->BakeMesh();
  for (size_t v = 0; v < bind->positions.size(); ++v) EXPECT_EQ(baked->positions[v], bind->positions[v]);
  EXPECT_TRUE(skinned->DrawnMesh());
}

}  // namespace
