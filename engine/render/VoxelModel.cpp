/*
 * Turns a description of coloured voxel boxes into a template node with renderers, child parts and
 * an optional box collider. The JSON overload swaps palette names for colours, reads the fields
 * and passes them to the typed overload, which checks everything before it generates anything.
 * Each set of boxes is then painted into a dense grid, and each emissive colour in that grid
 * becomes one mesh of merged outer faces. The painting and meshing helpers rely on those checks:
 * they expect whole coordinates, positive sizes and a bounded span.
 */
#include "engine/render/VoxelModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "engine/core/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace shardshot {

void VoxelBox::Describe(Fields& f) {
  f("from", from, Between(-10000, 10000));
  f("size", size, Between(0, 10000));
  f("color", color);        // the builder checks colours against the palette and the 0 to 1 range
  f("emissive", emissive, Between(0, 100));
  // A negative value means the box uses the model's jitter, so the range reaches below 0 here but
  // not in the model's own field.
  f("jitter", jitter, Between(-1, 1));
}

void VoxelPart::Describe(Fields& f) {
  f("name", name);
  f("pivot", pivot, Between(-10000, 10000));
  f("boxes", boxes);
}

void VoxelModelParams::Describe(Fields& f) {
  f("voxelSize", voxelSize, Above(0, 10));
  f("pivot", pivot, Between(-10000, 10000));
  f("jitter", jitter, Between(0, 1));
  f("seed", seed, Between(0, 2147483647));
  f("lit", lit);
  f("collider", collider);
  f("boxes", boxes);
  f("parts", parts);
}

namespace {

// A part's boxes may span at most this many voxels (64 cubed), which keeps a typo in a size from
// filling memory.
constexpr long long kMaxSpan = 1 << 18;

using IVec3 = std::array<int, 3>;

// The casts cut off fractions and need values that fit an int, so callers check with IsWhole
// first.
IVec3 Whole(const Vec3& v) { return {static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.z)}; }

std::string Join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }

// Shade factor of one voxel, from its place in the grid and the seed alone, so a model looks the
// same on every build and moving a box does not reshuffle the others.
float Shade(int seed, const IVec3& cell, float jitter) {
  // Without jitter the factor is exactly 1, so the box keeps its colour unchanged and its faces
  // can merge into large rectangles.
  if (jitter <= 0) return 1;
  uint64_t h = static_cast<uint32_t>(seed);
  // Each coordinate is mixed into the running value in turn, so the same numbers on different
  // axes, such as (1, 2, 3) and (3, 2, 1), follow different paths.
  for (int v : cell) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  h ^= h >> 31;
  // The shift keeps the top 24 bits, which a float holds exactly, so dividing by 2^24 cannot round
  // up to 1.
  float u = static_cast<float>(h >> 40) / 16777216.0f;  // [0, 1)
  // Jitter 0.1 gives factors from 0.9 to just under 1.1; u = 0.25 gives 0.95.
  return 1 + jitter * (2 * u - 1);
}

// The voxels of one part painted into a grid around its boxes, each with its shaded colour and
// the emissive group it glows with (group 0 does not glow).
struct Grid {
  // `lo` is the grid's lowest corner in the model's voxel coordinates and `n` the cell count on
  // each axis. Cells are addressed from 0, so a model coordinate needs `lo` subtracted first.
  IVec3 lo{}, n{};
  std::vector<int> group;  // -1: empty
  std::vector<Color> color;
  // A group number is an index into this list, so the black entry for group 0 must stay first.
  std::vector<Color> emissives{Color(0, 0, 0, 1)};

  // x runs fastest, then y, then z: with n = {4, 3, 2}, cell {1, 2, 1} is (1 * 3 + 2) * 4 + 1 =
  // 21. The cell must lie inside the grid.
  size_t Index(const IVec3& c) const { return (static_cast<size_t>(c[2]) * n[1] + c[1]) * n[0] + c[0]; }
  bool Inside(const IVec3& c) const {
    return c[0] >= 0 && c[1] >= 0 && c[2] >= 0 && c[0] < n[0] && c[1] < n[1] && c[2] < n[2];
  }
  // Cells beyond the edge count as empty, which makes the outermost faces visible.
  bool Filled(const IVec3& c) const { return Inside(c) && group[Index(c)] >= 0; }
};

Grid Paint(const std::vector<VoxelBox>& boxes, const VoxelModelParams& model) {
  Grid g;
  IVec3 hi{};
  for (size_t b = 0; b < boxes.size(); ++b) {
    // `to` is exclusive: a box from 2 with size 3 covers voxels 2, 3 and 4, and `to` is 5.
    IVec3 from = Whole(boxes[b].from), to = Whole(boxes[b].from + boxes[b].size);
    for (int a = 0; a < 3; ++a) {
      // The first box sets the bounds outright; starting from zero would stretch the grid to the
      // origin. Boxes covering 0 to 4 and -2 to 1 give lo = -2 and n = 6.
      g.lo[a] = b == 0 ? from[a] : std::min(g.lo[a], from[a]);
      hi[a] = b == 0 ? to[a] : std::max(hi[a], to[a]);
    }
  }
  for (int a = 0; a < 3; ++a) g.n[a] = hi[a] - g.lo[a];
  size_t count = static_cast<size_t>(g.n[0]) * g.n[1] * g.n[2];
  g.group.assign(count, -1);
  g.color.assign(count, Color(0));
  // Boxes are painted in list order, so where two overlap the later one replaces both colour and
  // group.
  for (const VoxelBox& box : boxes) {
    int group = 0;
    // Only the colour channels are compared, so alpha neither makes a box glow nor splits a group.
    if (Vec3(box.emissive) != Vec3(0)) {
      auto it = std::find_if(g.emissives.begin(), g.emissives.end(),
                             [&](const Color& e) { return Vec3(e) == Vec3(box.emissive); });
      // If nothing matched, this distance equals the list's size, which is the index the new entry
      // is about to get. It is taken before push_back, which may invalidate the iterator.
      group = static_cast<int>(it - g.emissives.begin());
      if (it == g.emissives.end()) g.emissives.push_back(Color(Vec3(box.emissive), 1));
    }
    float jitter = box.jitter < 0 ? model.jitter : box.jitter;
    IVec3 from = Whole(box.from), size = Whole(box.size);
    for (int z = from[2]; z < from[2] + size[2]; ++z)
      for (int y = from[1]; y < from[1] + size[1]; ++y)
        for (int x = from[0]; x < from[0] + size[0]; ++x) {
          size_t i = g.Index({x - g.lo[0], y - g.lo[1], z - g.lo[2]});
          // The shade uses the model coordinate, not the grid cell, so a change of `lo` leaves
          // existing voxels' shades alone.
          float shade = Shade(model.seed, {x, y, z}, jitter);
          g.group[i] = group;
          // A factor above 1 can push a bright channel out of range, hence the clamp.
          g.color[i] = Color(glm::clamp(Vec3(box.color) * shade, Vec3(0), Vec3(1)), 1);
        }
  }
  return g;
}

// The visible faces of one emissive group: every face of a voxel whose neighbour across it is
// empty, with runs of one colour in a plane merged into rectangles.
Mesh GroupMesh(const Grid& g, int group, const Vec3& pivot, float voxel) {
  Mesh m;
  // Maps a voxel corner in the grid to a position relative to the pivot. With lo = -2, corner 3,
  // pivot 0.5 and voxel size 0.1, the result is (1 - 0.5) * 0.1 = 0.05.
  auto place = [&](const IVec3& p) { return (Vec3(p[0] + g.lo[0], p[1] + g.lo[1], p[2] + g.lo[2]) - pivot) * voxel; };
  for (int a = 0; a < 3; ++a) {
    // The axes are taken cyclically (x to y, z; y to z, x; z to x, y), so u cross v points along
    // +a.
    const int u = (a + 1) % 3, v = (a + 2) % 3;
    const int nu = g.n[u], nv = g.n[v];
    // The mask holds one layer of cells seen along axis a and is refilled for each layer and side.
    std::vector<int> mask(static_cast<size_t>(nu) * nv);
    for (int side : {-1, 1}) {
      Vec3 normal(0);
      normal[a] = static_cast<float>(side);
      for (int k = 0; k < g.n[a]; ++k) {
        for (int j = 0; j < nv; ++j)
          for (int i = 0; i < nu; ++i) {
            IVec3 c{}, across{};
            c[a] = k, c[u] = i, c[v] = j;
            across = c;
            across[a] += side;
            size_t index = g.Index(c);
            // The neighbour hides the face whichever group it belongs to, so no faces are made
            // where a glowing voxel touches a plain one.
            bool face = g.group[index] == group && !g.Filled(across);
            // The mask stores the grid index rather than a flag, so the merge below can look up
            // the cell's colour.
            mask[static_cast<size_t>(j) * nu + i] = face ? static_cast<int>(index) : -1;
          }
        // Colours must be exactly equal to merge, so jittered voxels mostly keep separate faces.
        auto same = [&](int cell, const Color& col) { return cell >= 0 && g.color[cell] == col; };
        // Merging is greedy: a rectangle first grows along u as far as the colour lasts, then
        // along v while whole rows of that width match. A 3 x 2 patch of one colour becomes one
        // rectangle; if a cell in its second row differs, the first row stays 3 x 1 and the rest
        // is picked up later in the scan.
        for (int j = 0; j < nv; ++j)
          for (int i = 0; i < nu; ++i) {
            int cell = mask[static_cast<size_t>(j) * nu + i];
            if (cell < 0) continue;
            const Color col = g.color[cell];
            int w = 1, h = 1;
            while (i + w < nu && same(mask[static_cast<size_t>(j) * nu + i + w], col)) ++w;
            while (j + h < nv) {
              bool rowMatches = true;
              for (int x = 0; x < w && rowMatches; ++x)
                rowMatches = same(mask[static_cast<size_t>(j + h) * nu + i + x], col);
              if (!rowMatches) break;
              ++h;
            }
            // Cells already covered are marked empty, so neither a later start nor a later merge
            // can use them again.
            for (int y = 0; y < h; ++y) std::fill_n(mask.begin() + static_cast<ptrdiff_t>(j + y) * nu + i, w, -1);

            IVec3 p0{};
            // The face on the positive side lies on the cell's far plane, one step beyond k.
            p0[a] = side > 0 ? k + 1 : k, p0[u] = i, p0[v] = j;
            IVec3 p1 = p0, p2 = p0, p3 = p0;
            p1[u] += w;
            p2[u] += w, p2[v] += h;
            p3[v] += h;
            // The corners run round the rim, so swapping the second and fourth reverses the
            // winding and keeps the rectangle intact. Since u cross v is +a, it is the faces on
            // the negative side that get swapped.
            std::array<Vec3, 4> q = {place(p0), place(p1), place(p2), place(p3)};
            // Clockwise seen from outside, like every other front face.
            if (glm::dot(glm::cross(q[1] - q[0], q[2] - q[0]), normal) < 0) std::swap(q[1], q[3]);
            auto base = static_cast<uint32_t>(m.positions.size());
            for (const Vec3& corner : q) {
              m.positions.push_back(corner);
              m.normals.push_back(normal);
              m.colors.push_back(col);
            }
            for (uint32_t t : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + t);
          }
      }
    }
  }
  m.RecalculateBounds();
  return m;
}

// One MeshRenderer per emissive group of the boxes, plain first, the meshes shared by every
// instance of the template.
void AddRenderers(TemplateNode& node, const std::vector<VoxelBox>& boxes, const Vec3& pivot,
                  const VoxelModelParams& model) {
  if (boxes.empty()) return;
  Grid grid = Paint(boxes, model);
  for (size_t group = 0; group < grid.emissives.size(); ++group) {
    // A group can have no voxels: group 0 when every box glows, or a glow whose voxels were all
    // painted over by later boxes.
    if (std::find(grid.group.begin(), grid.group.end(), static_cast<int>(group)) == grid.group.end()) continue;
    auto mesh = std::make_shared<const Mesh>(GroupMesh(grid, static_cast<int>(group), pivot, model.voxelSize));
    // The base colour is white because the voxel colours are carried by the mesh's vertices.
    Material material = model.lit ? Material::Lit(Color(1)) : Material::Unlit(Color(1));
    material.emissive = grid.emissives[group];
    ComponentSpec& spec = node.Add("MeshRenderer");
    // The captures are by value because the spec keeps this function after the locals here are
    // gone. Copying the shared_ptr hands each component the same mesh.
    spec.init = [mesh, material](Component& component) {
      auto& renderer = static_cast<MeshRenderer&>(component);
      renderer.SetMesh(mesh);
      renderer.SetMaterial(material);
    };
  }
}

// NaN fails the first comparison, as it equals nothing, and infinity fails the second. The limit
// also keeps the later casts to int in range.
bool IsWhole(const Vec3& v) {
  for (int a = 0; a < 3; ++a)
    if (std::floor(v[a]) != v[a] || std::abs(v[a]) > 1e6f) return false;
  return true;
}

// Swaps palette names in the boxes' colours for the palette's colours, so the fields read them
// like any other colour.
void ResolvePalette(nlohmann::json& params, const std::string& file, const std::string& path, ContentErrors& errors) {
  std::map<std::string, nlohmann::json, std::less<>> names;
  if (auto p = params.find("palette"); p != params.end()) {
    if (!p->is_object()) {
      errors.Add(file, Join(path, "palette"), "expected an object of names and colours");
    } else {
      Fields f(*p, file, Join(path, "palette"), errors);
      for (auto entry = p->begin(); entry != p->end(); ++entry) {
        Color colour;
        size_t before = errors.Size();
        // The colour is read only to have it checked; a name enters the map if that read added no
        // error, and what is stored is the original JSON value.
        f(entry.key().c_str(), colour);
        if (errors.Size() == before) names[entry.key()] = entry.value();
      }
    }
    // The params struct has no palette field, so the entry is taken out before the fields are
    // read.
    params.erase(p);
  }
  auto resolve = [&](nlohmann::json& boxes, const std::string& at) {
    // Values of the wrong shape are passed over here and left for the field reading that follows.
    if (!boxes.is_array()) return;
    for (size_t i = 0; i < boxes.size(); ++i) {
      nlohmann::json& box = boxes[i];
      std::string boxPath = at + "[" + std::to_string(i) + "]";
      if (!box.is_object()) continue;
      // This is checked on the JSON, where a colour left out can still be told from one that was
      // given.
      if (!box.contains("color")) errors.Add(file, boxPath + ".color", "a box needs a colour");
      for (const char* key : {"color", "emissive"}) {
        auto c = box.find(key);
        // Text starting with '#' is left as a colour; other text is looked up. With "lava" set to
        // "#ff4000" in the palette, a box colour "lava" becomes "#ff4000".
        if (c == box.end() || !c->is_string() || c->get<std::string>().starts_with("#")) continue;
        if (auto named = names.find(c->get<std::string>()); named != names.end()) {
          *c = named->second;
        } else {
          errors.Add(
              file, boxPath + "." + key,
              "'" + c->get<std::string>() + "' is neither a colour such as \"#ff8800\" nor a name in the palette");
          // The unknown name is dropped so that the field reading does not meet it as a colour.
          box.erase(c);
        }
      }
    }
  };
  if (auto b = params.find("boxes"); b != params.end()) resolve(*b, Join(path, "boxes"));
  if (auto parts = params.find("parts"); parts != params.end() && parts->is_array())
    for (size_t i = 0; i < parts->size(); ++i)
      if (auto b = (*parts)[i].find("boxes"); (*parts)[i].is_object() && b != (*parts)[i].end())
        resolve(*b, Join(path, "parts[" + std::to_string(i) + "].boxes"));
}

// Messages about the generated nodes name the file whose params made them.
TemplateNode BareRoot(const std::string& file, const std::string& path) {
  TemplateNode root;
  root.name = "VoxelModel";
  root.source = file.empty() ? "builder VoxelModel" : file;
  root.jsonPath = path;
  return root;
}

}  // namespace

TemplateNode VoxelModel::Build(const nlohmann::json& params, const std::string& file, const std::string& path,
                               ContentErrors& errors) {
  if (!params.is_object()) {
    errors.Add(file, path, "expected an object of VoxelModel params");
    return BareRoot(file, path);
  }
  // The list may already hold errors from elsewhere, so failure is judged by growth in its size,
  // not by whether it is empty.
  size_t before = errors.Size();
  VoxelModelParams p;
  // The palette step edits the JSON, so it works on a copy and leaves the caller's params alone.
  nlohmann::json resolved = params;
  ResolvePalette(resolved, file, path, errors);
  Fields f(resolved, file, path, errors);
  p.Describe(f);
  f.Finish();
  // A model read with faults is left empty rather than built from half of its params.
  if (errors.Size() != before) return BareRoot(file, path);
  return Build(p, file, path, errors);
}

TemplateNode VoxelModel::Build(const VoxelModelParams& p, const std::string& file, const std::string& path,
                               ContentErrors& errors) {
  TemplateNode root = BareRoot(file, path);
  auto fault = [&](const std::string& field, const std::string& reason) {
    errors.Add(file, Join(path, field), reason);
  };
  size_t before = errors.Size();
  // Written as a negated comparison so that NaN is also a fault; the jitter test below does the
  // same.
  if (!(p.voxelSize > 0)) fault("voxelSize", "must be above 0");
  if (!(p.jitter >= 0 && p.jitter <= 1)) fault("jitter", "must be from 0 to 1");

  auto checkBoxes = [&](const std::vector<VoxelBox>& boxes, const std::string& at) {
    IVec3 lo{}, hi{};
    bool spanKnown = true;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const VoxelBox& b = boxes[i];
      std::string bp = at + "[" + std::to_string(i) + "]";
      if (!IsWhole(b.from)) fault(bp + ".from", "must be whole voxels");
      if (!IsWhole(b.size) || b.size.x < 1 || b.size.y < 1 || b.size.z < 1)
        fault(bp + ".size", "must be whole voxels, at least 1 each way");
      if (glm::any(glm::lessThan(Vec3(b.color), Vec3(0))) || glm::any(glm::greaterThan(Vec3(b.color), Vec3(1))))
        fault(bp + ".color", "colour channels run from 0 to 1");
      else if (b.color.w != 1)
        fault(bp + ".color", "voxels are opaque: leave out the alpha or make it 1");
      if (glm::any(glm::lessThan(Vec3(b.emissive), Vec3(0)))) fault(bp + ".emissive", "channels cannot be negative");
      // Negative values pass here because they select the model's jitter.
      if (b.jitter > 1) fault(bp + ".jitter", "must be from 0 to 1");
      if (!IsWhole(b.from) || !IsWhole(b.size)) {
        // The cast to int needs whole numbers, so one bad box cancels the span check for this
        // list, while the other boxes still get their own checks.
        spanKnown = false;
        continue;
      }
      IVec3 from = Whole(b.from), to = Whole(b.from + b.size);
      for (int a = 0; a < 3; ++a) {
        lo[a] = i == 0 ? from[a] : std::min(lo[a], from[a]);
        hi[a] = i == 0 ? to[a] : std::max(hi[a], to[a]);
      }
    }
    if (!spanKnown || boxes.empty()) return;
    long long span = 1;
    // The span is the volume of the surrounding block, gaps included, because the grid allocates
    // all of it: 64 x 64 x 64 = 262144 passes, 65 x 64 x 64 = 266240 does not. A negative size may
    // still get this far, so each extent is held at 0 or more.
    for (int a = 0; a < 3; ++a) span *= std::max(0LL, static_cast<long long>(hi[a]) - lo[a]);
    if (span > kMaxSpan)
      fault(at, "the boxes span " + std::to_string(hi[0] - lo[0]) + " x " + std::to_string(hi[1] - lo[1]) + " x " +
                    std::to_string(hi[2] - lo[2]) + " voxels; a part may span at most " + std::to_string(kMaxSpan));
  };

  checkBoxes(p.boxes, "boxes");
  size_t boxCount = p.boxes.size();
  std::set<std::string, std::less<>> names;
  for (size_t i = 0; i < p.parts.size(); ++i) {
    const VoxelPart& part = p.parts[i];
    std::string pp = "parts[" + std::to_string(i) + "]";
    if (part.name.empty())
      fault(pp + ".name", "a part needs a name");
    else if (part.name.find('/') != std::string::npos)
      fault(pp + ".name", "'" + part.name + "' names a child object and cannot hold '/'");
    else if (!names.insert(part.name).second)
      fault(pp + ".name", "another part is already called '" + part.name + "'");
    if (part.boxes.empty()) fault(pp + ".boxes", "a part needs at least one box");
    checkBoxes(part.boxes, pp + ".boxes");
    boxCount += part.boxes.size();
  }
  // The count covers root and parts together, so a model may consist of parts alone.
  if (boxCount == 0) fault("boxes", "the model has no boxes");
  // All checks run first, so one call reports every fault it finds. On failure the root goes back
  // with no renderers, children or collider.
  if (errors.Size() != before) return root;

  AddRenderers(root, p.boxes, p.pivot, p);
  for (const VoxelPart& part : p.parts) {
    TemplateNode& child = root.AddChild(part.name);
    child.source = root.source;
    child.jsonPath = path;
    // A part's vertices are relative to its own pivot, and this offset puts them back in place
    // while letting the child turn about that pivot. Part pivot (4, 10, 0), model pivot (4, 0, 0)
    // and voxel size 0.1 give (0, 1, 0).
    child.position = (part.pivot - p.pivot) * p.voxelSize;
    AddRenderers(child, part.boxes, part.pivot, p);
  }

  if (p.collider) {
    // The bounds start inside out so that the first point sets both corners; the box count check
    // above guarantees there is one.
    Bounds all{Vec3(1e9f), Vec3(-1e9f)};
    auto take = [&](const std::vector<VoxelBox>& boxes) {
      for (const VoxelBox& b : boxes) {
        // Part boxes also use the model's pivot, since the collider sits on the root: the part's
        // own pivot cancels out against the child's offset. Boxes from 0 to 4 with pivot 2 and
        // voxel size 0.5 reach from -1 to 1, so the centre is 0 and the size 2.
        all.Encapsulate((b.from - p.pivot) * p.voxelSize);
        all.Encapsulate((b.from + b.size - p.pivot) * p.voxelSize);
      }
    };
    take(p.boxes);
    for (const VoxelPart& part : p.parts) take(part.boxes);
    Vec3 center = all.Center(), size = all.Size();
    root.Add("BoxCollider", {{"center", {center.x, center.y, center.z}}, {"size", {size.x, size.y, size.z}}});
  }
  return root;
}

// Build is overloaded, so the lambda's parameter types pick the JSON version for the registry.
void RegisterRenderBuilders() {
  TemplateBuilders::Add("VoxelModel",
                        [](const nlohmann::json& params, const std::string& file, const std::string& path,
                           ContentErrors& errors) { return VoxelModel::Build(params, file, path, errors); });
}

}  // namespace shardshot
