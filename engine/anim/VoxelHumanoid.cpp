#include "engine/anim/VoxelHumanoid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"

namespace shardshot {

void VoxelProportions::Describe(Fields& f) {
  f("legLength", legLength, Above(0, 1));
  f("legWidth", legWidth, Above(0, 1));
  f("hips", hips, Above(0, 1));
  f("shoulderWidth", shoulderWidth, Above(0, 1));
  f("bodyDepth", bodyDepth, Above(0, 1));
  f("neck", neck, Above(0, 1));
  f("head", head, Above(0, 1));
  f("armLength", armLength, Above(0, 1));
  f("armWidth", armWidth, Above(0, 1));
}

void VoxelPalette::Describe(Fields& f) {
  f("skin", skin, Between(0, 1));
  f("hair", hair, Between(0, 1));
  f("shirt", shirt, Between(0, 1));
  f("pants", pants, Between(0, 1));
  f("shoes", shoes, Between(0, 1));
  f("eyes", eyes, Between(0, 1));
  f("core", core, Between(0, 1));
  f("glow", glow, Between(0, 1));
}

void VoxelHumanoidParams::Describe(Fields& f) {
  f("height", height, Above(0, 100));
  f("cubeSize", cubeSize, Above(0, 1));
  f("shells", shells);  // the builder says what 1 to 5 means
  f("pieceSize", pieceSize, Between(1, 16));
  f("controller", controller);
  f("proportions", proportions);
  f("palette", palette);
  f("eyeCount", eyeCount);
  f("armPairs", armPairs);  // the builder says what 1 to 3 means
  f("torso", torso);
  f("hoops", hoops, Between(0, 8));
  f("ringPull", ringPull);
  f("wingSpan", wingSpan, Between(0, 2));
  f("cracks", cracks, Between(0, 64));
  f("opacity", opacity, Above(0, 1));
  f("puppet", puppet);
  f("mode", mode);
  f("muscleSpring", muscleSpring, Between(0, 1000000));
  f("muscleDamper", muscleDamper, Between(0, 100000));
  f("rootLayer", rootLayer, Between(0, 31));
  f("partLayer", partLayer, Between(0, 31));
  f("pieceLayer", pieceLayer, Between(0, 31));
}

namespace {

// The bones every figure has; extra arms and wings follow them, numbered from kBaseBones on.
enum Bone { Hips, Chest, Head, LUpperArm, LLowerArm, RUpperArm, RLowerArm, LUpperLeg, LLowerLeg, RUpperLeg, RLowerLeg };
constexpr int kBaseBones = 11;
const std::vector<std::string> kBoneNames = {"Hips",         "Chest",        "Head",         "LeftUpperArm",
                                             "LeftLowerArm", "RightUpperArm", "RightLowerArm", "LeftUpperLeg",
                                             "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"};
const std::vector<int> kParent = {-1, Hips, Chest, Chest, LUpperArm, Chest, RUpperArm, Hips, LUpperLeg, Hips, RUpperLeg};

// One figure's bones: the base ones, then per extra pair of arms the left upper and lower arm
// and the right ones, then the two wings. Each bone comes after its parent.
struct BonePlan {
  std::vector<std::string> names = kBoneNames;
  std::vector<int> parent = kParent;
  int firstExtraArm = kBaseBones;  // pair k (from 2) starts at firstExtraArm + 4 * (k - 2)
  int leftWing = -1, rightWing = -1;

  explicit BonePlan(const VoxelHumanoidParams& p) {
    for (int pair = 2; pair <= p.armPairs; ++pair) {
      const std::string n = std::to_string(pair);
      const int at = static_cast<int>(names.size());
      names.insert(names.end(), {"LeftUpperArm" + n, "LeftLowerArm" + n, "RightUpperArm" + n, "RightLowerArm" + n});
      parent.insert(parent.end(), {Chest, at, Chest, at + 2});
    }
    if (p.wingSpan > 0) {
      leftWing = static_cast<int>(names.size());
      rightWing = leftWing + 1;
      names.insert(names.end(), {"LeftWing", "RightWing"});
      parent.insert(parent.end(), {Chest, Chest});
    }
  }
  size_t Count() const { return names.size(); }
};

enum Paint { Skin, Hair, Shirt, Pants, Shoes, Eyes, Core, Glow, PaintCount };

struct IVec3 {
  int x, y, z;
  auto operator<=>(const IVec3&) const = default;
};

// A box of cubes that moves with one bone; `paint` colours each cube by its place in the box.
// A rounded part leaves out the cubes `keep` refuses and tells each kept cube's `depth` below its
// surface; a plain box has neither.
struct Part {
  int bone;
  IVec3 size;
  Vec3 min;  // corner of the box in figure space, metres
  std::function<Paint(const IVec3&)> paint;
  int capsuleDirection = 1;
  std::function<bool(const IVec3&)> keep = nullptr;
  std::function<int(const IVec3&)> depth = nullptr;
};

struct Piece {
  int bone;
  int layer;
  Paint paint;
  std::vector<IVec3> cells;  // in the part's grid
  const Part* part;
};

// One shared mesh per arrangement of cubes, so equal pieces of every figure draw in one batch.
std::shared_ptr<const Mesh> PieceMesh(const std::vector<IVec3>& cells, const IVec3& origin, float cube) {
  static std::map<std::string, std::shared_ptr<const Mesh>> cache;
  std::string key = std::to_string(cube) + ":" + std::to_string((origin.x + origin.y + origin.z) & 1);
  for (const IVec3& c : cells)
    key += "," + std::to_string(c.x - origin.x) + "/" + std::to_string(c.y - origin.y) + "/" +
           std::to_string(c.z - origin.z);
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  auto has = [&](const IVec3& c) { return std::find(cells.begin(), cells.end(), c) != cells.end(); };
  IVec3 lo = cells[0], hi = cells[0];
  for (const IVec3& c : cells) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  // Centred on the middle of the piece's box.
  Vec3 mid = (Vec3(lo.x, lo.y, lo.z) + Vec3(hi.x, hi.y, hi.z) + Vec3(1)) * 0.5f;
  Mesh m;
  auto quad = [&](const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n, const Color& col) {
    auto base = static_cast<uint32_t>(m.positions.size());
    for (const Vec3& p : {a, b, c, d}) {
      m.positions.push_back(p);
      m.normals.push_back(n);
      m.colors.push_back(col);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
  };
  for (const IVec3& c : cells) {
    // A gentle checker of shades makes single cubes readable on flat faces.
    float shade = ((c.x + c.y + c.z) & 1) ? 0.94f : 1.0f;
    Color col(shade, shade, shade, 1);
    Vec3 lo3 = (Vec3(c.x, c.y, c.z) - mid) * cube;
    Vec3 hi3 = lo3 + Vec3(cube);
    float x0 = lo3.x, y0 = lo3.y, z0 = lo3.z, x1 = hi3.x, y1 = hi3.y, z1 = hi3.z;
    // Corners clockwise seen from outside; faces hidden by a neighbour in the piece are left out.
    if (!has({c.x, c.y, c.z - 1})) quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {0, 0, -1}, col);
    if (!has({c.x, c.y, c.z + 1})) quad({x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {0, 0, 1}, col);
    if (!has({c.x - 1, c.y, c.z})) quad({x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {-1, 0, 0}, col);
    if (!has({c.x + 1, c.y, c.z})) quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}, col);
    if (!has({c.x, c.y + 1, c.z})) quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {0, 1, 0}, col);
    if (!has({c.x, c.y - 1, c.z})) quad({x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {0, -1, 0}, col);
  }
  m.RecalculateBounds();
  auto mesh = std::make_shared<const Mesh>(std::move(m));
  cache[key] = mesh;
  return mesh;
}

int Count(float fraction, int total, int least) { return std::max(least, static_cast<int>(std::lround(fraction * total))); }

// Depth of a cube below its box's surface, in cubes.
// Axes two cubes thin or less have no inside and are left out, so a flat part still has a core.
int Depth(const IVec3& c, const IVec3& n) {
  int d = 1 << 20;
  if (n.x > 2) d = std::min({d, c.x, n.x - 1 - c.x});
  if (n.y > 2) d = std::min({d, c.y, n.y - 1 - c.y});
  if (n.z > 2) d = std::min({d, c.z, n.z - 1 - c.z});
  return d == 1 << 20 ? 0 : d;
}

nlohmann::json Json(const Vec3& v) { return {v.x, v.y, v.z}; }

std::string BonePath(const BonePlan& plan, int bone, bool puppet) {
  if (puppet) return "Puppet/" + plan.names[bone];
  std::string path = plan.names[bone];
  for (int b = plan.parent[bone]; b >= 0; b = plan.parent[b]) path = plan.names[b] + "/" + path;
  return "Model/" + path;
}

// The figure's measures in cubes of `c` metres, and where its bones turn.
struct Grid {
  float c;
  int leg, hips, head, neck, torso, chestTop;
  int legW, depth, shoulders, armW;
  int lowerLeg, upperLeg, upperArm, lowerArm, shoes;
  float armX, legX, elbowY;    // metres
  std::vector<Vec3> pivot;     // bone pivots in figure space (feet at the origin, facing +z)
};

// Where the extra pair of arms `pair` (from 2) hangs: an arm's width and a cube further out per
// pair, its shoulder lower by a third of the torso, and shorter by a sixth of the arm.
struct ExtraArm {
  float x, shoulderY, elbowY;  // x of the right arm, metres
  int upper, lower;            // cubes
};
ExtraArm ExtraArmOf(const Grid& g, int pair) {
  const int k = pair - 1;
  const float c = g.c;
  const int drop = std::max(g.armW, g.torso / 3) * k;
  const int arm = std::max(2, (g.upperArm + g.lowerArm) * (6 - k) / 6);
  const int upper = std::max(1, arm * 9 / 20), lower = std::max(1, arm - upper);
  // A cube's gap between columns, so neighbouring arms' capsules never touch and shove.
  const float x = g.armX + static_cast<float>(k * (g.armW + 1)) * c;
  const float shoulderY = (g.chestTop - g.armW * 0.5f - static_cast<float>(drop)) * c;
  return ExtraArm{x, shoulderY, shoulderY - upper * c, upper, lower};
}

// The wings: flat boards one cube thick behind the chest, from its side out and up.
struct WingBox {
  IVec3 size;
  float innerX, bottomY, backZ;  // metres; innerX of the right wing
};
WingBox WingOf(const Grid& g, float span, int figureCubes) {
  const float c = g.c;
  const int reach = std::max(2, static_cast<int>(std::lround(span * figureCubes)));
  const int tall = std::max(2, g.torso + g.head / 2);
  return WingBox{{reach, tall, 1}, g.shoulders * 0.25f * c, (g.leg + g.hips + g.torso / 3) * c, -g.depth * 0.5f * c - c};
}

// The figure's bones before they are nested: where each one's cubes reach, where its node sits,
// the body-part nodes (the puppet's bodies, or the animated bones without a puppet) and the
// animated bones the puppet's muscles follow.
struct Skeleton {
  std::vector<Bounds> extent;
  std::vector<Vec3> origin;
  std::vector<TemplateNode> bones;
  std::vector<TemplateNode> targets;  // the animated bones when there is a puppet
};

using Fault = std::function<void(const std::string& field, const std::string& reason)>;

// Tells every fault of the params; false when there was one.
bool ParamsHold(const VoxelHumanoidParams& p, const Fault& fault) {
  bool ok = true;
  auto check = [&](bool holds, const std::string& field, const std::string& reason) {
    if (holds) return;
    fault(field, reason);
    ok = false;
  };
  check(p.height > 0, "height", "must be above 0");
  check(p.cubeSize > 0, "cubeSize", "must be above 0");
  check(p.shells >= 1 && p.shells <= 5, "shells", "must be 1 to 5 (Layer_1 .. Layer_5 around the core Layer_0)");
  check(p.pieceSize >= 1, "pieceSize", "must be at least 1");
  check(p.eyeCount == 1 || p.eyeCount == 2, "eyeCount", "must be 1 (one big eye) or 2 (a pair)");
  check(p.armPairs >= 1 && p.armPairs <= 3, "armPairs", "must be 1 to 3 (pairs of arms)");
  check(p.hoops == 0 || p.torso != VoxelTorso::Box, "hoops", "bands go round a \"Barrel\" or \"Can\" torso only");
  for (int layer : {p.rootLayer, p.partLayer, p.pieceLayer}) check(layer >= 0 && layer <= 31, "layer", "layers are 0 to 31");
  return ok;
}

// The grid: the figure is `n` cubes tall; every size is a whole number of cubes. Nothing when the
// proportions leave no room for a torso.
std::optional<Grid> MeasureGrid(const VoxelHumanoidParams& p, const BonePlan& plan) {
  const int n = std::max(8, static_cast<int>(std::lround(p.height / p.cubeSize)));
  const float c = p.height / static_cast<float>(n);
  const VoxelProportions& q = p.proportions;
  const int leg = Count(q.legLength, n, 2), hips = Count(q.hips, n, 1), head = Count(q.head, n, 2);
  const int neck = std::max(0, static_cast<int>(std::lround(q.neck * n)));
  const int torso = n - leg - hips - head - neck;
  const int legW = Count(q.legWidth, n, 1), depth = Count(q.bodyDepth, n, 1);
  const int shoulders = std::max(2 * legW, Count(q.shoulderWidth, n, 2));
  const int armW = Count(q.armWidth, n, 1), arm = Count(q.armLength, n, 2);
  if (torso < 2) return std::nullopt;
  const int lowerLeg = leg / 2, upperLeg = leg - lowerLeg;
  const int upperArm = std::max(1, arm * 9 / 20), lowerArm = arm - upperArm;
  const int chestTop = leg + hips + torso;
  const int shoes = std::max(1, lowerLeg / 3);

  const float armX = (shoulders + armW) * 0.5f * c, legX = legW * 0.5f * c;
  const float shoulderY = (chestTop - armW * 0.5f) * c, elbowY = shoulderY - upperArm * c;
  std::vector<Vec3> pivot = {
      Vec3(0, (leg + hips * 0.5f) * c, 0), Vec3(0, (leg + hips) * c, 0), Vec3(0, chestTop * c, 0),
      Vec3(-armX, shoulderY, 0),           Vec3(-armX, elbowY, 0),       Vec3(armX, shoulderY, 0),
      Vec3(armX, elbowY, 0),               Vec3(-legX, leg * c, 0),      Vec3(-legX, lowerLeg * c, 0),
      Vec3(legX, leg * c, 0),              Vec3(legX, lowerLeg * c, 0)};
  Grid g{c,        leg,      hips,     head,     neck,  torso, chestTop, legW, depth, shoulders, armW,
         lowerLeg, upperLeg, upperArm, lowerArm, shoes, armX,  legX,     elbowY, pivot};
  for (int pair = 2; pair <= p.armPairs; ++pair) {
    const ExtraArm a = ExtraArmOf(g, pair);
    g.pivot.insert(g.pivot.end(), {Vec3(-a.x, a.shoulderY, 0), Vec3(-a.x, a.elbowY, 0), Vec3(a.x, a.shoulderY, 0),
                                   Vec3(a.x, a.elbowY, 0)});
  }
  if (plan.leftWing >= 0) {
    const WingBox w = WingOf(g, p.wingSpan, n);
    const Vec3 root(w.innerX, w.bottomY + w.size.y * 0.5f * c, w.backZ);
    g.pivot.insert(g.pivot.end(), {Vec3(-root.x, root.y, root.z), root});
  }
  return g;
}

// Cracks: cubes of the outer coat on two families of slanted lines, one every `every` cubes.
bool OnCrack(const IVec3& v, int every) {
  return (v.x + v.y + v.z) % every == 0 || (v.x + 2 * every * 64 - v.y + v.z) % (every + 2) == 0;
}

// A chest rounded about the upright axis: a keg bulges at the middle, a tin stays straight. A
// cube stays when its middle lies inside the ellipse of the part's width and depth at its height.
void RoundTorso(Part& chest, VoxelTorso shape, int hoops) {
  const IVec3 s = chest.size;
  auto radius = [s, shape](int y) {
    if (shape != VoxelTorso::Barrel || s.y < 2) return 1.0f;
    const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(s.y);
    return 0.82f + 0.18f * std::sin(t * 3.14159265f);
  };
  auto across = [s, radius](const IVec3& v) {  // 0 at the axis, 1 on the surface
    const float dx = (static_cast<float>(v.x) + 0.5f - s.x * 0.5f) / (s.x * 0.5f);
    const float dz = (static_cast<float>(v.z) + 0.5f - s.z * 0.5f) / (s.z * 0.5f);
    return std::sqrt(dx * dx + dz * dz) / radius(v.y);
  };
  chest.keep = [across](const IVec3& v) { return across(v) <= 1.0f; };
  chest.depth = [s, across](const IVec3& v) {
    const int top = s.y > 2 ? std::min(v.y, s.y - 1 - v.y) : 1 << 20;
    const int round = static_cast<int>((1.0f - across(v)) * std::min(s.x, s.z) * 0.5f);
    return std::min(top, round);
  };
  auto paint = chest.paint;
  chest.paint = [s, hoops, shape, paint](const IVec3& v) {
    // Hoops evenly up the torso (a tin's two sit on its rims); staves alternate by the angle.
    for (int h = 0; h < hoops; ++h) {
      const int y = hoops == 1 ? s.y / 2
                               : (shape == VoxelTorso::Can ? h * (s.y - 1) / (hoops - 1)
                                                           : 1 + h * std::max(0, s.y - 3) / (hoops - 1));
      if (v.y == y) return Hair;
    }
    if (shape == VoxelTorso::Barrel) {
      const float angle = std::atan2(v.z + 0.5f - s.z * 0.5f, v.x + 0.5f - s.x * 0.5f);
      if (static_cast<int>(std::floor((angle + 3.14159265f) / (3.14159265f / 5))) % 2) return Pants;
    }
    return paint(v);
  };
}

// The boxes of cubes, each moving with one bone and painted by place: legs with shoes, arms
// with hands, hips, chest, neck and a head with hair and eyes; then what the params add.
std::vector<Part> LayOutParts(const Grid& g, const VoxelHumanoidParams& p, const BonePlan& plan) {
  const int eyeCount = p.eyeCount;
  const float c = g.c;
  auto box = [&](int bone, IVec3 size, float centerX, float bottomY, auto paint, int dir = 1) {
    Vec3 min(centerX - size.x * 0.5f * c, bottomY, -size.z * 0.5f * c);
    return Part{bone, size, min, paint, dir};
  };
  auto solid = [](Paint paint) { return [paint](const IVec3&) { return paint; }; };
  std::vector<Part> parts;
  // A round torso stands on square stumps: legs as deep as the keg would reach into it.
  const int legDepth = p.torso == VoxelTorso::Box ? g.depth : std::min(g.depth, g.legW);
  for (int side : {-1, 1}) {
    bool left = side < 0;
    float lx = side * g.legX, ax = side * g.armX;
    parts.push_back(box(left ? LLowerLeg : RLowerLeg, {g.legW, g.lowerLeg, legDepth}, lx, 0,
                        [shoes = g.shoes](const IVec3& v) { return v.y < shoes ? Shoes : Pants; }));
    parts.push_back(box(left ? LUpperLeg : RUpperLeg, {g.legW, g.upperLeg, legDepth}, lx, g.lowerLeg * c, solid(Pants)));
    parts.push_back(box(left ? LUpperArm : RUpperArm, {g.armW, g.upperArm, g.armW}, ax, g.elbowY + g.armW * 0.5f * c,
                        solid(Shirt)));
    parts.push_back(box(left ? LLowerArm : RLowerArm, {g.armW, g.lowerArm, g.armW}, ax,
                        g.elbowY + g.armW * 0.5f * c - g.lowerArm * c,
                        [lowerArm = g.lowerArm](const IVec3& v) { return v.y >= lowerArm - 1 ? Shirt : Skin; }));
  }
  parts.push_back(box(Hips, {2 * g.legW, g.hips, legDepth}, 0, g.leg * c, solid(Pants), 0));
  parts.push_back(box(Chest, {g.shoulders, g.torso, g.depth}, 0, (g.leg + g.hips) * c, solid(Shirt)));
  if (g.neck > 0) {
    int nw = std::max(1, g.head / 3);
    parts.push_back(box(Head, {nw, g.neck, nw}, 0, g.chestTop * c, solid(Skin)));
  }
  parts.push_back(box(Head, {g.head, g.head, g.head}, 0, (g.chestTop + g.neck) * c, [head = g.head, eyeCount](const IVec3& v) {
    int h = head;
    if (v.y == h - 1 || (v.z == 0 && v.y >= h / 2) || ((v.x == 0 || v.x == h - 1) && v.y >= h - 2)) return Hair;
    if (eyeCount == 1) {
      // Two cubes square in the middle of the face (one cube wide on a head of odd width).
      const int left = (h - 1) / 2, right = h / 2;
      if (v.z == h - 1 && (v.y == h - 3 || v.y == h - 4) && v.x >= left && v.x <= right) return Eyes;
    } else if (v.z == h - 1 && v.y == h - 3 && (v.x == 1 || v.x == h - 2)) {
      return Eyes;
    }
    return Skin;
  }));

  if (p.torso != VoxelTorso::Box)
    for (Part& part : parts)
      if (part.bone == Chest) RoundTorso(part, p.torso, p.hoops);
  if (p.ringPull) {
    // A tab standing on the head's crown, a ring with its hole in the middle.
    const int w = std::max(3, g.head / 3);
    Part tab = box(Head, {w, w, 1}, 0, (g.chestTop + g.neck + g.head) * c, solid(Hair));
    tab.keep = [w](const IVec3& v) { return !(v.x > 0 && v.x < w - 1 && v.y > 0 && v.y < w - 1); };
    parts.push_back(tab);
  }
  for (int pair = 2; pair <= p.armPairs; ++pair) {
    const ExtraArm a = ExtraArmOf(g, pair);
    const int at = plan.firstExtraArm + 4 * (pair - 2);
    for (int side : {-1, 1}) {
      const int upper = side < 0 ? at : at + 2;
      parts.push_back(box(upper, {g.armW, a.upper, g.armW}, side * a.x, a.elbowY + g.armW * 0.5f * c, solid(Shirt)));
      parts.push_back(box(upper + 1, {g.armW, a.lower, g.armW}, side * a.x, a.elbowY + g.armW * 0.5f * c - a.lower * c,
                          [lower = a.lower](const IVec3& v) { return v.y >= lower - 1 ? Shirt : Skin; }));
    }
  }
  if (plan.leftWing >= 0) {
    const WingBox w = WingOf(g, p.wingSpan, static_cast<int>(std::lround(p.height / g.c)));
    for (int side : {-1, 1}) {
      const float inner = side * w.innerX, outer = inner + side * w.size.x * c;
      const int bone = side < 0 ? plan.leftWing : plan.rightWing;
      // Feathers darken toward the tip and the trailing edge; the top edge rises to a point.
      const IVec3 s = w.size;
      Part wing{bone, s, Vec3(std::min(inner, outer), w.bottomY, w.backZ - c * 0.5f),
                [s, side](const IVec3& v) {
                  const int out = side > 0 ? v.x : s.x - 1 - v.x;
                  return out >= s.x - 2 || v.y == 0 ? Shoes : Hair;
                },
                0};
      wing.depth = [](const IVec3&) { return 0; };  // a board one cube thin has no inside: all core
      wing.keep = [s, side](const IVec3& v) {
        const int out = side > 0 ? v.x : s.x - 1 - v.x;
        return v.y <= s.y - 1 - (s.x - 1 - out) * s.y / (2 * s.x) && v.y >= out * s.y / (2 * s.x);
      };
      parts.push_back(wing);
    }
  }
  if (p.cracks > 0)
    for (Part& part : parts) {
      auto paint = part.paint;
      const IVec3 s = part.size;
      const int every = p.cracks;
      part.paint = [paint, s, every](const IVec3& v) {
        const Paint base = paint(v);
        const bool outside = v.x == 0 || v.y == 0 || v.z == 0 || v.x == s.x - 1 || v.y == s.y - 1 || v.z == s.z - 1;
        return outside && (base == Skin || base == Shirt || base == Pants) && OnCrack(v, every) ? Glow : base;
      };
    }
  return parts;
}

// Cubes into pieces: by part, shell, colour and block of the grid. The pieces point into
// `parts`, which must outlive them.
std::vector<Piece> CutIntoPieces(const std::vector<Part>& parts, const VoxelHumanoidParams& p) {
  std::vector<Piece> pieces;
  for (const Part& part : parts) {
    const IVec3& s = part.size;
    auto depthOf = [&part, &s](const IVec3& v) { return part.depth ? part.depth(v) : Depth(v, s); };
    int maxDepth = depthOf({s.x / 2, s.y / 2, s.z / 2});
    int coreDepth = std::min(p.shells, maxDepth);
    bool coated = maxDepth > 0;  // a part one or two cubes thin is all core, in its own colours
    std::map<std::tuple<int, int, IVec3>, size_t> index;
    for (int x = 0; x < s.x; ++x)
      for (int y = 0; y < s.y; ++y)
        for (int z = 0; z < s.z; ++z) {
          IVec3 cell{x, y, z};
          if (part.keep && !part.keep(cell)) continue;
          int d = depthOf(cell);
          int layer = d >= coreDepth ? 0 : p.shells - d;
          Paint paint = layer == 0 && coated ? Core : part.paint(cell);
          // Coats break in blocks of pieceSize; the core of a part in blocks three times as large.
          int b = layer == 0 ? p.pieceSize * 3 : p.pieceSize;
          auto block = [&](int v, int size) { return (v + (b - size % b) % b / 2) / b; };
          IVec3 key{block(x, s.x), block(y, s.y), block(z, s.z)};
          auto [it, added] = index.try_emplace({layer, static_cast<int>(paint), key}, pieces.size());
          if (added) pieces.push_back({part.bone, layer, paint, {}, &part});
          pieces[it->second].cells.push_back(cell);
        }
  }
  return pieces;
}

// The bone nodes with their body parts: a capsule around each bone's cubes, and on the puppet a
// body and a hinge to its parent's body as well. A puppet body sits at the middle of its cubes
// (so it turns about its own centre), an animated bone at its joint.
Skeleton MakeBones(const Grid& g, const std::vector<Part>& parts, const VoxelHumanoidParams& p, const BonePlan& plan) {
  const float c = g.c;
  const size_t count = plan.Count();
  Skeleton s{std::vector<Bounds>(count), std::vector<Vec3>(count), std::vector<TemplateNode>(count),
             std::vector<TemplateNode>(count)};
  for (size_t b = 0; b < count; ++b) {
    s.extent[b] = Bounds{Vec3(1e9f), Vec3(-1e9f)};
    for (const Part& part : parts)
      if (part.bone == static_cast<int>(b)) {
        s.extent[b].Encapsulate(part.min);
        s.extent[b].Encapsulate(part.min + Vec3(part.size.x, part.size.y, part.size.z) * c);
      }
    s.origin[b] = p.puppet ? s.extent[b].Center() : g.pivot[b];
  }
  for (size_t b = 0; b < count; ++b) {
    s.bones[b].name = plan.names[b];
    s.bones[b].layer = p.partLayer;
    int parent = plan.parent[b];
    s.bones[b].position = p.puppet || parent < 0 ? s.origin[b] : g.pivot[b] - g.pivot[parent];
  }
  for (size_t b = 0; b < count; ++b) {
    s.targets[b].name = plan.names[b];
    s.targets[b].layer = p.partLayer;
    int parent = plan.parent[b];
    s.targets[b].position = parent < 0 ? g.pivot[b] : g.pivot[b] - g.pivot[parent];
  }

  for (size_t b = 0; b < count; ++b) {
    Vec3 size = s.extent[b].Size();
    const bool wing = static_cast<int>(b) == plan.leftWing || static_cast<int>(b) == plan.rightWing;
    int dir = b == Hips || wing ? 0 : 1;
    float length = size[dir];
    float across = dir == 0 ? (size.y + size.z) * 0.25f : (size.x + size.z) * 0.25f;
    if (b == Head) across = std::max(size.x, size.z) * 0.5f;
    TemplateNode& node = s.bones[b];
    node.Add("CapsuleCollider", {{"center", Json(s.extent[b].Center() - s.origin[b])},
                                 {"radius", across},
                                 {"height", std::max(length, 2 * across)},
                                 {"direction", dir}});
    if (p.puppet) {
      node.Add("Rigidbody", {{"mass", 1},
                             {"useGravity", false},
                             {"isKinematic", p.mode == PuppetMode::Kinematic},
                             {"angularDrag", 0.2}});
      if (plan.parent[b] >= 0)
        node.Add("HingeJoint", {{"connectedBody", BonePath(plan, plan.parent[b], true)}, {"anchor", Json(g.pivot[b] - s.origin[b])},
                                {"axis", Json(math::Right)}});
    }
  }
  return s;
}

// Pieces under "Layer_k" objects below the bone they move with, numbered bone by bone from the
// core outward, each a skinned mesh of its cubes in its paint's colour.
void HangPieces(Skeleton& s, const std::vector<Piece>& pieces, const Grid& g, const VoxelHumanoidParams& p,
                const BonePlan& plan) {
  const std::array<Color, PaintCount> colours = {p.palette.skin,  p.palette.hair, p.palette.shirt, p.palette.pants,
                                                  p.palette.shoes, p.palette.eyes, p.palette.core,  p.palette.glow};
  int serial = 0;
  for (size_t b = 0; b < plan.Count(); ++b)
    for (int layer = 0; layer <= p.shells; ++layer) {
      TemplateNode group;
      group.name = "Layer_" + std::to_string(layer);
      group.layer = p.pieceLayer;
      for (const Piece& piece : pieces) {
        if (piece.bone != static_cast<int>(b) || piece.layer != layer) continue;
        IVec3 lo = piece.cells[0], hi = piece.cells[0];
        for (const IVec3& cell : piece.cells) {
          lo = {std::min(lo.x, cell.x), std::min(lo.y, cell.y), std::min(lo.z, cell.z)};
          hi = {std::max(hi.x, cell.x), std::max(hi.y, cell.y), std::max(hi.z, cell.z)};
        }
        Vec3 mid = piece.part->min + (Vec3(lo.x, lo.y, lo.z) + Vec3(hi.x, hi.y, hi.z) + Vec3(1)) * 0.5f * g.c;
        TemplateNode& node = group.AddChild("Piece_" + std::to_string(serial++));
        node.position = mid - s.origin[b];
        node.layer = p.pieceLayer;
        auto mesh = PieceMesh(piece.cells, lo, g.c);
        Material material = Material::Lit(colours[piece.paint]);
        if (piece.paint == Glow) material.emissive = Color(Vec3(colours[Glow]) * 0.85f, 1);
        if (p.opacity < 1) {
          material.color.w = p.opacity;
          material.blend = BlendMode::Transparent;
        }
        ComponentSpec& spec = node.Add("SkinnedMeshRenderer", {{"bones", {BonePath(plan, piece.bone, p.puppet)}}});
        spec.init = [mesh, material](Component& component) {
          auto& r = static_cast<SkinnedMeshRenderer&>(component);
          r.SetSharedMesh(mesh);
          r.SetMaterial(material);
        };
      }
      if (!group.children.empty()) s.bones[b].children.push_back(std::move(group));
    }
}

// The root's body (the one that is knocked back), the Model with the animated bones nested in
// their parents, and with a puppet the flat list of bodies and the muscles joining the two.
// Children are built whole and then moved into their parent, so no reference into a growing
// list of children is kept.
void Assemble(TemplateNode& root, Skeleton& s, const Grid& g, const VoxelHumanoidParams& p, const BonePlan& plan) {
  const Vec3 standing(0, p.height * 0.5f, 0);
  const float rootRadius = std::max(g.c, g.legW * g.c * 0.75f);
  root.layer = p.rootLayer;
  if (p.puppet) {
    root.Add("Rigidbody", {{"mass", 1},
                           {"freezeRotationX", true},
                           {"freezeRotationY", true},
                           {"freezeRotationZ", true},
                           {"angularDrag", 0.2}});
    root.Add("CapsuleCollider", {{"center", Json(standing)}, {"radius", rootRadius}, {"height", p.height}});
  }

  // Bones into their parents, deepest first, so each moves in complete.
  auto nest = [&plan](std::vector<TemplateNode>& list) {
    for (int b = static_cast<int>(plan.Count()) - 1; b > 0; --b)
      list[plan.parent[b]].children.insert(list[plan.parent[b]].children.begin(), std::move(list[b]));
    return std::move(list[0]);
  };
  TemplateNode model;
  model.name = "Model";
  model.layer = p.partLayer;
  model.Add("AnimController", {{"controller", p.controller}});
  if (p.puppet) {
    model.children.push_back(nest(s.targets));
    TemplateNode puppet;
    puppet.name = "Puppet";
    puppet.layer = p.partLayer;
    for (TemplateNode& bone : s.bones) puppet.children.push_back(std::move(bone));
    root.children.push_back(std::move(model));
    root.children.push_back(std::move(puppet));
  } else {
    model.children.push_back(nest(s.bones));
    root.children.push_back(std::move(model));
  }

  if (p.puppet) {
    nlohmann::json muscles = nlohmann::json::array();
    for (size_t b = 0; b < plan.Count(); ++b)
      muscles.push_back({{"target", BonePath(plan, static_cast<int>(b), false)},
                         {"body", BonePath(plan, static_cast<int>(b), true)}});
    root.Add("RagdollPuppet", {{"muscles", muscles},
                               {"animator", "Model"},
                               {"mode", EnumNames<PuppetMode>::names[static_cast<int>(p.mode)]},
                               {"muscleSpring", p.muscleSpring},
                               {"muscleDamper", p.muscleDamper}});
  }
}

}  // namespace

const std::vector<std::string>& VoxelHumanoid::BoneNames() { return kBoneNames; }

std::vector<std::string> VoxelHumanoid::BoneNames(const VoxelHumanoidParams& params) { return BonePlan(params).names; }

TemplateNode VoxelHumanoid::Build(const nlohmann::json& params, const std::string& file, const std::string& path,
                                  ContentErrors& errors) {
  VoxelHumanoidParams p;
  if (!params.is_null()) {
    size_t before = errors.Size();
    Fields f(params, file, path, errors);
    p.Describe(f);
    f.Finish();
    if (errors.Size() != before) return TemplateNode{};  // each fault is told once, by the field
  }
  return Build(p, file, path, errors);
}

TemplateNode VoxelHumanoid::Build(const VoxelHumanoidParams& p, const std::string& file, const std::string& path,
                                  ContentErrors& errors) {
  TemplateNode root;
  root.name = "VoxelHumanoid";
  root.source = "builder VoxelHumanoid";
  root.jsonPath = path;
  auto fault = [&](const std::string& field, const std::string& reason) {
    errors.Add(file, path.empty() ? field : path + "." + field, reason);
  };
  if (!ParamsHold(p, fault)) return root;
  const BonePlan plan(p);
  std::optional<Grid> grid = MeasureGrid(p, plan);
  if (!grid) {
    fault("proportions", "legs, hips, neck and head leave no room for a torso");
    return root;
  }
  const std::vector<Part> parts = LayOutParts(*grid, p, plan);
  const std::vector<Piece> pieces = CutIntoPieces(parts, p);
  if (pieces.size() < 40 || pieces.size() > 120) {
    fault("pieceSize", "the figure comes out with " + std::to_string(pieces.size()) +
                           " pieces; choose cubeSize and pieceSize to give 40 to 120");
    return root;
  }
  Skeleton skeleton = MakeBones(*grid, parts, p, plan);
  HangPieces(skeleton, pieces, *grid, p, plan);
  Assemble(root, skeleton, *grid, p, plan);
  return root;
}

}  // namespace shardshot
