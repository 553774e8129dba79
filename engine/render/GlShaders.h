#pragma once
// The GLSL ES 3.00 sources of the GL backend's programs, kept apart from the GL calls so the
// shading can be read in one place. The attribute slots here are the layout locations the
// sources name and the ones the backend binds its buffers to. The mesh program's lighting and
// fog are the same sums MergeShading does on the processor for merged meshes: a change to one
// is a change to the other.
//
// Fragment sources other than the overlay's start without a version line: the backend puts
// kFragmentHeader (and kFogFunction where they call ApplyFog) in front.

namespace shardshot::shaders {

// Vertex attribute slots shared by every mesh program.
enum Attribute : unsigned {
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
inline constexpr const char* kMeshVertex = R"(#version 300 es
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

inline constexpr const char* kMeshFragment = R"(
in vec4 vColor;
in float vFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() { fragColor = vec4(mix(vColor.rgb, uFogColor, vFog), vColor.a); }
)";

// Merged small meshes arrive lit, fogged and in world space (see MergeShading).
inline constexpr const char* kMergedVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kMergedFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

inline constexpr const char* kFogFunction = R"(
uniform vec3 uCameraPos;
uniform vec4 uFog;  // start, end, on (0 or 1)
uniform vec3 uFogColor;
vec3 ApplyFog(vec3 color, vec3 world) {
  float d = distance(world, uCameraPos);
  float f = uFog.z * clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  return mix(color, uFogColor, f);
}
)";

inline constexpr const char* kOutlineVertex = R"(#version 300 es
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

inline constexpr const char* kOutlineFragment = R"(
in vec3 vWorld;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(ApplyFog(vColor.rgb, vWorld), vColor.a); }
)";

// A triangle covering the screen at the far plane, drawn after the opaque scene so that only
// the pixels nothing else covered are shaded. Each corner carries its view ray.
inline constexpr const char* kSkyVertex = R"(#version 300 es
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

inline constexpr const char* kSkyFragment = R"(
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

inline constexpr const char* kTextVertex = R"(#version 300 es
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

inline constexpr const char* kTextFragment = R"(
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

inline constexpr const char* kOverlayVertex = R"(#version 300 es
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

inline constexpr const char* kOverlayFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = texture(uImage, vUv) * vColor; }
)";

// The edge pass: a triangle covering the screen, reading the finished scene pixel for pixel.
inline constexpr const char* kEdgeVertex = R"(#version 300 es
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Where a pixel differs sharply from its neighbours (an edge), it is blended toward the
// neighbour across the edge, the more the more it stands out from the four around it: a quarter
// on a straight edge, a half at the corner of a step, so that stair-stepped edges soften while
// flat areas and gentle gradients are kept exactly. Five reads of the scene a pixel and no
// filtering: cheap on a processor-side GL.
inline constexpr const char* kEdgeFragment = R"(
uniform sampler2D uScene;
out vec4 fragColor;
float Luma(vec4 c) { return dot(c.rgb, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uScene, 0) - 1;
  vec4 c = texelFetch(uScene, p, 0);
  vec4 n = texelFetch(uScene, ivec2(p.x, min(p.y + 1, last.y)), 0);
  vec4 s = texelFetch(uScene, ivec2(p.x, max(p.y - 1, 0)), 0);
  vec4 e = texelFetch(uScene, ivec2(min(p.x + 1, last.x), p.y), 0);
  vec4 w = texelFetch(uScene, ivec2(max(p.x - 1, 0), p.y), 0);
  float lc = Luma(c), ln = Luma(n), ls = Luma(s), le = Luma(e), lw = Luma(w);
  float lo = min(lc, min(min(ln, ls), min(le, lw)));
  float hi = max(lc, max(max(ln, ls), max(le, lw)));
  float range = hi - lo;
  if (range < max(0.04, 0.12 * hi)) {
    fragColor = c;
    return;
  }
  // How far the pixel stands out from the mean of its four neighbours: a quarter of the range
  // on a straight edge, half of it at a step's corner, which then blends the most.
  float amount = smoothstep(0.0, 1.0, 2.0 * abs((ln + ls + le + lw) * 0.25 - lc) / range);
  // Across a level edge the picture changes up and down; blend toward the steeper side.
  bool level = abs(ln + ls - 2.0 * lc) >= abs(le + lw - 2.0 * lc);
  vec4 across = level ? (abs(ln - lc) >= abs(ls - lc) ? n : s) : (abs(le - lc) >= abs(lw - lc) ? e : w);
  fragColor = mix(c, across, amount * 0.5);
}
)";

inline constexpr const char* kFragmentHeader = "#version 300 es\nprecision highp float;\n";

}  // namespace shardshot::shaders
