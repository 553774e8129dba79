#include "engine/render/GlBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace shardshot {
namespace {

// Vertex attribute slots shared by every mesh program.
enum Attribute : GLuint {
  kPosition = 0,
  kNormal = 1,
  kColor = 2,
  kSmoothNormal = 3,
  kModel = 4,  // four columns: 4..7
  kInstanceColor = 8,
  kInstanceEmissive = 9,
};

// Lighting and fog are worked out per vertex: the game's meshes are low-poly with a normal per
// face, so this is exact for the sun and the ambient hemisphere, and it leaves the pixels (on a
// processor-side GL, the dearest part) a single blend.
constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aInstanceColor;
layout(location = 9) in vec4 aInstanceEmissive;  // rgb glow, w: 1 lit, 0 unlit
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec4 uFog;  // start, end, on (0 or 1)
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec4 vColor;
out float vFog;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  // Inverse transpose of rotation * scale without shear: divide by the squared axis scales.
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-8))));
  // Wrapped diffuse: the light reaches a little past the terminator, for a soft look.
  float diffuse = clamp((dot(n, -uLightDir) + 0.35) / 1.35, 0.0, 1.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec4 albedo = aColor * aInstanceColor;
  vec3 lit = albedo.rgb * (ambient + uLightColor * diffuse);
  vColor = vec4(mix(albedo.rgb, lit, aInstanceEmissive.w) + aInstanceEmissive.rgb, albedo.a);
  float d = distance(world.xyz, uCameraPos);
  vFog = uFog.z * clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  gl_Position = uViewProj * world;
}
)";

constexpr const char* kMeshFragment = R"(
in vec4 vColor;
in float vFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() { fragColor = vec4(mix(vColor.rgb, uFogColor, vFog), vColor.a); }
)";

// Merged small meshes arrive lit, fogged and in world space (see Shading).
constexpr const char* kMergedVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

constexpr const char* kMergedFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr const char* kFogFunction = R"(
uniform vec3 uCameraPos;
uniform vec4 uFog;  // start, end, on (0 or 1)
uniform vec3 uFogColor;
vec3 ApplyFog(vec3 color, vec3 world) {
  float d = distance(world, uCameraPos);
  float f = uFog.z * clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  return mix(color, uFogColor, f);
}
)";

constexpr const char* kOutlineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec3 aSmoothNormal;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aInstanceColor;
layout(location = 9) in vec4 aInstanceEmissive;
uniform mat4 uViewProj;
uniform vec2 uScreenSize;
out vec3 vWorld;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = m * (aSmoothNormal / max(s2, vec3(1e-8)));
  vec4 clip = uViewProj * world;
  // Push the hull out by a width in pixels, whatever the distance.
  vec2 dir = (uViewProj * vec4(n, 0.0)).xy * uScreenSize;
  float len = length(dir);
  if (len > 1e-6) clip.xy += dir / len * aInstanceEmissive.x * 2.0 / uScreenSize * clip.w;
  vWorld = world.xyz;
  vColor = aInstanceColor;
  gl_Position = clip;
}
)";

constexpr const char* kOutlineFragment = R"(
in vec3 vWorld;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(ApplyFog(vColor.rgb, vWorld), vColor.a); }
)";

// A triangle covering the screen at the far plane, drawn after the opaque scene so that only
// the pixels nothing else covered are shaded. Each corner carries its view ray.
constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vRay;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vRay = far.xyz / far.w - uCameraPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform float uExponent;
uniform vec3 uSunDir;    // toward the sun
uniform vec3 uSunColor;
uniform vec2 uSunDisc;   // cosines of the disc's edge: outer, inner
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  float h = dir.y;
  vec3 color = h >= 0.0 ? mix(uHorizon, uTop, pow(h, uExponent)) : mix(uHorizon, uBottom, pow(-h, uExponent));
  float s = max(dot(dir, uSunDir), 0.0);
  color += uSunColor * (0.22 * pow(s, 12.0) + 0.9 * smoothstep(uSunDisc.x, uSunDisc.y, s));
  fragColor = vec4(color, 1.0);
}
)";

constexpr const char* kTextVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorld = aPosition;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

constexpr const char* kTextFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 fragColor;
void main() {
  vec4 t = texture(uImage, vUv) * vColor;
  fragColor = vec4(ApplyFog(t.rgb, vWorld), t.a);
}
)";

constexpr const char* kOverlayVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  // Pixels with y down to the GPU's y up.
  gl_Position = vec4(aPosition.x / uScreenSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreenSize.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kOverlayFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = texture(uImage, vUv) * vColor; }
)";

constexpr const char* kFragmentHeader = "#version 300 es\nprecision highp float;\n";

GLuint CompileShader(GLenum type, const std::string& source, const char* name) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("GlBackend: the {} {} shader does not compile: {}", name,
               type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

struct Program {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> uniforms;

  GLint operator[](const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    return uniforms[name] = glGetUniformLocation(id, name);
  }
};

bool Link(Program& p, const std::string& vertex, const std::string& fragment, const char* name) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name);
  if (!vs || !fs) return false;
  p.id = glCreateProgram();
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    Log::Error("GlBackend: the {} program does not link: {}", name, log);
    return false;
  }
  return true;
}

// A mesh on the GPU: interleaved position, face normal, colour, and the normal averaged over
// every face meeting at the vertex's place (the outline pushes the hull out along it, so the
// hull stays closed across the hard edges of low-poly meshes).
struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Color color;
  Vec3 smoothNormal;
};

// Small meshes (voxel cubes, particles) are drawn merged: the processor moves their few corners
// into world space and leaves out the triangles facing away, and the GPU gets one plain draw
// per batch. On a processor-side GL this halves the triangles and saves a pass per instance.
constexpr size_t kMergeMaxVertices = 64;
// A batch of thousands is shared out between a few threads.
constexpr size_t kMergeInstancesPerThread = 1024;
constexpr size_t kMergeThreads = 4;

struct MergedVertex {
  Vec3 position;
  uint8_t color[4];
};

// An affine matrix applied to a point, spelled out so that it stays inline in the hot loop.
inline Vec3 Apply(const Mat4& m, const Vec3& p) {
  return Vec3(m[0]) * p.x + Vec3(m[1]) * p.y + Vec3(m[2]) * p.z + Vec3(m[3]);
}

void Pack(const Vec4& v, uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(std::clamp(v[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The frame's light and fog, for shading merged meshes on the processor with the lighting of
// kMeshVertex: wrapped diffuse sun, ambient hemisphere, glow, linear fog. The light is worked out
// once per distinct normal of each copy.
struct Shading {
  Vec3 toLight, lightColor, ambientSky, ambientGround, eye, fogColor;
  float fogStart = 0, fogRange = 1;
  bool fog = false;

  /// What multiplies a lit albedo for a surface facing `normal` (unit length).
  Vec3 Light(const Vec3& normal) const {
    float diffuse = std::clamp((glm::dot(normal, toLight) + 0.35f) / 1.35f, 0.0f, 1.0f);
    return glm::mix(ambientGround, ambientSky, normal.y * 0.5f + 0.5f) + lightColor * diffuse;
  }
  /// How much fog covers a point.
  float Fog(const Vec3& world) const {
    return fog ? std::clamp((glm::distance(world, eye) - fogStart) / fogRange, 0.0f, 1.0f) : 0.0f;
  }
};

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  unsigned version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  bool hasColors = false;
  // Kept on the processor for merged drawing (small meshes only), with each triangle's plane.
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Vec4> planes;  // outward normal and its offset: front-facing when dot(n, eye) > w
  std::vector<Vec3> normals;  // the distinct vertex normals
  std::vector<uint8_t> normalOf;  // per vertex, its entry in normals
  Vec3 center{0};                 // where its fog is taken
  float radius = 0;               // of its bounds around the centre
};

struct GpuTexture {
  std::weak_ptr<const OverlayImage> source;
  unsigned version = 0;
  GLuint id = 0;
};

// A vertex's place rounded to a tenth of a millimetre, so corners that meet are found equal.
using PlaceKey = std::tuple<int, int, int>;
PlaceKey Place(const Vec3& p) {
  return {static_cast<int>(std::lround(p.x * 1e4f)), static_cast<int>(std::lround(p.y * 1e4f)),
          static_cast<int>(std::lround(p.z * 1e4f))};
}
struct PlaceHash {
  size_t operator()(const PlaceKey& k) const {
    return static_cast<size_t>(std::get<0>(k)) * 73856093u ^ static_cast<size_t>(std::get<1>(k)) * 19349663u ^
           static_cast<size_t>(std::get<2>(k)) * 83492791u;
  }
};

// The mesh's vertices for the GPU, and its whole triangles (indices out of range dropped).
void PrepareForGpu(const Mesh& m, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) {
  const size_t n = m.positions.size();
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    if (a < n && b < n && c < n) indices.insert(indices.end(), {a, b, c});
  }
  std::vector<Vec3> normals = m.normals;
  if (normals.size() != n) {
    Mesh copy = m;
    copy.RecalculateNormals();
    normals = copy.normals;
  }
  // Skinned pieces come here every frame they move, so this stays a hash map.
  std::unordered_map<PlaceKey, Vec3, PlaceHash> smooth(n * 2);
  for (size_t t = 0; t < indices.size(); t += 3) {
    const Vec3& a = m.positions[indices[t]];
    Vec3 face = glm::cross(m.positions[indices[t + 1]] - a, m.positions[indices[t + 2]] - a);
    for (int k = 0; k < 3; ++k) smooth[Place(m.positions[indices[t + k]])] += face;
  }
  const bool colored = m.colors.size() == n;
  vertices.resize(n);
  for (size_t i = 0; i < n; ++i)
    vertices[i] = {m.positions[i], normals[i], colored ? m.colors[i] : Color(1),
                   math::SafeNormalize(smooth[Place(m.positions[i])])};
}

// Moves `count` copies of a small mesh into world space, lit and fogged, leaving out the
// triangles that face away from the eye. Safe to run on several threads at once, each with its
// own part.
struct MergedPart {
  std::vector<MergedVertex> vertices;
  std::vector<uint32_t> indices;  // from this part's first vertex
};

void Merge(const GpuMesh& g, const Shading& shading, bool useColors, const InstanceData* instances, size_t count,
           MergedPart& out) {
  out.vertices.clear();
  out.indices.clear();
  uint32_t emitted[kMergeMaxVertices];
  Vec3 light[kMergeMaxVertices];
  bool lightDone[kMergeMaxVertices];
  for (size_t n = 0; n < count; ++n) {
    const InstanceData& instance = instances[n];
    const Mat4& model = instance.model;
    const glm::mat3 m(model);
    const Vec3 scale2(glm::dot(m[0], m[0]), glm::dot(m[1], m[1]), glm::dot(m[2], m[2]));
    const Vec3 invScale2 = 1.0f / glm::max(scale2, Vec3(1e-8f));
    // Facing is decided in the mesh's own space, so culled triangles cost no transforms. For a
    // rotation times a scale, the inverse is each axis's projection over its squared length.
    const Vec3 toEye = shading.eye - Vec3(model[3]);
    const Vec3 eye = Vec3(glm::dot(m[0], toEye), glm::dot(m[1], toEye), glm::dot(m[2], toEye)) * invScale2;
    // Fog once at the centre of a small copy; a big one (a stretched cube as the ground) gets it
    // per corner.
    const float radius = g.radius * std::sqrt(std::max({scale2.x, scale2.y, scale2.z}));
    const bool fogPerVertex = shading.fog && radius > 0.02f * shading.fogRange;
    const float fog = fogPerVertex ? 0.0f : shading.Fog(Apply(model, g.center));
    const Vec3 glow(instance.emissive);
    const float lit = instance.emissive.w;
    std::fill_n(emitted, g.vertices.size(), UINT32_MAX);
    std::fill_n(lightDone, g.normals.size(), false);
    for (size_t t = 0; t < g.planes.size(); ++t) {
      if (glm::dot(Vec3(g.planes[t]), eye) <= g.planes[t].w) continue;  // faces away: the GPU would cull it
      for (size_t k = 0; k < 3; ++k) {
        uint32_t i = g.indices[t * 3 + k];
        if (emitted[i] == UINT32_MAX) {
          emitted[i] = static_cast<uint32_t>(out.vertices.size());
          const MeshVertex& v = g.vertices[i];
          uint8_t group = g.normalOf[i];
          if (!lightDone[group]) {
            Vec3 normal = m * (g.normals[group] * invScale2);
            light[group] = shading.Light(normal * glm::inversesqrt(std::max(glm::dot(normal, normal), 1e-12f)));
            lightDone[group] = true;
          }
          MergedVertex& vertex = out.vertices.emplace_back();
          vertex.position = Apply(model, v.position);
          Color albedo = useColors ? v.color * instance.color : instance.color;
          Vec3 base(albedo);
          float f = fogPerVertex ? shading.Fog(vertex.position) : fog;
          Vec3 color = glm::mix(glm::mix(base, base * light[group], lit) + glow, shading.fogColor, f);
          Pack(Color(color, albedo.w), vertex.color);
        }
        out.indices.push_back(emitted[i]);
      }
    }
  }
}

}  // namespace

struct GlBackend::Impl {
  std::shared_ptr<Window> window;
  int samples = 4;
  int width = 0, height = 0;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint pictureFbo = 0, pictureColor = 0, pictureDepth = 0;
  Program mesh, merged, outline, sky, text, overlay;
  GLuint emptyVao = 0, instanceVbo = 0, streamVbo = 0, textVao = 0, overlayVao = 0;
  GLuint mergedVao = 0, mergedVbo = 0, mergedIbo = 0;
  std::vector<MergedPart> merges;
  std::vector<uint32_t> mergedIndices;
  GLuint white = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const OverlayImage*, GpuTexture> textures;
  size_t instanceCapacity = 0, streamCapacity = 0;
  int drawCalls = 0;
  int frameNumber = 0;
  bool drewFrame = false;

  bool Init();
  bool MakeFramebuffers(int w, int h);
  void FreeFramebuffers();
  GpuMesh* Upload(const std::shared_ptr<const Mesh>& m);
  GLuint Texture(const std::shared_ptr<const OverlayImage>& image);
  void Prune();
  void SetSceneUniforms(Program& p, const RenderFrame& f);
  void DrawSky(const RenderFrame& f);
  void DrawMerged(const MeshBatch& b, const GpuMesh& g, const RenderFrame& f);
  void DrawBatches(Program& p, const std::vector<MeshBatch>& batches, size_t& instanceOffset, bool outline,
                   const RenderFrame& f);
  void DrawTexts(const RenderFrame& f);
  void DrawOverlay(const RenderFrame& f);
  void Stream(const void* data, size_t bytes);
};

bool GlBackend::Impl::Init() {
  std::string fragmentHead = std::string(kFragmentHeader) + kFogFunction;
  if (!Link(mesh, kMeshVertex, std::string(kFragmentHeader) + kMeshFragment, "mesh") ||
      !Link(merged, kMergedVertex, std::string(kFragmentHeader) + kMergedFragment, "merged") ||
      !Link(outline, kOutlineVertex, fragmentHead + kOutlineFragment, "outline") ||
      !Link(sky, kSkyVertex, std::string(kFragmentHeader) + kSkyFragment, "sky") ||
      !Link(text, kTextVertex, fragmentHead + kTextFragment, "text") ||
      !Link(overlay, kOverlayVertex, kOverlayFragment, "overlay"))
    return false;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::clamp(samples, 0, static_cast<int>(maxSamples));

  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceVbo);
  glGenBuffers(1, &streamVbo);

  // 3D text: position, uv, colour.
  glGenVertexArrays(1, &textVao);
  glBindVertexArray(textVao);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(offsetof(WorldVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(offsetof(WorldVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(offsetof(WorldVertex, color)));

  // The overlay: pixel position, uv, colour.
  glGenVertexArrays(1, &overlayVao);
  glBindVertexArray(overlayVao);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, color)));

  glGenVertexArrays(1, &mergedVao);
  glGenBuffers(1, &mergedVbo);
  glGenBuffers(1, &mergedIbo);
  glBindVertexArray(mergedVao);
  glBindBuffer(GL_ARRAY_BUFFER, mergedVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIbo);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MergedVertex), reinterpret_cast<void*>(offsetof(MergedVertex, position)));
  glEnableVertexAttribArray(kColor);
  glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MergedVertex), reinterpret_cast<void*>(offsetof(MergedVertex, color)));
  glBindVertexArray(0);

  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return glGetError() == GL_NO_ERROR;
}

void GlBackend::Impl::FreeFramebuffers() {
  GLuint fbos[] = {msaaFbo, pictureFbo};
  GLuint rbs[] = {msaaColor, msaaDepth, pictureColor, pictureDepth};
  glDeleteFramebuffers(2, fbos);
  glDeleteRenderbuffers(4, rbs);
  msaaFbo = pictureFbo = msaaColor = msaaDepth = pictureColor = pictureDepth = 0;
}

bool GlBackend::Impl::MakeFramebuffers(int w, int h) {
  FreeFramebuffers();
  width = w;
  height = h;
  auto renderbuffer = [&](GLenum format, int s) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (s > 0)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return rb;
  };
  // The picture of the last frame: drawn into directly without multisampling, else resolved into.
  glGenFramebuffers(1, &pictureFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo);
  pictureColor = renderbuffer(GL_RGBA8, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pictureColor);
  if (samples == 0) {
    pictureDepth = renderbuffer(GL_DEPTH_COMPONENT24, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, pictureDepth);
  }
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (samples > 0) {
    glGenFramebuffers(1, &msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    msaaColor = renderbuffer(GL_RGBA8, samples);
    msaaDepth = renderbuffer(GL_DEPTH_COMPONENT24, samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  if (!ok) Log::Error("GlBackend: cannot make a {}x{} framebuffer with {} samples", w, h, samples);
  return ok;
}

GpuMesh* GlBackend::Impl::Upload(const std::shared_ptr<const Mesh>& m) {
  GpuMesh& g = meshes[m.get()];
  bool same = !g.source.expired() && g.source.lock() == m && g.version == m->version && g.vao;
  if (same) return g.indexCount > 0 ? &g : nullptr;
  // New, changed, or a different mesh at a freed mesh's address.
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.source = m;
  g.version = m->version;
  g.hasColors = m->colors.size() == m->positions.size();
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  PrepareForGpu(*m, vertices, indices);
  g.indexCount = static_cast<GLsizei>(indices.size());
  g.vertices.clear();
  g.indices.clear();
  g.planes.clear();
  if (vertices.size() <= kMergeMaxVertices) {
    g.vertices = vertices;
    g.indices = indices;
    for (size_t t = 0; t < indices.size(); t += 3) {
      const Vec3& a = vertices[indices[t]].position;
      Vec3 n = glm::cross(vertices[indices[t + 1]].position - a, vertices[indices[t + 2]].position - a);
      g.planes.emplace_back(n, glm::dot(n, a));
    }
    Bounds box{vertices.empty() ? Vec3(0) : vertices[0].position, vertices.empty() ? Vec3(0) : vertices[0].position};
    for (const MeshVertex& v : vertices) box.Encapsulate(v.position);
    g.center = box.Center();
    g.radius = glm::length(box.Size()) * 0.5f;
    g.normals.clear();
    g.normalOf.clear();
    for (const MeshVertex& v : vertices) {
      auto it = std::find(g.normals.begin(), g.normals.end(), v.normal);
      g.normalOf.push_back(static_cast<uint8_t>(it - g.normals.begin()));
      if (it == g.normals.end()) g.normals.push_back(v.normal);
    }
  }

  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(MeshVertex), vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
  auto attribute = [](GLuint slot, int size, size_t offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offset));
  };
  attribute(kPosition, 3, offsetof(MeshVertex, position));
  attribute(kNormal, 3, offsetof(MeshVertex, normal));
  attribute(kColor, 4, offsetof(MeshVertex, color));
  attribute(kSmoothNormal, 3, offsetof(MeshVertex, smoothNormal));
  for (GLuint i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(kModel + i);
    glVertexAttribDivisor(kModel + i, 1);
  }
  glBindVertexArray(0);
  return g.indexCount > 0 ? &g : nullptr;
}

GLuint GlBackend::Impl::Texture(const std::shared_ptr<const OverlayImage>& image) {
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() < static_cast<size_t>(image->width) * image->height * 4)
    return white;
  GpuTexture& t = textures[image.get()];
  if (!t.source.expired() && t.source.lock() == image && t.version == image->version && t.id) return t.id;
  if (!t.id) glGenTextures(1, &t.id);
  t.source = image;
  t.version = image->version;
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t.id;
}

void GlBackend::Impl::Prune() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
}

void GlBackend::Impl::Stream(const void* data, size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
  if (bytes > streamCapacity) {
    streamCapacity = std::max(bytes, streamCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, streamCapacity, nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, streamCapacity, nullptr, GL_STREAM_DRAW);  // orphan last use
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

void GlBackend::Impl::SetSceneUniforms(Program& p, const RenderFrame& f) {
  glUseProgram(p.id);
  glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, &f.viewProjection[0][0]);
  glUniform3fv(p["uCameraPos"], 1, &f.cameraPosition[0]);
  const FogSettings& fog = f.settings.fog;
  glUniform4f(p["uFog"], fog.start, fog.end, fog.enabled ? 1.0f : 0.0f, 0);
  glUniform3fv(p["uFogColor"], 1, &fog.color[0]);
  glUniform2f(p["uScreenSize"], static_cast<float>(f.width), static_cast<float>(f.height));
}

void GlBackend::Impl::DrawSky(const RenderFrame& f) {
  const SkyGradient& s = f.settings.sky;
  glUseProgram(sky.id);
  Mat4 inverse = glm::inverse(f.viewProjection);
  glUniformMatrix4fv(sky["uInvViewProj"], 1, GL_FALSE, &inverse[0][0]);
  glUniform3fv(sky["uCameraPos"], 1, &f.cameraPosition[0]);
  glUniform3fv(sky["uTop"], 1, &s.top[0]);
  glUniform3fv(sky["uHorizon"], 1, &s.horizon[0]);
  glUniform3fv(sky["uBottom"], 1, &s.bottom[0]);
  glUniform1f(sky["uExponent"], std::max(s.exponent, 0.01f));
  Vec3 toSun = -math::SafeNormalize(f.lightDirection);
  glUniform3fv(sky["uSunDir"], 1, &toSun[0]);
  Vec3 sunColor = s.sunSize > 0 ? Vec3(f.lightColor) : Vec3(0);
  glUniform3fv(sky["uSunColor"], 1, &sunColor[0]);
  float radius = 1.6f * math::Deg2Rad * std::max(s.sunSize, 0.0f);
  glUniform2f(sky["uSunDisc"], std::cos(radius * 1.25f), std::cos(radius));
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls;
}

void GlBackend::Impl::DrawBatches(Program& p, const std::vector<MeshBatch>& batches, size_t& instanceOffset, bool outline,
                                  const RenderFrame& f) {
  for (const MeshBatch& b : batches) {
    size_t first = instanceOffset;
    instanceOffset += b.instances.size();
    if (b.instances.empty() || !b.mesh) continue;
    GpuMesh* g = Upload(b.mesh);
    if (!g) continue;
    if (!outline) {
      switch (b.blend) {
        case BlendMode::Opaque:
          glDisable(GL_BLEND);
          glDepthMask(GL_TRUE);
          break;
        case BlendMode::Transparent:
          glEnable(GL_BLEND);
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          glDepthMask(GL_FALSE);
          break;
        case BlendMode::Additive:
          glEnable(GL_BLEND);
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
          glDepthMask(GL_FALSE);
          break;
      }
      // Additive light fades into nothing in the fog rather than into the fog's colour.
      Vec3 fog = b.blend == BlendMode::Additive ? Vec3(0) : Vec3(f.settings.fog.color);
      glUniform3fv(p["uFogColor"], 1, &fog[0]);
      if (!g->vertices.empty()) {
        DrawMerged(b, *g, f);
        glUseProgram(p.id);
        continue;
      }
    }
    glBindVertexArray(g->vao);
    if (g->hasColors && b.vertexColors) {
      glEnableVertexAttribArray(kColor);
    } else {
      glDisableVertexAttribArray(kColor);
      glVertexAttrib4f(kColor, 1, 1, 1, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t stride = sizeof(InstanceData);
    const size_t base = first * stride;
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(kModel + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * sizeof(Vec4)));
    glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(kInstanceEmissive, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, emissive)));
    glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instances.size()));
    ++drawCalls;
  }
}

void GlBackend::Impl::DrawMerged(const MeshBatch& b, const GpuMesh& g, const RenderFrame& f) {
  Shading shading;
  shading.toLight = -math::SafeNormalize(f.lightDirection);
  shading.lightColor = Vec3(f.lightColor);
  shading.ambientSky = Vec3(f.settings.ambientSky);
  shading.ambientGround = Vec3(f.settings.ambientGround);
  shading.eye = f.cameraPosition;
  shading.fog = f.settings.fog.enabled;
  shading.fogStart = f.settings.fog.start;
  shading.fogRange = std::max(f.settings.fog.end - f.settings.fog.start, 0.001f);
  // Additive light fades into nothing in the fog rather than into the fog's colour.
  shading.fogColor = b.blend == BlendMode::Additive ? Vec3(0) : Vec3(f.settings.fog.color);
  const bool useColors = g.hasColors && b.vertexColors;

  // Big batches are split between threads; each part numbers its vertices from zero.
  const size_t count = b.instances.size();
  const size_t parts = std::clamp<size_t>(count / kMergeInstancesPerThread, 1, kMergeThreads);
  merges.resize(parts);
  auto range = [&](size_t p) { return std::pair(count * p / parts, count * (p + 1) / parts); };
  std::vector<std::future<void>> helpers;
  for (size_t p = 1; p < parts; ++p)
    helpers.push_back(std::async(std::launch::async, [&, p] {
      auto [from, to] = range(p);
      Merge(g, shading, useColors, &b.instances[from], to - from, merges[p]);
    }));
  Merge(g, shading, useColors, b.instances.data(), range(0).second, merges[0]);
  for (auto& h : helpers) h.get();

  size_t vertexCount = 0, indexCount = 0;
  for (const MergedPart& part : merges) vertexCount += part.vertices.size(), indexCount += part.indices.size();
  if (indexCount == 0) return;
  glUseProgram(merged.id);
  glUniformMatrix4fv(merged["uViewProj"], 1, GL_FALSE, &f.viewProjection[0][0]);
  glBindVertexArray(mergedVao);
  glBindBuffer(GL_ARRAY_BUFFER, mergedVbo);
  glBufferData(GL_ARRAY_BUFFER, vertexCount * sizeof(MergedVertex), nullptr, GL_STREAM_DRAW);
  mergedIndices.clear();
  size_t base = 0;
  for (const MergedPart& part : merges) {
    glBufferSubData(GL_ARRAY_BUFFER, base * sizeof(MergedVertex), part.vertices.size() * sizeof(MergedVertex),
                    part.vertices.data());
    for (uint32_t i : part.indices) mergedIndices.push_back(static_cast<uint32_t>(base) + i);
    base += part.vertices.size();
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, mergedIndices.size() * sizeof(uint32_t), mergedIndices.data(), GL_STREAM_DRAW);
  // Back faces are already gone; the GPU need not look for them again.
  glDisable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mergedIndices.size()), GL_UNSIGNED_INT, nullptr);
  glEnable(GL_CULL_FACE);
  ++drawCalls;
}

void GlBackend::Impl::DrawTexts(const RenderFrame& f) {
  if (f.texts.empty()) return;
  SetSceneUniforms(text, f);
  glUniform1i(text["uImage"], 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(textVao);
  for (const WorldTextBatch& b : f.texts) {
    if (b.vertices.empty()) continue;
    glBindTexture(GL_TEXTURE_2D, Texture(b.image));
    glBindVertexArray(textVao);
    Stream(b.vertices.data(), b.vertices.size() * sizeof(WorldVertex));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
    ++drawCalls;
  }
}

void GlBackend::Impl::DrawOverlay(const RenderFrame& f) {
  if (f.overlay.batches.empty()) return;
  glUseProgram(overlay.id);
  glUniform2f(overlay["uScreenSize"], static_cast<float>(f.width), static_cast<float>(f.height));
  glUniform1i(overlay["uImage"], 0);
  glActiveTexture(GL_TEXTURE0);
  for (const OverlayBatch& b : f.overlay.batches) {
    if (b.vertices.empty()) continue;
    glBindTexture(GL_TEXTURE_2D, Texture(b.image));
    glBindVertexArray(overlayVao);
    Stream(b.vertices.data(), b.vertices.size() * sizeof(OverlayVertex));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
    ++drawCalls;
  }
}

GlBackend::GlBackend(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

std::unique_ptr<GlBackend> GlBackend::Create(std::shared_ptr<Window> window, int samples) {
  if (!window) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->window = std::move(window);
  impl->samples = samples;
  if (!impl->Init()) {
    Log::Error("GlBackend: OpenGL ES 3.0 rendering is not available");
    return nullptr;
  }
  Log::Info("GlBackend: {} ({}), {} samples", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)), impl->samples);
  return std::unique_ptr<GlBackend>(new GlBackend(std::move(impl)));
}

GlBackend::~GlBackend() {
  Impl& g = *_impl;
  for (auto& [_, m] : g.meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [_, t] : g.textures) glDeleteTextures(1, &t.id);
  g.FreeFramebuffers();
  GLuint vaos[] = {g.emptyVao, g.textVao, g.overlayVao, g.mergedVao};
  glDeleteVertexArrays(4, vaos);
  GLuint buffers[] = {g.instanceVbo, g.streamVbo, g.mergedVbo, g.mergedIbo};
  glDeleteBuffers(4, buffers);
  glDeleteTextures(1, &g.white);
  for (Program* p : {&g.mesh, &g.merged, &g.outline, &g.sky, &g.text, &g.overlay}) glDeleteProgram(p->id);
}

void GlBackend::Draw(const RenderFrame& f) {
  Impl& g = *_impl;
  g.drawCalls = 0;
  if (f.width != g.width || f.height != g.height || !g.pictureFbo)
    if (!g.MakeFramebuffers(f.width, f.height)) return;
  if (++g.frameNumber % 300 == 0) g.Prune();

  glBindFramebuffer(GL_FRAMEBUFFER, g.samples > 0 ? g.msaaFbo : g.pictureFbo);
  glViewport(0, 0, f.width, f.height);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // A solid clear keeps its alpha, so a picture can have a see-through background.
  Color clear = f.drawSky ? f.settings.sky.horizon : f.clearColor;
  glClearColor(clear.x, clear.y, clear.z, f.drawSky ? 1 : clear.w);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (f.hasCamera) {
    // Every instance of the frame in one buffer; batches draw from their slice. Merged batches
    // keep a slice too but never read it, so theirs is not copied.
    size_t total = 0;
    for (const auto* list : {&f.opaque, &f.outlines, &f.transparent})
      for (const MeshBatch& b : *list) total += b.instances.size();
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    size_t bytes = total * sizeof(InstanceData);
    if (bytes > g.instanceCapacity) g.instanceCapacity = std::max(bytes, g.instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, std::max<size_t>(g.instanceCapacity, 1), nullptr, GL_STREAM_DRAW);
    size_t offset = 0;
    for (const auto* list : {&f.opaque, &f.outlines, &f.transparent})
      for (const MeshBatch& b : *list) {
        GpuMesh* mesh = b.instances.empty() || !b.mesh ? nullptr : g.Upload(b.mesh);
        bool merged = mesh && !mesh->vertices.empty() && list != &f.outlines;
        if (mesh && !merged) {
          glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
          glBufferSubData(GL_ARRAY_BUFFER, offset * sizeof(InstanceData), b.instances.size() * sizeof(InstanceData),
                          b.instances.data());
        }
        offset += b.instances.size();
      }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // the game's triangles wind clockwise seen from outside
    glCullFace(GL_BACK);

    g.SetSceneUniforms(g.mesh, f);
    Vec3 light = math::SafeNormalize(f.lightDirection);
    glUniform3fv(g.mesh["uLightDir"], 1, &light[0]);
    glUniform3fv(g.mesh["uLightColor"], 1, &f.lightColor[0]);
    glUniform3fv(g.mesh["uAmbientSky"], 1, &f.settings.ambientSky[0]);
    glUniform3fv(g.mesh["uAmbientGround"], 1, &f.settings.ambientGround[0]);
    size_t instanceOffset = 0;
    g.DrawBatches(g.mesh, f.opaque, instanceOffset, false, f);

    // Outlines: the hulls' inner faces, behind the surfaces they surround.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glCullFace(GL_FRONT);
    g.SetSceneUniforms(g.outline, f);
    g.DrawBatches(g.outline, f.outlines, instanceOffset, true, f);
    glCullFace(GL_BACK);

    if (f.drawSky) {
      glDisable(GL_CULL_FACE);
      glDepthMask(GL_FALSE);
      g.DrawSky(f);
      glEnable(GL_CULL_FACE);
    }

    g.SetSceneUniforms(g.mesh, f);
    g.DrawBatches(g.mesh, f.transparent, instanceOffset, false, f);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    g.DrawTexts(f);
  }

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  g.DrawOverlay(f);
  glDepthMask(GL_TRUE);

  if (g.samples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.pictureFbo);
    glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // The picture stays for screenshots; a window on a display gets a copy to show.
  if (!g.window->IsOffscreen()) {
    Vec2 drawable = g.window->DrawableSize();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.pictureFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, static_cast<GLint>(drawable.x), static_cast<GLint>(drawable.y),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g.window->SwapBuffers();
  } else {
    glFlush();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  g.drewFrame = true;
}

std::optional<Screenshot> GlBackend::CaptureLastFrame() {
  Impl& g = *_impl;
  if (!g.drewFrame) return std::nullopt;
  Screenshot shot;
  shot.width = g.width;
  shot.height = g.height;
  shot.pixels.resize(static_cast<size_t>(g.width) * g.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.pictureFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, shot.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom to top; pictures run top to bottom.
  const size_t row = static_cast<size_t>(g.width) * 4;
  std::vector<uint8_t> swap(row);
  for (int y = 0; y < g.height / 2; ++y) {
    uint8_t* a = &shot.pixels[y * row];
    uint8_t* b = &shot.pixels[(g.height - 1 - y) * row];
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return shot;
}

void GlBackend::Finish() { glFinish(); }

int GlBackend::DrawCalls() const { return _impl->drawCalls; }

}  // namespace shardshot
