/*
 * Draws a RenderFrame through OpenGL ES 3.0 into an offscreen picture, which is then copied to the
 * window or kept for screenshots. Create chooses the edge smoothing and Init makes the fixed GL
 * objects; Draw then calls Render, which goes through opaque meshes, outlines, sky, transparent
 * meshes, 3D text and the overlay in that order. Meshes and images are uploaded when first needed
 * and cached by address and version until Prune finds their owners gone. Instance data for the
 * whole frame shares one buffer, which Render fills and DrawBatches reads in the same order.
 * Everything here needs the window's GL context to be current.
 */
#include "engine/render/GlBackend.h"

#include <GLES3/gl3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <chrono>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GlShaders.h"
#include "engine/render/MeshMerger.h"
#include "engine/render/Primitives.h"

namespace shardshot {

using namespace shaders;

namespace {

// Returns 0 on failure, after logging the driver's message and freeing the shader; GL never hands
// out 0 as a shader name, so callers can test for it.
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

// A program is linked when first drawn with (the warm-up links the rest), so that start-up
// compiles only what the first frame shows.
struct Program {
  const char* name = "";
  // The sources stay here because linking may come many frames after Init sets them.
  std::string vertex, fragment;
  // An id of 0 with `failed` unset means not tried yet; with `failed` set, Use does not try again.
  GLuint id = 0;
  bool failed = false;
  std::unordered_map<std::string, GLint> uniforms;

  Program() = default;
  Program(const char* n, std::string vs, std::string fs) : name(n), vertex(std::move(vs)), fragment(std::move(fs)) {}

  // Asks the driver once per name and remembers the answer, including -1 for a uniform the program
  // lacks, which glUniform calls ignore. The program must be linked first, or a useless location
  // would be remembered.
  GLint operator[](const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    return uniforms[name] = glGetUniformLocation(id, name);
  }
};

// A failed link can leave p.id set to a program that cannot draw; Use deletes it and sets the id
// back to 0.
bool Link(Program& p, const std::string& vertex, const std::string& fragment, const char* name) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name);
  if (!vs || !fs) return false;
  p.id = glCreateProgram();
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  // The shaders are still attached, so this only marks them; GL frees them together with the
  // program.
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

struct GpuMesh {
  // A weak pointer, so the cache does not keep a mesh alive, and Upload can tell a new mesh from a
  // dead one that had the same address.
  std::weak_ptr<const Mesh> source;
  unsigned version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  bool hasColors = false;
  MergeMesh merge;  // kept on the processor for merged drawing (small meshes only)
};

struct GpuTexture {
  std::weak_ptr<const OverlayImage> source;
  unsigned version = 0;
  GLuint id = 0;
  uint8_t shape = 0;  // see TextureShape
};

// What the driver's shader variants depend on in a texture beyond its format: whether each side
// is a power of two. 0 is the plain white stand-in (one pixel, no mipmaps).
uint8_t TextureShape(int width, int height) {
  // A power of two shares no bits with the number below it: 8 & 7 is 0, while 6 & 5 is 4.
  auto pot = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
  // Gives 1 to 4, leaving 0 for the white pixel: 3x3 is 1, 4x3 is 2, 3x4 is 3 and 4x4 is 4.
  return static_cast<uint8_t>(1 + (pot(width) ? 1 : 0) + (pot(height) ? 2 : 0));
}

// The steps of a frame, each drawn with one program and its own fixed GL state.
enum class Pass : uint8_t { Mesh, Merged, Outline, Sky, Text, Overlay, Edge, Resolve, Present };
// Indexed by the value of Pass, so the names must stay in the enum's order. The blend names below
// depend on BlendMode's values in the same way.
constexpr const char* kPassNames[] = {"mesh", "merged", "outline", "sky", "text", "overlay", "edge", "resolve", "present"};
constexpr const char* kBlendNames[] = {"opaque", "transparent", "additive"};

// A pass with the state that varies inside it: one driver variant.
uint32_t VariantKey(Pass pass, BlendMode blend, bool colors, uint8_t texture) {
  // Bits 0 to 3 hold the pass, 4 and 5 the blend, 6 the colours and 8 upward the texture shape.
  // Pass 4 with blend 1, no colours and shape 2 gives 4 + 16 + 512 = 532. A pass value above 15
  // would run into the blend bits, here and in VariantName.
  return static_cast<uint32_t>(pass) | static_cast<uint32_t>(blend) << 4 | (colors ? 1u : 0u) << 6 |
         static_cast<uint32_t>(texture) << 8;
}

std::string VariantName(uint32_t key) {
  return std::string(kPassNames[key & 15]) + " " + kBlendNames[(key >> 4) & 3] + (key >> 6 & 1 ? " colours" : "") +
         " texture" + std::to_string(key >> 8);
}

// A render target: the scene is drawn into `scene` (multisampled, a texture for the edge pass,
// or the picture itself) and ends in `picture`.
struct Target {
  int width = 0, height = 0;
  // Which of these are set depends on the smoothing. Multisampling uses sceneColor; the edge pass
  // uses sceneTexture, since a shader has to read the scene. With neither, sceneFbo is the same
  // name as pictureFbo, and the depth buffer is pictureDepth instead of sceneDepth.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0, sceneTexture = 0;
  GLuint pictureFbo = 0, pictureColor = 0, pictureDepth = 0;
};

}  // namespace

struct GlBackend::Impl {
  std::shared_ptr<Window> window;
  // Create sets this and edgePass before Init, which lowers the count to what the driver allows.
  // MakeTarget and Render both branch on the pair, so they must not change while a target made
  // with them is in use.
  int samples = 4;
  bool edgePass = false;
  Target main;
  Program mesh, merged, outline, sky, text, overlay, edge;
  GLuint emptyVao = 0, instanceVbo = 0, streamVbo = 0, textVao = 0, overlayVao = 0;
  GLuint mergedVao = 0, mergedVbo = 0, mergedIbo = 0;
  MeshMerger merger;
  GLuint white = 0;
  GpuTexture plain;  // the white pixel, for batches without an image
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const OverlayImage*, GpuTexture> textures;
  // Both are in bytes and never shrink.
  size_t instanceCapacity = 0, streamCapacity = 0;
  int drawCalls = 0;
  int frameNumber = 0;
  // Until this is set there is no picture for CaptureLastFrame to read.
  bool drewFrame = false;
  GLsync lastFrameDone = nullptr;  // offscreen: the fence after the previous frame
  std::unordered_set<uint32_t> variantsMet;
  bool warmedUp = false;
  size_t variantsAfterWarmUp = 0;

  bool Init();
  bool MakeTarget(Target& t, int w, int h);
  void FreeTarget(Target& t);
  bool Use(Program& p);
  void Met(Pass pass, BlendMode blend = BlendMode::Opaque, bool colors = false, uint8_t texture = 0);
  void Render(const RenderFrame& f, const Target& t);
  void WarmUp();
  GpuMesh* Upload(const std::shared_ptr<const Mesh>& m);
  const GpuTexture& Texture(const std::shared_ptr<const OverlayImage>& image);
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

// Stores the shader sources, links the overlay program alone, and makes the buffers, vertex arrays
// and white pixel. Returns false if that program does not link or if a GL error is pending at the
// end.
bool GlBackend::Impl::Init() {
  const std::string head = kFragmentHeader, fogHead = head + kFogFunction;
  mesh = {"mesh", kMeshVertex, head + kMeshFragment};
  merged = {"merged", kMergedVertex, head + kMergedFragment};
  outline = {"outline", kOutlineVertex, fogHead + kOutlineFragment};
  sky = {"sky", kSkyVertex, head + kSkyFragment};
  text = {"text", kTextVertex, fogHead + kTextFragment};
  overlay = {"overlay", kOverlayVertex, kOverlayFragment};
  edge = {"edge", kEdgeVertex, head + kEdgeFragment};
  // Every frame draws the HUD; linking its program now also shows that GLSL ES works at all.
  if (!Use(overlay)) return false;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A request for 8 samples on a driver that allows 4 becomes 4, and 0 stays 0.
  samples = std::clamp(samples, 0, static_cast<int>(maxSamples));

  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceVbo);
  glGenBuffers(1, &streamVbo);

  // 3D text: position, uv, colour.
  glGenVertexArrays(1, &textVao);
  glBindVertexArray(textVao);
  // Each attribute pointer remembers the buffer bound here at the time of the call. Stream can
  // therefore replace the buffer's storage freely, as long as the buffer keeps its name.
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
  // streamVbo is still bound from the text setup: the array buffer binding belongs to the context,
  // not to the vertex array, so switching to overlayVao did not change it.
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
  // Unlike the array buffer, the index buffer binding is stored in the vertex array, so mergedVao
  // has to be bound before this.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIbo);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MergedVertex), reinterpret_cast<void*>(offsetof(MergedVertex, position)));
  glEnableVertexAttribArray(kColor);
  // Colours are bytes here, and GL_TRUE scales them so that 255 reaches the shader as 1.0.
  glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MergedVertex), reinterpret_cast<void*>(offsetof(MergedVertex, color)));
  glBindVertexArray(0);

  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
  // The default filter expects mipmaps; with one level alone the texture would be incomplete and
  // would not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  plain.id = white;
  return glGetError() == GL_NO_ERROR;
}

// Makes `p` the current program, linking it on first use. On failure it returns false and leaves
// the previous program current, so the caller has to skip its draw.
bool GlBackend::Impl::Use(Program& p) {
  if (!p.id && !p.failed && !Link(p, p.vertex, p.fragment, p.name)) {
    p.failed = true;  // logged once; its draws are left out
    if (p.id) glDeleteProgram(p.id);
    // A zero id is what DrawBatches, DrawTexts and Render test to leave out draws whose program
    // did not link.
    p.id = 0;
  }
  if (!p.id) return false;
  glUseProgram(p.id);
  return true;
}

// Records a variant each time something is drawn. The insert fails for one already seen, so a
// warning comes at most once per variant, and none come during the warm-up because warmedUp is set
// after it has drawn.
void GlBackend::Impl::Met(Pass pass, BlendMode blend, bool colors, uint8_t texture) {
  if (!variantsMet.insert(VariantKey(pass, blend, colors, texture)).second || !warmedUp) return;
  ++variantsAfterWarmUp;
  Log::Warning("GlBackend: first drew with \"{}\" in play, after the warm-up",
               VariantName(VariantKey(pass, blend, colors, texture)));
}

// Works for each smoothing mode without asking which: GL ignores zero names, and when both
// framebuffers share one name the repeat does no harm. The reset to zeros makes a second call
// harmless too.
void GlBackend::Impl::FreeTarget(Target& t) {
  GLuint fbos[] = {t.sceneFbo, t.pictureFbo};
  GLuint rbs[] = {t.sceneColor, t.sceneDepth, t.pictureColor, t.pictureDepth};
  glDeleteFramebuffers(2, fbos);
  glDeleteRenderbuffers(4, rbs);
  glDeleteTextures(1, &t.sceneTexture);
  t = {};
}

bool GlBackend::Impl::MakeTarget(Target& t, int w, int h) {
  FreeTarget(t);
  t.width = w;
  t.height = h;
  auto renderbuffer = [&](GLenum format, int s) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    // Zero samples asks for plain storage, which is what the picture needs in every mode.
    if (s > 0)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return rb;
  };
  // The picture of the last frame: drawn into directly when the scene is neither multisampled
  // nor edge-passed, else resolved or edge-passed into.
  const bool direct = samples == 0 && !edgePass;
  glGenFramebuffers(1, &t.pictureFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.pictureFbo);
  t.pictureColor = renderbuffer(GL_RGBA8, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.pictureColor);
  // The picture needs depth only when the scene is drawn straight into it; the edge pass, the
  // blits and the overlay do not test depth.
  if (direct) {
    t.pictureDepth = renderbuffer(GL_DEPTH_COMPONENT24, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.pictureDepth);
  }
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (direct) {
    t.sceneFbo = t.pictureFbo;
  } else {
    glGenFramebuffers(1, &t.sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.sceneFbo);
    if (samples > 0) {
      t.sceneColor = renderbuffer(GL_RGBA8, samples);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.sceneColor);
    } else {
      glGenTextures(1, &t.sceneTexture);
      glBindTexture(GL_TEXTURE_2D, t.sceneTexture);
      glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.sceneTexture, 0);
    }
    // Depth takes the same sample count as colour, since a framebuffer with differing counts is
    // incomplete.
    t.sceneDepth = renderbuffer(GL_DEPTH_COMPONENT24, samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.sceneDepth);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) Log::Error("GlBackend: cannot make a {}x{} framebuffer with {} samples", w, h, samples);
  return ok;
}

// Returns the cached GPU copy of a mesh, refreshing it when the mesh is new or its version has
// changed, and null when there is nothing to draw. Render calls it for each batch it can draw and
// DrawBatches calls it again, where it is normally just a lookup. The pointer survives later
// additions to the map, but not Prune erasing the entry.
GpuMesh* GlBackend::Impl::Upload(const std::shared_ptr<const Mesh>& m) {
  GpuMesh& g = meshes[m.get()];
  // The version alone would not do: a new mesh at a freed mesh's address could have the same
  // number, so the owner is compared as well.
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
  // Colours count only when there is one for each position; otherwise the mesh is drawn as if it
  // had none.
  g.hasColors = m->colors.size() == m->positions.size();
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  PrepareForGpu(*m, vertices, indices);
  g.indexCount = static_cast<GLsizei>(indices.size());
  g.merge.Set(vertices, indices);

  // The vertex array has to be bound first, because it records both the attribute pointers and the
  // index buffer bound below.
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
  // Six slots advance once per instance instead of once per vertex: four matrix columns, then
  // colour and emissive. Their pointers are set in DrawBatches, since each batch starts elsewhere
  // in the instance buffer.
  for (GLuint i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(kModel + i);
    glVertexAttribDivisor(kModel + i, 1);
  }
  glBindVertexArray(0);
  return g.indexCount > 0 ? &g : nullptr;
}

// Returns the cached texture for an image, uploading it when new or changed. A null image, an
// empty size or too few bytes gives the white pixel: a 64x32 image needs 64 * 32 * 4 = 8192 bytes.
// A cache hit binds nothing, so callers bind the result themselves.
const GpuTexture& GlBackend::Impl::Texture(const std::shared_ptr<const OverlayImage>& image) {
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() < static_cast<size_t>(image->width) * image->height * 4)
    return plain;
  GpuTexture& t = textures[image.get()];
  if (!t.source.expired() && t.source.lock() == image && t.version == image->version && t.id) return t;
  if (!t.id) glGenTextures(1, &t.id);
  t.source = image;
  t.version = image->version;
  t.shape = TextureShape(image->width, image->height);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels.data());
  // The smaller levels are averaged here: glGenerateMipmap draws them with a blit shader that a
  // processor-side GL compiles the first time, inside whichever frame first shows an image.
  int w = image->width, h = image->height;
  // `level` holds the size being read and `next` the one being written; swapping them reuses the
  // memory from step to step.
  std::vector<uint8_t> level = image->pixels, next;
  // Runs down to 1x1, because the mipmapped filter set below needs the complete chain: a 5x3 image
  // goes to 2x1 and then 1x1.
  for (GLint mip = 1; w > 1 || h > 1; ++mip) {
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    next.resize(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x) {
        // The clamp matters once one side has reached 1: reading a 4x1 level, y0 and y1 are both
        // 0, so the single row counts twice instead of being read past its end.
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int px, int py) { return level[(static_cast<size_t>(py) * w + px) * 4 + c]; };
          // The sum is done in int, so four bytes cannot overflow it, and the 2 rounds to nearest:
          // 10, 10, 11 and 11 give 44 / 4 = 11, where 42 / 4 would give 10.
          next[(static_cast<size_t>(y) * nw + x) * 4 + c] =
              static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
        }
      }
    glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    level.swap(next);
    w = nw;
    h = nh;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// Frees GPU copies whose mesh or image no longer exists. Draw calls it before rendering, never
// between an upload and the draw that uses it. An address taken over by a newer object has a live
// source again and is kept.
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

// Replaces the content of streamVbo and leaves it bound. Fresh storage on each call lets the GPU
// go on reading the previous batch, so one buffer serves batch after batch. The size at least
// doubles when it grows: from 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000.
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

// Leaves `p` as the current program when it links. When it does not, the previous program stays
// current, so callers check p.id before setting uniforms of their own.
void GlBackend::Impl::SetSceneUniforms(Program& p, const RenderFrame& f) {
  if (!Use(p)) return;
  glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, &f.viewProjection[0][0]);
  glUniform3fv(p["uCameraPos"], 1, &f.cameraPosition[0]);
  const FogSettings& fog = f.settings.fog;
  // The third number switches the fog on or off for the shader.
  glUniform4f(p["uFog"], fog.start, fog.end, fog.enabled ? 1.0f : 0.0f, 0);
  glUniform3fv(p["uFogColor"], 1, &fog.color[0]);
  glUniform2f(p["uScreenSize"], static_cast<float>(f.width), static_cast<float>(f.height));
}

void GlBackend::Impl::DrawSky(const RenderFrame& f) {
  const SkyGradient& s = f.settings.sky;
  if (!Use(sky)) return;
  Mat4 inverse = glm::inverse(f.viewProjection);
  glUniformMatrix4fv(sky["uInvViewProj"], 1, GL_FALSE, &inverse[0][0]);
  glUniform3fv(sky["uCameraPos"], 1, &f.cameraPosition[0]);
  glUniform3fv(sky["uTop"], 1, &s.top[0]);
  glUniform3fv(sky["uHorizon"], 1, &s.horizon[0]);
  glUniform3fv(sky["uBottom"], 1, &s.bottom[0]);
  glUniform1f(sky["uExponent"], std::max(s.exponent, 0.01f));
  // lightDirection is the way the light travels, so the sun lies in the opposite direction.
  Vec3 toSun = -math::SafeNormalize(f.lightDirection);
  glUniform3fv(sky["uSunDir"], 1, &toSun[0]);
  Vec3 sunColor = s.sunSize > 0 ? Vec3(f.lightColor) : Vec3(0);
  glUniform3fv(sky["uSunColor"], 1, &sunColor[0]);
  float radius = 1.6f * math::Deg2Rad * std::max(s.sunSize, 0.0f);
  // Cosines fall as angles grow, so the wider rim comes first as the smaller number: a sun size of
  // 1 gives cos(2.0°) = 0.99939 and cos(1.6°) = 0.99961.
  glUniform2f(sky["uSunDisc"], std::cos(radius * 1.25f), std::cos(radius));
  // Three vertices are drawn without attributes, but a vertex array is bound all the same, so that
  // none of the meshes' arrays is in play.
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls;
  Met(Pass::Sky);
}

// Draws batches from their slices of the instance buffer. The caller passes one instanceOffset
// through the opaque, outline and transparent calls in turn: after opaque batches of 10 and 5
// instances, the outlines start at 15. For outlines, blending, depth and culling stay as Render
// set them.
void GlBackend::Impl::DrawBatches(Program& p, const std::vector<MeshBatch>& batches, size_t& instanceOffset, bool outline,
                                  const RenderFrame& f) {
  if (!p.id) return;  // did not link
  for (const MeshBatch& b : batches) {
    size_t first = instanceOffset;
    // The offset moves on before any of the skips below, because Render reserved a slice for
    // skipped batches too.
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
          // Alpha has its own factors so that the picture's coverage adds up properly: a
          // half-transparent surface over an empty background leaves 0.5, where the colour factors
          // would leave 0.25.
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          // See-through surfaces still test depth but do not write it, so one does not hide
          // another that is drawn later.
          glDepthMask(GL_FALSE);
          break;
        case BlendMode::Additive:
          glEnable(GL_BLEND);
          // Adds colour weighted by alpha and leaves the picture's own alpha alone.
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
          glDepthMask(GL_FALSE);
          break;
      }
      // Additive light fades into nothing in the fog rather than into the fog's colour.
      Vec3 fog = b.blend == BlendMode::Additive ? Vec3(0) : Vec3(f.settings.fog.color);
      // Overrides what SetSceneUniforms sent. It is set for each batch because additive and
      // transparent batches can alternate.
      glUniform3fv(p["uFogColor"], 1, &fog[0]);
      if (!g->merge.Empty()) {
        DrawMerged(b, *g, f);
        // DrawMerged has switched programs; without this the next batch would set its fog colour
        // and draw with the wrong one.
        glUseProgram(p.id);
        continue;
      }
    }
    glBindVertexArray(g->vao);
    const bool colors = g->hasColors && b.vertexColors;
    if (colors) {
      // The enabled flag is stored in the mesh's vertex array, which batches with and without
      // colours share, so it is set both ways each time. With it off, the shader reads the
      // constant white given below.
      glEnableVertexAttribArray(kColor);
    } else {
      glDisableVertexAttribArray(kColor);
      glVertexAttrib4f(kColor, 1, 1, 1, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t stride = sizeof(InstanceData);
    // The draw call has no way to name a first instance, so the pointers are moved to the batch's
    // slice instead: a batch that starts at instance 15 begins 15 strides in.
    const size_t base = first * stride;
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(kModel + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * sizeof(Vec4)));
    glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(kInstanceEmissive, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, emissive)));
    glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instances.size()));
    ++drawCalls;
    Met(outline ? Pass::Outline : Pass::Mesh, outline ? BlendMode::Opaque : b.blend, colors);
  }
}

// Lets the merger build all instances of a small mesh into one vertex list on the processor and
// draws that with a single plain call. Shading goes in through MergeShading, so the program needs
// only the view projection. It leaves its own program current, and DrawBatches switches back.
void GlBackend::Impl::DrawMerged(const MeshBatch& b, const GpuMesh& g, const RenderFrame& f) {
  merger.Merge(g.merge, MergeShading::For(f, b.blend), g.hasColors && b.vertexColors, b.instances.data(),
               b.instances.size());
  const std::vector<uint32_t>& indices = merger.Indices();
  if (indices.empty() || !Use(merged)) return;
  glUniformMatrix4fv(merged["uViewProj"], 1, GL_FALSE, &f.viewProjection[0][0]);
  glBindVertexArray(mergedVao);
  glBindBuffer(GL_ARRAY_BUFFER, mergedVbo);
  // Storage for all parts is allocated at once and filled piece by piece. The parts must lie back
  // to back in order, since one index list serves them all: parts of 100 and 60 vertices start at
  // vertices 0 and 100.
  glBufferData(GL_ARRAY_BUFFER, merger.VertexCount() * sizeof(MergedVertex), nullptr, GL_STREAM_DRAW);
  size_t base = 0;
  for (const MeshMerger::Part& part : merger.Parts()) {
    glBufferSubData(GL_ARRAY_BUFFER, base * sizeof(MergedVertex), part.vertices.size() * sizeof(MergedVertex),
                    part.vertices.data());
    base += part.vertices.size();
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STREAM_DRAW);
  // Back faces are already gone; the GPU need not look for them again.
  glDisable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
  // Put back because instanced batches that follow in the same list depend on culling.
  glEnable(GL_CULL_FACE);
  ++drawCalls;
  Met(Pass::Merged, b.blend);
}

void GlBackend::Impl::DrawTexts(const RenderFrame& f) {
  if (f.texts.empty()) return;
  SetSceneUniforms(text, f);
  // Without the program, the uniform calls below would go to whichever program was current before.
  if (!text.id) return;
  glUniform1i(text["uImage"], 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(textVao);
  for (const WorldTextBatch& b : f.texts) {
    if (b.vertices.empty()) continue;
    const GpuTexture& t = Texture(b.image);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glBindVertexArray(textVao);
    // Each batch goes through the one stream buffer: fill, draw, then fill again for the next.
    Stream(b.vertices.data(), b.vertices.size() * sizeof(WorldVertex));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
    ++drawCalls;
    Met(Pass::Text, BlendMode::Transparent, false, t.shape);
  }
}

// Draws the batches in list order with depth testing off, so later ones cover earlier ones. It
// runs for frames without a camera too, which is how loading screens and menus appear.
void GlBackend::Impl::DrawOverlay(const RenderFrame& f) {
  if (f.overlay.batches.empty() || !Use(overlay)) return;
  glUniform2f(overlay["uScreenSize"], static_cast<float>(f.width), static_cast<float>(f.height));
  glUniform1i(overlay["uImage"], 0);
  glActiveTexture(GL_TEXTURE0);
  for (const OverlayBatch& b : f.overlay.batches) {
    if (b.vertices.empty()) continue;
    const GpuTexture& t = Texture(b.image);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glBindVertexArray(overlayVao);
    Stream(b.vertices.data(), b.vertices.size() * sizeof(OverlayVertex));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
    ++drawCalls;
    Met(Pass::Overlay, BlendMode::Transparent, false, t.shape);
  }
}

// The scene of `f` into `t`'s scene framebuffer, the edge pass, the HUD, and the resolve: the
// picture of the frame ends in `t.pictureFbo`.
void GlBackend::Impl::Render(const RenderFrame& f, const Target& t) {
  glBindFramebuffer(GL_FRAMEBUFFER, t.sceneFbo);
  glViewport(0, 0, t.width, t.height);
  // glClear obeys the depth mask; with writing off, the old depth values would stay.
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
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = total * sizeof(InstanceData);
    // Grows to at least double so that a slowly growing scene does not resize the buffer every
    // frame.
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, std::max<size_t>(instanceCapacity, 1), nullptr, GL_STREAM_DRAW);
    size_t offset = 0;
    for (const auto* list : {&f.opaque, &f.outlines, &f.transparent})
      for (const MeshBatch& b : *list) {
        // Empty batches and those without a mesh are left out by the same test as in DrawBatches.
        // Uploading now is also what tells whether a mesh has a merge copy.
        GpuMesh* gpu = b.instances.empty() || !b.mesh ? nullptr : Upload(b.mesh);
        // Outlines are drawn instanced even for small meshes, so their slices have to be filled.
        bool isMerged = gpu && !gpu->merge.Empty() && list != &f.outlines;
        if (gpu && !isMerged) {
          // Upload may have bound a mesh's own vertex buffer, and the instance data would
          // otherwise be written into that.
          glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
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

    SetSceneUniforms(mesh, f);
    if (mesh.id) {
      Vec3 light = math::SafeNormalize(f.lightDirection);
      glUniform3fv(mesh["uLightDir"], 1, &light[0]);
      glUniform3fv(mesh["uLightColor"], 1, &f.lightColor[0]);
      glUniform3fv(mesh["uAmbientSky"], 1, &f.settings.ambientSky[0]);
      glUniform3fv(mesh["uAmbientGround"], 1, &f.settings.ambientGround[0]);
    }
    // Shared by the three DrawBatches calls, which must keep the order in which the slices were
    // filled above: opaque, outlines, transparent.
    size_t instanceOffset = 0;
    DrawBatches(mesh, f.opaque, instanceOffset, false, f);

    // Outlines: the hulls' inner faces, behind the surfaces they surround.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glCullFace(GL_FRONT);
    SetSceneUniforms(outline, f);
    DrawBatches(outline, f.outlines, instanceOffset, true, f);
    glCullFace(GL_BACK);

    if (f.drawSky) {
      glDisable(GL_CULL_FACE);
      glDepthMask(GL_FALSE);
      // Depth writes are off here and stay off afterwards; DrawBatches sets the mask again for
      // each batch.
      DrawSky(f);
      glEnable(GL_CULL_FACE);
    }

    // Outlines and sky have changed the current program. The light and ambient values need no
    // resending, because uniforms stay with their program.
    SetSceneUniforms(mesh, f);
    DrawBatches(mesh, f.transparent, instanceOffset, false, f);

    // The last transparent batch may have left additive blending on, or there may have been none
    // at all, so the text sets its whole state.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    DrawTexts(f);
  }

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // A scene of sky or a plain clear alone (a loading screen, the HUD's own screens) has no
  // edges to soften: it is copied as it is, which needs no shader.
  const bool edges =
      f.hasCamera && (!f.opaque.empty() || !f.outlines.empty() || !f.transparent.empty() || !f.texts.empty());
  if (edgePass && !edges) {
    // The edge pass is used only without multisampling, and both framebuffers have one size, so
    // this copies pixel for pixel.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.pictureFbo);
    glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // From here on the overlay draws onto the picture, not into the scene.
    glBindFramebuffer(GL_FRAMEBUFFER, t.pictureFbo);
  } else if (edgePass) {
    // The finished scene, its edges softened, into the picture; the HUD goes on top unsoftened.
    glBindFramebuffer(GL_FRAMEBUFFER, t.pictureFbo);
    // The softened scene must replace what the last frame left in the picture, not mix with it.
    glDisable(GL_BLEND);
    if (Use(edge)) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, t.sceneTexture);
      glUniform1i(edge["uScene"], 0);
      glBindVertexArray(emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++drawCalls;
      Met(Pass::Edge);
    }
  }
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // With multisampling the scene framebuffer is still bound here, so the overlay is drawn into it
  // and resolved along with the scene.
  DrawOverlay(f);
  glDepthMask(GL_TRUE);

  if (samples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.pictureFbo);
    // Copying from a multisampled framebuffer averages the samples of each pixel. GL ES wants
    // equal rectangles for this, so scaling to the window is left to a second copy in Draw.
    glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    Met(Pass::Resolve);
  }
}

// Draws one small frame that touches the passes and their states, so the driver builds its shader
// variants now and not in the middle of play. Runs once, whether called from outside or by Draw
// before its second frame.
void GlBackend::Impl::WarmUp() {
  if (warmedUp) return;
  const auto started = std::chrono::steady_clock::now();
  // A frame holding every pass with each state it can be drawn with, into a scratch target of
  // the picture's formats; its view is clip space, so each thing covers the scratch pixels.
  constexpr int kSize = 8;
  RenderFrame f;
  f.width = f.height = kSize;
  f.hasCamera = true;
  f.drawSky = true;
  f.cameraPosition = Vec3(0, 0, -10);
  InstanceData instance;
  instance.model = glm::scale(Mat4(1), Vec3(1.5f));
  instance.emissive.w = 1;
  // The cube is merged on the processor; the sphere has too many corners and is instanced.
  for (const auto& shape : {Primitives::Cube(), Primitives::Sphere()})
    for (BlendMode blend : {BlendMode::Opaque, BlendMode::Transparent, BlendMode::Additive})
      for (bool colors : {true, false}) {
        auto& list = blend == BlendMode::Opaque ? f.opaque : f.transparent;
        list.push_back({shape, colors, blend, {instance}});
        if (blend == BlendMode::Opaque && !colors)
          f.outlines.push_back({shape, false, blend, {{instance.model, Color(0, 0, 0, 1), Vec4(2, 0, 0, 0)}}});
      }
  // Images of each shape (and none: the white stand-in) under the 3D text and the HUD.
  std::vector<std::shared_ptr<OverlayImage>> images{nullptr};
  // One size for each value of TextureShape: 4, 3, 2 and 1 in this order.
  for (auto [w, h] : {std::pair{4, 4}, {3, 4}, {4, 3}, {3, 3}}) {
    auto image = std::make_shared<OverlayImage>();
    image->width = w;
    image->height = h;
    image->pixels.assign(static_cast<size_t>(w) * h * 4, 200);
    images.push_back(image);
  }
  for (const auto& image : images) {
    WorldTextBatch& t = f.texts.emplace_back();
    t.image = image;
    // This triangle reaches past the corners (-1, 1) and (1, -1), so it alone covers the whole of
    // clip space.
    for (Vec2 p : {Vec2(-1, -1), Vec2(3, -1), Vec2(-1, 3)}) t.vertices.push_back({Vec3(p, 0.5f), p, Color(1)});
    OverlayBatch& o = f.overlay.batches.emplace_back();
    o.image = image;
    // The same covering triangle in pixels: with corners at 0 and 24 it contains the whole 8x8
    // target.
    for (Vec2 p : {Vec2(0, 0), Vec2(3 * kSize, 0), Vec2(0, 3 * kSize)}) o.vertices.push_back({p, p / float(kSize), Color(1)});
  }
  Target scratch;
  if (MakeTarget(scratch, kSize, kSize)) {
    Render(f, scratch);
    if (!window->IsOffscreen()) {
      // The copy to the window, stretched as frames are; the next frame covers it before it is shown.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scratch.pictureFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // The sizes differ on purpose: 8 to 16 pixels makes it a filtered, scaling copy.
      glBlitFramebuffer(0, 0, kSize, kSize, 0, 0, 2 * kSize, 2 * kSize, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      Met(Pass::Present);
    }
    // Waits until the driver has really done the work, so that the logged time includes it.
    glFinish();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  FreeTarget(scratch);
  // Set only after drawing, so Met records the variants above without warning about them.
  warmedUp = true;
  Log::Info("GlBackend: the warm-up drew with {} programs and states in {:.1f} ms", variantsMet.size(),
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

GlBackend::GlBackend(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

namespace {
// The drawing device. A browser names every renderer "WebKit WebGL" or the like; the device
// behind it (a GPU, or SwiftShader on the processor) is what decides the smoothing, and the
// browser tells it once its debugging extension is on.
const char* RendererName() {
#ifdef __EMSCRIPTEN__
  constexpr GLenum kUnmaskedRenderer = 0x9246;  // UNMASKED_RENDERER_WEBGL
  if (emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "WEBGL_debug_renderer_info"))
    if (const GLubyte* name = glGetString(kUnmaskedRenderer)) return reinterpret_cast<const char*>(name);
  // Empties the error queue; Init ends by checking glGetError and would otherwise fail because of
  // this question.
  while (glGetError() != GL_NO_ERROR) {
  }  // a browser without it flags the question as an error, which is no fault of the frame
#endif
  return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}
}  // namespace

// The result is a sample count and whether to use the edge pass. A name containing one of the
// software renderers gives no samples and the edge pass; anything else, an empty name included,
// gives four samples without it. The search is case-sensitive.
EdgeSmoothing GlBackend::SmoothingFor(std::string_view renderer) {
  for (std::string_view software : {"llvmpipe", "softpipe", "SwiftShader"})
    if (renderer.find(software) != std::string_view::npos) return {0, true};
  return {4, false};
}

// Needs a window whose GL context is current, and returns null for a null window or when Init
// fails. With kChooseSamples the renderer's name decides the smoothing. An explicit count never
// turns the edge pass on, and a negative count becomes 0.
std::unique_ptr<GlBackend> GlBackend::Create(std::shared_ptr<Window> window, int samples) {
  if (!window) return nullptr;
  const auto started = std::chrono::steady_clock::now();
  auto impl = std::make_unique<Impl>();
  impl->window = std::move(window);
  const char* renderer = RendererName();
  EdgeSmoothing smoothing = samples == kChooseSamples ? SmoothingFor(renderer ? renderer : "")
                                                      : EdgeSmoothing{std::max(samples, 0), false};
  impl->samples = smoothing.samples;
  impl->edgePass = smoothing.edgePass;
  if (!impl->Init()) {
    Log::Error("GlBackend: OpenGL ES 3.0 rendering is not available");
    return nullptr;
  }
  Log::Info("GlBackend: {} ({}), {} samples{}, ready in {:.1f} ms", renderer ? renderer : "?",
            reinterpret_cast<const char*>(glGetString(GL_VERSION)), impl->samples,
            impl->edgePass ? " and the edge pass" : "",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  return std::unique_ptr<GlBackend>(new GlBackend(std::move(impl)));
}

// Impl shares ownership of the window and is destroyed after this body has run, so the window
// still exists while the GL objects are deleted.
GlBackend::~GlBackend() {
  Impl& g = *_impl;
  if (g.lastFrameDone) glDeleteSync(g.lastFrameDone);
  for (auto& [_, m] : g.meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [_, t] : g.textures) glDeleteTextures(1, &t.id);
  g.FreeTarget(g.main);
  GLuint vaos[] = {g.emptyVao, g.textVao, g.overlayVao, g.mergedVao};
  glDeleteVertexArrays(4, vaos);
  GLuint buffers[] = {g.instanceVbo, g.streamVbo, g.mergedVbo, g.mergedIbo};
  glDeleteBuffers(4, buffers);
  glDeleteTextures(1, &g.white);
  for (Program* p : {&g.mesh, &g.merged, &g.outline, &g.sky, &g.text, &g.overlay, &g.edge})
    if (p->id) glDeleteProgram(p->id);
}

void GlBackend::Draw(const RenderFrame& f) {
  Impl& g = *_impl;
  const auto started = std::chrono::steady_clock::now();
  // The first frame goes out with what it needs alone; everything else is prepared behind it.
  if (g.frameNumber == 1) g.WarmUp();
  // Reset after the warm-up, so that DrawCalls reports this frame alone.
  g.drawCalls = 0;
  if (f.width != g.main.width || f.height != g.main.height || !g.main.pictureFbo)
    if (!g.MakeTarget(g.main, f.width, f.height)) return;
  if (++g.frameNumber % 300 == 0) g.Prune();

  g.Render(f, g.main);
  // The picture stays for screenshots; a window on a display gets a copy to show.
  if (!g.window->IsOffscreen()) {
    Vec2 drawable = g.window->DrawableSize();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.main.pictureFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The frame may differ in size from the window's drawable area, so the copy stretches it with
    // a linear filter.
    glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, static_cast<GLint>(drawable.x), static_cast<GLint>(drawable.y),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    g.Met(Pass::Present);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g.window->SwapBuffers();
  } else {
    // No swap holds the game back offscreen: once a frame is handed over, wait for the one
    // before it, as a swap chain would. Left to run ahead, the processor queued dozens of
    // frames on a processor-side GL, each holding its buffers (hundreds of MB), and then
    // stalled on them all at once.
    GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Sends the fence to the driver along with the frame; left in the queue, it might not be
    // reached by the time the next frame waits for it.
    glFlush();
    if (g.lastFrameDone) {
      // Waits one second at most, given in nanoseconds, so a stuck driver slows the game without
      // freezing it for good.
      glClientWaitSync(g.lastFrameDone, 0, GLuint64{1'000'000'000});
      glDeleteSync(g.lastFrameDone);
    }
    // This frame's fence is waited on in the next Draw, so the processor stays about one frame
    // ahead.
    g.lastFrameDone = done;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!g.drewFrame)
    Log::Info("GlBackend: the first frame drew in {:.1f} ms",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  g.drewFrame = true;
}

void GlBackend::WarmUp() { _impl->WarmUp(); }

// Gives the sample count in use, after Init has limited it to what the driver allows.
EdgeSmoothing GlBackend::Smoothing() const { return {_impl->samples, _impl->edgePass}; }

std::set<std::string> GlBackend::VariantsMet() const {
  std::set<std::string> names;
  for (uint32_t key : _impl->variantsMet) names.insert(VariantName(key));
  return names;
}

size_t GlBackend::VariantsAfterWarmUp() const { return _impl->variantsAfterWarmUp; }

// Reads back the picture of the last Draw, or gives nothing before the first one. The picture is
// never multisampled, so it can be read directly, but the call waits for the GPU to finish it.
std::optional<Screenshot> GlBackend::CaptureLastFrame() {
  Impl& g = *_impl;
  if (!g.drewFrame) return std::nullopt;
  Screenshot shot;
  shot.width = g.main.width;
  shot.height = g.main.height;
  shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.main.pictureFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, shot.width, shot.height, GL_RGBA, GL_UNSIGNED_BYTE, shot.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom to top; pictures run top to bottom.
  const size_t row = static_cast<size_t>(shot.width) * 4;
  std::vector<uint8_t> swap(row);
  // Swaps rows in pairs from the outside in; with a height of 5, rows 0 and 4 and rows 1 and 3
  // change places and row 2 stays.
  for (int y = 0; y < shot.height / 2; ++y) {
    uint8_t* a = &shot.pixels[y * row];
    uint8_t* b = &shot.pixels[(shot.height - 1 - y) * row];
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return shot;
}

void GlBackend::Finish() { glFinish(); }

int GlBackend::DrawCalls() const { return _impl->drawCalls; }

}  // namespace shardshot
