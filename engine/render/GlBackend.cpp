#include "engine/render/GlBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GlShaders.h"
#include "engine/render/MeshMerger.h"

namespace shardshot {

using namespace shaders;

namespace {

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

struct GpuMesh {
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
};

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
  MeshMerger merger;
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
  g.merge.Set(vertices, indices);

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
      if (!g->merge.Empty()) {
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
  merger.Merge(g.merge, MergeShading::For(f, b.blend), g.hasColors && b.vertexColors, b.instances.data(),
               b.instances.size());
  const std::vector<uint32_t>& indices = merger.Indices();
  if (indices.empty()) return;
  glUseProgram(merged.id);
  glUniformMatrix4fv(merged["uViewProj"], 1, GL_FALSE, &f.viewProjection[0][0]);
  glBindVertexArray(mergedVao);
  glBindBuffer(GL_ARRAY_BUFFER, mergedVbo);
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
        bool merged = mesh && !mesh->merge.Empty() && list != &f.outlines;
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
