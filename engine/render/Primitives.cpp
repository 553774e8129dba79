/*
 * Builds box, plane, quad and sphere meshes from loose vertices, with each flat face owning its
 * corners so that normals stay sharp. AddQuad appends one rectangle and the sphere code appends
 * one triangle at a time. The shared shapes pass through Share, which computes the bounds before
 * the mesh becomes const. Each is built on the first call and kept in a function-local static,
 * while MakeBox returns a separate mesh by value.
 */
#include "engine/render/Primitives.h"

#include <cmath>
#include <utility>

namespace shardshot {
namespace {

// Adds a flat quad a-b-c-d given clockwise as seen from the side its normal points to.
void AddQuad(Mesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal,
             const Color& color) {
  // Taken before the corners go in, so the indices point at this quad's own four vertices. A
  // second quad starts at 4 and gets 4, 5, 6, 4, 6, 7.
  auto base = static_cast<uint32_t>(m.positions.size());
  const Vec3 corners[4] = {a, b, c, d};
  // Texture v grows downwards: corner a is the bottom left at (0, 1) and b the top left at (0, 0).
  const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(corners[i]);
    m.normals.push_back(normal);
    m.colors.push_back(color);
    m.uvs.push_back(uvs[i]);
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

std::shared_ptr<const Mesh> Share(Mesh mesh) {
  mesh.RecalculateBounds();
  return std::make_shared<const Mesh>(std::move(mesh));
}

Mesh MakeSphere(int rings, int segments) {
  Mesh m;
  // Flat-shaded: every triangle gets its own vertices so the low-poly facets show.
  auto point = [&](int ring, int seg) {
    // Ring 0 is the +y pole and ring `rings` the -y pole. The float comes first in the product, so
    // the division is not an integer one.
    float theta = math::Pi * ring / rings;
    float phi = 2 * math::Pi * seg / segments;
    return Vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) * 0.5f;
  };
  auto tri = [&](const Vec3& a, Vec3 b, Vec3 c) {
    // The cross product does three jobs: its length exposes a collapsed triangle, its sign the
    // winding, and its direction becomes the normal. It is therefore normalized only after both
    // tests.
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-6f) return;  // the collapsed half of a quad at a pole
    // The sphere is centred on the origin, so a + b + c points outwards from the facet.
    if (glm::dot(n, a + b + c) < 0) {  // keep the winding clockwise from outside
      std::swap(b, c);
      n = -n;
    }
    n = glm::normalize(n);
    for (const Vec3& p : {a, b, c}) {
      m.indices.push_back(static_cast<uint32_t>(m.positions.size()));
      m.positions.push_back(p);
      m.normals.push_back(n);
      m.colors.push_back(Color(1));
      m.uvs.push_back(Vec2(0));
    }
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      Vec3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
      // At the top pole a and b coincide and this triangle drops out; at the bottom c and d do,
      // and the next one drops out. With 6 rings and 10 segments, 120 candidates leave 100
      // triangles.
      tri(a, b, c);
      tri(a, c, d);
    }
  return m;
}

}  // namespace

Mesh Primitives::MakeBox(const Vec3& size, const Color& color) {
  Mesh m;
  Vec3 h = size * 0.5f;
  // Each face: corners clockwise as seen from outside.
  AddQuad(m, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}, {0, 0, -1}, color);  // back (-z)
  AddQuad(m, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, {0, 0, 1}, color);      // front (+z)
  AddQuad(m, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}, {-1, 0, 0}, color);  // left
  AddQuad(m, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {1, 0, 0}, color);      // right
  AddQuad(m, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {0, 1, 0}, color);      // top
  AddQuad(m, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {0, -1, 0}, color);  // bottom
  m.RecalculateBounds();
  return m;
}

std::shared_ptr<const Mesh> Primitives::Cube() {
  static const auto mesh = Share(MakeBox(Vec3(1)));
  return mesh;
}

std::shared_ptr<const Mesh> Primitives::Plane() {
  static const auto mesh = [] {
    Mesh m;
    AddQuad(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0}, Color(1));
    return Share(std::move(m));
  }();
  return mesh;
}

std::shared_ptr<const Mesh> Primitives::Quad() {
  static const auto mesh = [] {
    Mesh m;
    AddQuad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1}, Color(1));
    return Share(std::move(m));
  }();
  return mesh;
}

std::shared_ptr<const Mesh> Primitives::Sphere() {
  static const auto mesh = Share(MakeSphere(6, 10));
  return mesh;
}

// The match is exact and case-sensitive, so "cube" gives null.
std::shared_ptr<const Mesh> Primitives::Named(std::string_view name) {
  if (name == "Cube") return Cube();
  if (name == "Plane") return Plane();
  if (name == "Quad") return Quad();
  if (name == "Sphere") return Sphere();
  return nullptr;
}

}  // namespace shardshot
