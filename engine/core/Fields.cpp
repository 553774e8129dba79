/*
 * Turns authored JSON values into typed fields and collects what is wrong with them as
 * length-limited messages. The call operator of Fields looks up a key and hands its value to the
 * Read overload for the field's type; if that adds no fault, the field's rule is checked, ending
 * in CheckNumber for numbers. Finish then reports keys that Describe never asked for, so it has to
 * run after Describe. Faults go into a shared ContentErrors instead of being thrown, so one pass
 * can report several. A value that breaks its rule has already been stored in the field by then.
 */
#include "engine/core/Fields.h"

#include "engine/core/Layers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>

#include "engine/core/Log.h"

namespace shardshot {

namespace {

// What an author typed is echoed in messages only this long: a 50 MB string in a content file
// must not become a 50 MB log line.
constexpr size_t kValueLimit = 80;
// Longest file name and reason kept whole; longer ones are cut.
constexpr size_t kFileLimit = 256;
constexpr size_t kReasonLimit = 1024;

// `text` cut to at most `limit` bytes, on a UTF-8 character boundary, marked with "...".
std::string Cut(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // Steps back from the limit while the first byte to be dropped is a continuation byte. With a
  // limit of 80 and a three-byte character at bytes 79 to 81, end moves from 80 to 79 and the
  // whole character goes. The dots come on top, so the result can be limit + 3 bytes long.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

// Each piece of `text` between separators cut to kValueLimit; its quotes stay.
std::string CutPieces(std::string_view text, bool (*separator)(char)) {
  std::string out;
  size_t start = 0;
  // The bound includes text.size() so that an empty text or one ending in a separator still yields
  // its last, empty piece. The final pass sets start to size + 1, which ends the loop.
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !separator(text[end])) ++end;
    std::string_view piece = text.substr(start, end - start);
    auto isQuote = [](char c) { return c == '\'' || c == '"'; };
    const size_t open = !piece.empty() && isQuote(piece.front());
    // Comparing with open keeps a piece that is one lone quote from counting it as both opening
    // and closing, which would make the length below wrap around.
    const size_t close = piece.size() > open && isQuote(piece.back());
    out += piece.substr(0, open);
    out += Cut(piece.substr(open, piece.size() - open - close), kValueLimit);
    out += piece.substr(piece.size() - close);
    if (end < text.size()) out += text[end];
    start = end + 1;
  }
  return out;
}

}  // namespace

// Builds "file: path: reason", for example "a.json: waves[2].speed: is missing". The path is left
// out when empty, as it is for a fault in the root value.
void ContentErrors::Add(std::string file, std::string path, std::string reason) {
  std::string m = Cut(file, kFileLimit);
  // A path is keys and indexes; a key can be any text, so each is cut on its own.
  if (!path.empty()) m += ": " + CutPieces(path, [](char c) { return c == '.'; });
  // Values are quoted words of the reason; one with spaces in it is held by the reason's limit.
  m += ": " + Cut(CutPieces(reason, [](char c) { return c == ' '; }), kReasonLimit);
  _messages.push_back(std::move(m));
}

void ContentErrors::LogAll() const {
  // The message is passed as an argument, not as the format, so braces in authored text are
  // printed as they stand.
  for (const auto& m : _messages) Log::Error("{}", m);
}

void ContentErrors::Append(const ContentErrors& other) {
  _messages.insert(_messages.end(), other._messages.begin(), other._messages.end());
}

// Keeps pointers to the JSON, the error list and the reference list, so all three must outlive
// this object. A value that is not an object is reported here once, and the later field calls then
// return quietly.
Fields::Fields(const nlohmann::json& in, std::string file, std::string path, ContentErrors& errors,
               std::vector<PendingRef>* refs)
    : _in(&in), _file(std::move(file)), _path(std::move(path)), _errors(&errors), _refs(refs) {
  if (!in.is_object()) Fault(_path, "expected an object");
}

Fields::Fields(nlohmann::json& out) : _out(&out) {}

std::string Fields::Join(std::string_view name) const {
  return _path.empty() ? std::string(name) : _path + "." + std::string(name);
}

bool Fields::Finish(std::initializer_list<std::string_view> ignoredKeys) {
  if (!_in || !_in->is_object()) return _errors->Empty();
  for (auto it = _in->begin(); it != _in->end(); ++it) {
    const std::string& key = it.key();
    if (!key.empty() && key[0] == '$') continue;  // "$comment" and the like are notes for authors
    bool known = std::find(_known.begin(), _known.end(), key) != _known.end() ||
                 std::find(ignoredKeys.begin(), ignoredKeys.end(), key) != ignoredKeys.end();
    if (!known) Fault(Join(key), "unknown field");
  }
  // The list is shared with nested records and whatever was read before, so false can stem from a
  // fault outside this object.
  return _errors->Empty();
}

void Fields::CheckNumber(const std::string& path, double v, const FieldRule& rule) {
  // The comparisons are negated so that NaN counts as too low instead of slipping through. With
  // Above(0, 1000), 0 is refused and 1000 accepted; with Between(0, 50), both ends are accepted.
  bool low = rule.aboveMin ? !(v > rule.min) : !(v >= rule.min);
  if (!low && v <= rule.max) return;
  if (rule.aboveMin)
    Fault(path, fmt::format("must be more than {:g} and at most {:g}, not {:g}", rule.min, rule.max, v));
  else
    Fault(path, fmt::format("must be from {:g} to {:g}, not {:g}", rule.min, rule.max, v));
}

void Fields::Read(const nlohmann::json& j, const std::string& path, bool& v) {
  if (!j.is_boolean()) return Fault(path, "expected true or false");
  v = j.get<bool>();
}

void Fields::Read(const nlohmann::json& j, const std::string& path, int& v) {
  if (j.is_number_integer()) {
    auto i = j.get<long long>();
    if (i < INT32_MIN || i > INT32_MAX) return Fault(path, "number is out of range");
    v = static_cast<int>(i);
    return;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // A float with no fraction is accepted, so 3.0 reads as 3 while 3.5 is refused.
    if (d != std::trunc(d)) return Fault(path, "expected a whole number");
    if (!(d >= INT32_MIN && d <= INT32_MAX)) return Fault(path, "number is out of range");  // 1e30 too
    v = static_cast<int>(d);
    return;
  }
  Fault(path, "expected a whole number");
}

namespace {
// A JSON number that a float holds: 1e39 would become infinity.
bool FloatNumber(const nlohmann::json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // Checked as a double before the cast, and on failure `out` keeps its old value.
  if (!(std::abs(d) <= std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}
}  // namespace

void Fields::Read(const nlohmann::json& j, const std::string& path, float& v) {
  if (!j.is_number()) return Fault(path, "expected a number");
  if (!FloatNumber(j, v)) return Fault(path, "number is out of range");
}

void Fields::Read(const nlohmann::json& j, const std::string& path, std::string& v) {
  if (!j.is_string()) return Fault(path, "expected a string");
  v = j.get<std::string>();
}

namespace {
// Can fail after filling part of `out`, so callers read into a local array and assign their field
// on success.
bool Numbers(const nlohmann::json& j, size_t n, float* out) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!FloatNumber(j[i], out[i])) return false;
  }
  return true;
}
}  // namespace

void Fields::Read(const nlohmann::json& j, const std::string& path, Vec2& v) {
  float f[2];
  if (!Numbers(j, 2, f)) return Fault(path, "expected [x, y]");
  v = {f[0], f[1]};
}

void Fields::Read(const nlohmann::json& j, const std::string& path, Vec3& v) {
  float f[3];
  if (!Numbers(j, 3, f)) return Fault(path, "expected [x, y, z]");
  v = {f[0], f[1], f[2]};
}

void Fields::Read(const nlohmann::json& j, const std::string& path, Vec4& v) {
  float f[4];
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r, g, b, a = 255;
    // The empty branches are deliberate: the condition itself fills the channels. The size test is
    // needed because sscanf ignores trailing text and would match the first six digits of a longer
    // string. "#ff8800" gives 1, 136/255 (about 0.533), 0, and alpha 1 from the initial 255.
    if (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) {
    } else if (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4) {
    } else {
      return Fault(path, "expected a colour such as \"#ff8800\"");
    }
    v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (Numbers(j, 3, f)) {
    v = {f[0], f[1], f[2], 1.0f};
    return;
  }
  if (!Numbers(j, 4, f)) return Fault(path, "expected [r, g, b], [r, g, b, a] or \"#rrggbb\"");
  v = {f[0], f[1], f[2], f[3]};
}

void Fields::Read(const nlohmann::json& j, const std::string& path, Quat& v) {
  float f[3];
  // The call operator later checks the rule against the three authored degrees in the JSON,
  // because the quaternion no longer holds them. It relies on a fault here for anything but three
  // numbers.
  if (!Numbers(j, 3, f)) return Fault(path, "expected Euler angles [x, y, z] in degrees");
  v = math::Euler(f[0], f[1], f[2]);
}

void Fields::Read(const nlohmann::json& j, const std::string& path, TemplateRef& v) {
  // Null is accepted as "no change": the name the field already holds stays.
  if (j.is_null()) return;
  if (!j.is_string()) return Fault(path, "expected a template name");
  v.name = j.get<std::string>();
}

void Fields::Read(const nlohmann::json& j, const std::string& path, LayerMask& v) {
  if (!j.is_array()) return Fault(path, "expected a list of layer names or numbers");
  // Collected apart from `v`, so the authored list replaces the default layers instead of adding
  // to them; an empty list clears the mask.
  LayerMask mask;
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& e = j[i];
    std::optional<int> layer;
    if (e.is_number_integer()) {
      int n = e.get<int>();
      if (n >= 0 && n < Layers::Count) layer = n;
    } else if (e.is_string()) {
      layer = Layers::FromName(e.get<std::string>());
    }
    if (!layer) {
      // Goes on after a bad entry so that each one is reported with its index; the good entries
      // still reach the mask.
      Fault(Index(path, i), fmt::format("'{}' is not a layer name or a number from 0 to 31", e.dump()));
      continue;
    }
    mask.bits |= Layers::Mask(*layer);
  }
  v = mask;
}

void Fields::Write(nlohmann::json& j, const LayerMask& v) {
  // Starts from an explicit array so that an empty mask is dumped as [] and not null.
  j = nlohmann::json::array();
  for (int layer = 0; layer < Layers::Count; ++layer)
    if (v.Contains(layer)) j.push_back(layer);
}

void Fields::Write(nlohmann::json& j, const Quat& v) {
  // The angles are worked out from the rotation, so they can differ from the authored ones while
  // describing the same orientation.
  Vec3 e = math::EulerAngles(v);
  j = {e.x, e.y, e.z};
}

}  // namespace shardshot
