/*
 * Walks the scene once, sorting active components into lists by type, then turns those lists into
 * draw batches once light and camera are known. Opaque meshes, opaque particles and outlines go
 * through Batch, which finds the batch for a mesh and its state in an index map. See-through
 * things wait in _transparent until they are sorted by depth and grouped. Visible tests mesh
 * renderers against _planes, so Build has to fill the planes from the camera before it looks at a
 * mesh.
 */
#include "engine/render/FrameBuilder.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextLabel3D.h"

namespace shardshot {

// The map stores positions in `list`, not pointers, because adding a batch may move the others in
// memory. For the same reason the returned reference is good only until the next batch is added to
// that list.
MeshBatch& FrameBuilder::Batch(std::vector<MeshBatch>& list, std::map<Key, size_t>& index,
                               const std::shared_ptr<const Mesh>& mesh, bool vertexColors, BlendMode blend) {
  // The key holds a bare address; the batch's shared pointer keeps the mesh alive, so no other
  // mesh can take that address while the batch exists.
  Key key{mesh.get(), vertexColors, blend};
  auto [it, added] = index.try_emplace(key, list.size());
  if (added) {
    MeshBatch& b = list.emplace_back();
    b.mesh = mesh;
    b.vertexColors = vertexColors;
    b.blend = blend;
  }
  return list[it->second];
}

// Tests a sphere around the mesh's bounds. Scaling by the longest axis makes the sphere too large
// rather than too small: bounds of size (2, 2, 2) scaled by (1, 3, 1) give 1.73 * 3 = 5.2, so a
// stretched mesh is not dropped too early.
bool FrameBuilder::Visible(const Mesh& mesh, const Mat4& model) const {
  Vec3 center = Vec3(model * Vec4(mesh.bounds.Center(), 1));
  float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  float radius = glm::length(mesh.bounds.Size()) * 0.5f * scale;
  // With radius 2, a centre 1.5 outside a plane is kept and one 2.5 outside is dropped.
  for (const Vec4& p : _planes)
    if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
  return true;
}

void FrameBuilder::Build(Engine& engine, const RenderSettings& settings, int width, int height, RenderFrame& frame) {
  frame.Clear();
  frame.width = width;
  frame.height = height;
  frame.settings = settings;
  // These positions point into the lists of the frame being rebuilt; kept from the last frame,
  // they would name wrong or absent batches.
  _opaqueIndex.clear();
  _outlineIndex.clear();
  _transparent.clear();

  // One pass over the scene collects everything drawn; the camera is known only at its end.
  std::vector<MeshRenderer*> renderers;
  std::vector<ParticleSystem*> particleSystems;
  std::vector<Outline*> outlines;
  std::vector<TextLabel3D*> labels;
  Camera* tagged = nullptr;
  Camera* anyCamera = nullptr;
  Light* light = nullptr;
  for (SceneObject* o : engine.Objects()) {
    if (!o->ActiveInHierarchy() || o->IsDestroyed()) continue;
    for (const auto& c : o->Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      Component* p = c.get();
      if (auto* r = dynamic_cast<MeshRenderer*>(p)) {
        renderers.push_back(r);
      } else if (auto* ps = dynamic_cast<ParticleSystem*>(p)) {
        particleSystems.push_back(ps);
      } else if (auto* t = dynamic_cast<TextLabel3D*>(p)) {
        labels.push_back(t);
      } else if (auto* ol = dynamic_cast<Outline*>(p)) {
        outlines.push_back(ol);
      } else if (auto* cam = dynamic_cast<Camera*>(p)) {
        if (!anyCamera) anyCamera = cam;
        // The first active camera tagged MainCamera wins; without one, the first active camera
        // found is used.
        if (!tagged && o->CompareTag("MainCamera")) tagged = cam;
      } else if (!light) {
        light = dynamic_cast<Light*>(p);
      }
    }
  }

  if (light) {
    frame.lightDirection = light->Direction();
    frame.lightColor = light->color * light->intensity;
  } else {
    const Light unplaced;  // a default sun, shining the settings' way
    frame.lightDirection = settings.defaultLightDirection;
    frame.lightColor = unplaced.color * unplaced.intensity;
  }
  frame.lightColor.w = 1;

  Camera* camera = tagged ? tagged : anyCamera;
  // Without a camera the frame carries size, settings and light but no batches, and the backend
  // draws just a clear and the overlay.
  if (!camera) return;
  frame.hasCamera = true;
  frame.view = camera->ViewMatrix();
  frame.projection = camera->ProjectionMatrix(static_cast<float>(width) / std::max(height, 1));
  frame.viewProjection = frame.projection * frame.view;
  frame.cameraPosition = camera->GetTransform().Position();
  frame.drawSky = camera->clear == CameraClear::Sky;
  frame.clearColor = camera->backgroundColor;
  // Frustum planes (inside when dot(n, p) + w >= 0) from the rows of the clip matrix.
  const Mat4& m = frame.viewProjection;
  Vec4 row[4];
  for (int i = 0; i < 4; ++i) row[i] = Vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
  // The clip test -w <= x <= w splits into row3 + row0 >= 0 and row3 - row0 >= 0; y and z do the
  // same, giving six planes.
  for (int i = 0; i < 3; ++i) {
    _planes[i * 2] = row[3] + row[i];
    _planes[i * 2 + 1] = row[3] - row[i];
  }
  // Unit normals make the dot product a true distance, which Visible compares with a radius.
  for (Vec4& p : _planes) p /= std::max(glm::length(Vec3(p)), 1e-8f);
  const Vec3 eye = frame.cameraPosition;
  const Vec3 forward = camera->GetTransform().Forward();

  for (MeshRenderer* r : renderers) {
    std::shared_ptr<const Mesh> mesh = r->DrawnMesh();
    if (!mesh || mesh->indices.empty()) continue;
    const Mat4& model = r->GetTransform().LocalToWorld();
    if (!Visible(*mesh, model)) continue;
    const Material& mat = r->GetMaterial();
    InstanceData instance{model, mat.color, Vec4(Vec3(mat.emissive), mat.lit ? 1.0f : 0.0f)};
    if (mat.blend == BlendMode::Opaque) {
      Batch(frame.opaque, _opaqueIndex, mesh, mat.vertexColors, mat.blend).instances.push_back(instance);
    } else {
      // Depth runs along the view direction from the object's origin: something 3 to the side and
      // 4 ahead has depth 4, not 5.
      float depth = glm::dot(Vec3(model[3]) - eye, forward);
      _transparent.push_back({depth, std::move(mesh), mat.vertexColors, mat.blend, instance});
    }
  }

  const auto cube = Primitives::Cube();
  for (ParticleSystem* ps : particleSystems) {
    _particles.clear();
    ps->AppendInstances(_particles);
    BlendMode blend = ps->burst.blend;
    if (blend == BlendMode::Opaque) {
      auto& batch = Batch(frame.opaque, _opaqueIndex, cube, true, blend).instances;
      batch.insert(batch.end(), _particles.begin(), _particles.end());
    } else {
      for (const InstanceData& p : _particles)
        _transparent.push_back({glm::dot(Vec3(p.model[3]) - eye, forward), cube, true, blend, p});
    }
  }

  for (Outline* ol : outlines) {
    for (MeshRenderer* r : ol->Object().GetComponentsInChildren<MeshRenderer>()) {
      std::shared_ptr<const Mesh> mesh = r->DrawnMesh();
      // See-through things (blob shadows, glass) get no rim.
      if (!r->IsVisible() || !mesh || mesh->indices.empty() || r->GetMaterial().blend != BlendMode::Opaque) continue;
      const Mat4& model = r->GetTransform().LocalToWorld();
      if (!Visible(*mesh, model)) continue;
      // Outlines carry their width in the slot where mesh instances carry emissive and the lit
      // flag.
      InstanceData instance{model, ol->color, Vec4(ol->width, 0, 0, 0)};
      Batch(frame.outlines, _outlineIndex, mesh, false, BlendMode::Opaque).instances.push_back(instance);
    }
  }

  // Far to near; neighbours with the same mesh and blending share a draw.
  std::stable_sort(_transparent.begin(), _transparent.end(),
                   [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
  // Only neighbours may merge, or the order would break: depths 9 (mesh A), 7 (A), 5 (B), 3 (A)
  // become three batches, with A in two of them.
  for (Transparent& t : _transparent) {
    if (frame.transparent.empty() || frame.transparent.back().mesh != t.mesh ||
        frame.transparent.back().vertexColors != t.vertexColors || frame.transparent.back().blend != t.blend) {
      MeshBatch& b = frame.transparent.emplace_back();
      b.mesh = t.mesh;
      b.vertexColors = t.vertexColors;
      b.blend = t.blend;
    }
    frame.transparent.back().instances.push_back(t.instance);
  }

  for (TextLabel3D* label : labels) label->AppendTo(frame.texts, eye);
}

}  // namespace shardshot
