#pragma once
// A reference to a scene object, transform or component that knows when its target is gone.
// Game code keeps Refs across frames; a Ref to a destroyed target reads as empty.
#include <memory>
#include <stdexcept>
#include <string>

namespace shardshot {

/// Thrown when code uses a reference whose target was destroyed or never set.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  /// Binds to `target`, whose life is tracked by `life` (its object or component control block).
  Ref(T* target, std::weak_ptr<const void> life) : _ptr(target), _life(std::move(life)) {}
  template <typename U>
  Ref(const Ref<U>& other) : _ptr(other.RawUnchecked()), _life(other.Life()) {}

  /// True while the target exists.
  bool IsAlive() const { return _ptr != nullptr && !_life.expired(); }
  explicit operator bool() const { return IsAlive(); }
  /// The target, or nullptr when it is gone.
  T* Get() const { return IsAlive() ? _ptr : nullptr; }
  /// The target; throws MissingReferenceError when it is gone.
  T& operator*() const { return *Checked(); }
  T* operator->() const { return Checked(); }
  void Reset() { *this = Ref(); }

  T* RawUnchecked() const { return _ptr; }
  const std::weak_ptr<const void>& Life() const { return _life; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  T* Checked() const {
    if (!IsAlive()) throw MissingReferenceError("the referenced object has been destroyed or was never set");
    return _ptr;
  }
  T* _ptr = nullptr;
  std::weak_ptr<const void> _life;
};

}  // namespace shardshot
