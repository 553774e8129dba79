#pragma once
// The life of an owner (a component, a scene object, a system, a service) as something others
// can watch: event listeners, delayed calls and Refs hold a watcher and stop, skip or read as
// empty once the owner is gone. The owner keeps a LifeToken member; the token dies with it, or
// earlier when the owner calls Expire() (the engine does when destruction takes effect while the
// memory lives on to the end of the frame).
//
// A watcher follows one owner at one address, so a copied or moved-to owner gets a token of its
// own, and assigning an owner keeps the token it had: no watcher ever follows a value to where
// it was copied, nor sees its owner alive because a copy still is.
#include <memory>

namespace shardshot {

class LifeToken {
 public:
  LifeToken() = default;
  LifeToken(const LifeToken&) {}
  LifeToken& operator=(const LifeToken&) { return *this; }

  /// A watcher that expires when this token does.
  std::weak_ptr<const void> Watch() const { return _token; }
  /// True until Expire() or the owner's destruction.
  bool Alive() const { return _token != nullptr; }
  /// Ends the owner's life now: every watcher expires. Later calls do nothing.
  void Expire() { _token.reset(); }

 private:
  std::shared_ptr<const char> _token = std::make_shared<const char>(0);
};

}  // namespace shardshot
