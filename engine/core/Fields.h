#pragma once
// Authored fields, described once per type. A component (or any data record) lists its fields in
// `void Describe(Fields& f) { f("speed", speed); f("target", target); }` and that one list serves
// reading from JSON with validation, writing a debug dump, and resolving references.
//
// A field may carry a rule on what its value must be beyond its kind:
//   f("speed", speed, Between(0, 50));  f("scale", scale, Above(0, 1000));
//   f("clips", clips, NotEmpty());      f("sdkKey", sdkKey, NotEmpty().Required());
// Values outside the rule are refused with the file, the JSON path and the reason.
//
// Field kinds: bool, int, float, std::string, Vec2, Vec3, Color/Vec4 ([r,g,b], [r,g,b,a] or
// "#rrggbb"), Quat (Euler degrees [x,y,z]), enums with EnumNames<E> (a name or a number),
// std::vector of any kind, records with a Describe member, Ref<T> to objects, transforms and
// components (a path relative to the template root, such as "Body/Head"), and names of content
// (TemplateRef, DataRef<T>).
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace shardshot {

class SceneObject;
class Transform;
class Component;
class Fields;

/// Names of an enum's values in order; specialise for each authored enum:
///   template <> struct EnumNames<ActionState> { static constexpr std::array names{"Fight", ...}; };
template <typename E>
struct EnumNames;

/// True when `v` is one of E's named values: 0 to the number of names − 1. Values come in from
/// content by number and from casts, so code that switches or indexes on an enum checks this.
template <typename E>
  requires std::is_enum_v<E>
constexpr bool EnumInRange(long long i) {
  return i >= 0 && i < static_cast<long long>(EnumNames<E>::names.size());
}
/// The same for a value already of type E.
template <typename E>
  requires std::is_enum_v<E>
constexpr bool EnumInRange(E v) {
  return EnumInRange<E>(static_cast<long long>(static_cast<std::underlying_type_t<E>>(v)));
}

/// The faults found while reading content, each naming the file, the JSON path and the reason.
class ContentErrors {
 public:
  void Add(std::string file, std::string path, std::string reason);
  bool Empty() const { return _messages.empty(); }
  size_t Size() const { return _messages.size(); }
  const std::vector<std::string>& Messages() const { return _messages; }
  /// Writes every fault to the log as an error.
  void LogAll() const;
  void Append(const ContentErrors& other);

 private:
  std::vector<std::string> _messages;
};

/// A reference waiting for its target: resolved once the whole instance tree exists.
struct PendingRef {
  std::string path;      // relative to the instance root
  std::string jsonPath;  // where it was authored, for messages
  std::function<bool(SceneObject&)> bind;  // false when the target lacks what the field needs
  std::string wants;     // what the field needs, for messages
};

/// The name of a template in the content folder ("enemies/Blue"); loaded on first use.
struct TemplateRef {
  std::string name;
  bool Empty() const { return name.empty(); }
};

/// The name of a data record file in the content folder; T is read with its Describe.
template <typename T>
struct DataRef {
  std::string name;
  bool Empty() const { return name.empty(); }
};

/// A set of physics layers, authored as a list of layer names or numbers (["Default", "Enemy", 11]).
struct LayerMask {
  unsigned bits = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
};

/// What an authored value must be beyond its kind. The range applies to a number, to each
/// component of a vector or colour, to each Euler angle of a rotation and to each number of a
/// list; the least size to strings and lists. Made with Between, Above, NotEmpty and Required.
struct FieldRule {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool aboveMin = false;  // min itself is refused
  bool notEmpty = false;
  bool required = false;  // an absent key is a fault instead of keeping the default
  /// The same rule, and the key must be present.
  constexpr FieldRule Required() const {
    FieldRule r = *this;
    r.required = true;
    return r;
  }
  /// The same rule, and the string or list must not be empty.
  constexpr FieldRule NotEmpty() const {
    FieldRule r = *this;
    r.notEmpty = true;
    return r;
  }
};

/// Numbers from `min` to `max`, both included.
constexpr FieldRule Between(double min, double max) { return FieldRule{min, max}; }
/// Numbers more than `min` and at most `max`.
constexpr FieldRule Above(double min, double max) { return FieldRule{min, max, true}; }
/// A string or list with at least one element.
constexpr FieldRule NotEmpty() { return FieldRule{}.NotEmpty(); }
/// Any value of the field's kind, but the key must be present.
constexpr FieldRule Required() { return FieldRule{}.Required(); }

template <typename T>
concept Describable = requires(T& t, Fields& f) { t.Describe(f); };

class Fields {
 public:
  /// Reads fields from `in`. Faults go to `errors` under `file` and `path`; references go to
  /// `refs` when given (otherwise they stay unset). Unknown keys are reported by Finish().
  Fields(const nlohmann::json& in, std::string file, std::string path, ContentErrors& errors,
         std::vector<PendingRef>* refs = nullptr);
  /// Writes fields into `out` (debug dumps).
  explicit Fields(nlohmann::json& out);

  bool Reading() const { return _in != nullptr; }

  template <typename T>
  void operator()(const char* name, T& value, const FieldRule& rule = {}) {
    if (_in) {
      _known.push_back(name);
      if (!_in->is_object()) return;  // the constructor has said so
      auto it = _in->find(name);
      if (it == _in->end()) {  // absent: the default stays
        if (rule.required) Fault(Join(name), "is missing");
        return;
      }
      std::string path = Join(name);
      size_t faults = _errors->Size();
      Read(*it, path, value);
      if (_errors->Size() != faults) return;  // a value of the wrong kind is reported once
      if constexpr (std::is_same_v<T, Quat>) {
        for (size_t i = 0; i < 3; ++i) CheckNumber(Index(path, i), (*it)[i].template get<double>(), rule);  // the authored degrees
      } else {
        Check(path, value, rule);
      }
    } else {
      Write((*_out)[name], value);
    }
  }

  /// After Describe: reports keys that name no field. Returns false if any fault was found.
  bool Finish(std::initializer_list<std::string_view> ignoredKeys = {});

  const std::string& File() const { return _file; }

 private:
  std::string Join(std::string_view name) const;
  std::string Index(const std::string& path, size_t i) const { return path + "[" + std::to_string(i) + "]"; }
  void Fault(const std::string& path, std::string reason) { _errors->Add(_file, path, std::move(reason)); }

  // The rule's checks, after a value of the right kind was read.
  void CheckNumber(const std::string& path, double v, const FieldRule& rule);
  template <typename T>
  void Check(const std::string& path, const T& v, const FieldRule& rule) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
      CheckNumber(path, v, rule);
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
      for (int i = 0; i < T::length(); ++i) CheckNumber(Index(path, i), v[i], rule);
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (rule.notEmpty && v.empty()) Fault(path, "is empty");
    } else if constexpr (requires { v.size(); v[0]; }) {  // lists: the size, then each element
      if (rule.notEmpty && v.empty()) Fault(path, "is empty");
      FieldRule each = rule;
      each.notEmpty = false;
      for (size_t i = 0; i < v.size(); ++i) Check(Index(path, i), v[i], each);
    }
  }

  void Read(const nlohmann::json& j, const std::string& path, bool& v);
  void Read(const nlohmann::json& j, const std::string& path, int& v);
  void Read(const nlohmann::json& j, const std::string& path, float& v);
  void Read(const nlohmann::json& j, const std::string& path, std::string& v);
  void Read(const nlohmann::json& j, const std::string& path, Vec2& v);
  void Read(const nlohmann::json& j, const std::string& path, Vec3& v);
  void Read(const nlohmann::json& j, const std::string& path, Vec4& v);
  void Read(const nlohmann::json& j, const std::string& path, Quat& v);
  void Read(const nlohmann::json& j, const std::string& path, TemplateRef& v);
  void Read(const nlohmann::json& j, const std::string& path, LayerMask& v);
  template <typename T>
  void Read(const nlohmann::json& j, const std::string& path, DataRef<T>& v) {
    Read(j, path, v.name);
  }
  template <typename E>
    requires std::is_enum_v<E>
  void Read(const nlohmann::json& j, const std::string& path, E& v) {
    const auto& names = EnumNames<E>::names;
    if (j.is_number_integer()) {
      const long long i = j.get<long long>();
      if (!EnumInRange<E>(i)) return Fault(path, "enum value " + std::to_string(i) + " is out of range");
      v = static_cast<E>(i);
      return;
    }
    if (j.is_string()) {
      const std::string name = j.get<std::string>();
      for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) {
          v = static_cast<E>(i);
          return;
        }
      return Fault(path, "'" + name + "' is not one of " + EnumList(names));
    }
    Fault(path, "expected a name or a number");
  }
  template <typename T>
  void Read(const nlohmann::json& j, const std::string& path, std::vector<T>& v) {
    if (!j.is_array()) return Fault(path, "expected a list");
    v.clear();
    v.resize(j.size());  // sized once: pending references point into it
    for (size_t i = 0; i < j.size(); ++i) Read(j[i], Index(path, i), v[i]);
  }
  template <typename T>
    requires Describable<T>
  void Read(const nlohmann::json& j, const std::string& path, T& v) {
    if (!j.is_object()) return Fault(path, "expected an object");
    Fields nested(j, _file, path, *_errors, _refs);
    v.Describe(nested);
    nested.Finish();
  }
  template <typename T>
  void Read(const nlohmann::json& j, const std::string& path, Ref<T>& v) {
    if (j.is_null()) return;
    if (!j.is_string()) return Fault(path, "expected a path such as \"Body/Head\"");
    if (!_refs) return;
    _refs->push_back({j.get<std::string>(), path, MakeBinder(v), WantName<T>()});
  }

  template <typename T>
  static std::function<bool(SceneObject&)> MakeBinder(Ref<T>& v);
  template <typename T>
  static std::string WantName();

  template <size_t N>
  static std::string EnumList(const std::array<const char*, N>& names) {
    std::string s;
    for (size_t i = 0; i < N; ++i) s += (i ? ", " : "") + std::string(names[i]);
    return s;
  }

  static void Write(nlohmann::json& j, const bool& v) { j = v; }
  static void Write(nlohmann::json& j, const int& v) { j = v; }
  static void Write(nlohmann::json& j, const float& v) { j = v; }
  static void Write(nlohmann::json& j, const std::string& v) { j = v; }
  static void Write(nlohmann::json& j, const Vec2& v) { j = {v.x, v.y}; }
  static void Write(nlohmann::json& j, const Vec3& v) { j = {v.x, v.y, v.z}; }
  static void Write(nlohmann::json& j, const Vec4& v) { j = {v.x, v.y, v.z, v.w}; }
  static void Write(nlohmann::json& j, const Quat& v);
  static void Write(nlohmann::json& j, const TemplateRef& v) { j = v.name; }
  static void Write(nlohmann::json& j, const LayerMask& v);
  template <typename T>
  static void Write(nlohmann::json& j, const DataRef<T>& v) { j = v.name; }
  template <typename E>
    requires std::is_enum_v<E>
  static void Write(nlohmann::json& j, const E& v) {
    j = EnumNames<E>::names.at(static_cast<size_t>(v));
  }
  template <typename T>
  static void Write(nlohmann::json& j, const std::vector<T>& v) {
    j = nlohmann::json::array();
    for (const auto& e : v) Write(j.emplace_back(), e);
  }
  template <typename T>
    requires Describable<T>
  static void Write(nlohmann::json& j, const T& v) {
    j = nlohmann::json::object();
    Fields out(j);
    const_cast<T&>(v).Describe(out);
  }
  template <typename T>
  static void Write(nlohmann::json& j, const Ref<T>& v);

  const nlohmann::json* _in = nullptr;
  nlohmann::json* _out = nullptr;
  std::string _file;
  std::string _path;
  ContentErrors* _errors = nullptr;
  std::vector<PendingRef>* _refs = nullptr;
  std::vector<std::string_view> _known;
};

}  // namespace shardshot

#include "engine/core/SceneObject.h"

namespace shardshot {

template <typename T>
std::function<bool(SceneObject&)> Fields::MakeBinder(Ref<T>& v) {
  return [&v](SceneObject& target) -> bool {
    if constexpr (std::is_same_v<T, SceneObject>) {
      v = target.GetRef();
    } else if constexpr (std::is_same_v<T, Transform>) {
      v = target.GetTransformRef();
    } else {
      T* c = target.GetComponent<T>();
      if (!c) return false;
      v = MakeRef(c);
    }
    return true;
  };
}

template <typename T>
std::string Fields::WantName() {
  if constexpr (std::is_same_v<T, SceneObject>) {
    return "an object";
  } else if constexpr (std::is_same_v<T, Transform>) {
    return "a transform";
  } else {
    return std::string("a ") + T::kTypeName;
  }
}

template <typename T>
void Fields::Write(nlohmann::json& j, const Ref<T>& v) {
  if constexpr (std::is_same_v<T, SceneObject>) {
    j = v ? nlohmann::json(v->GetTransform().PathFromRoot()) : nlohmann::json();
  } else if constexpr (std::is_same_v<T, Transform>) {
    j = v ? nlohmann::json(v->PathFromRoot()) : nlohmann::json();
  } else {
    j = v ? nlohmann::json(v->GetTransform().PathFromRoot()) : nlohmann::json();
  }
}

}  // namespace shardshot
