#pragma once
// Something an element draws: a colour, an optional tint laid over it (a button's pressed and
// disabled looks), and whether it catches presses (a modal backdrop does, so nothing under it is
// touched). Image and Text derive from it.
#include "engine/core/Component.h"
#include "engine/ui/Rect2D.h"

namespace shardshot {

class OverlayBuilder;

class Graphic : public Component {
 public:
  static constexpr const char* kTypeName = "Graphic";
  void Describe(Fields& f) override;

  /// The authored colour (straight alpha).
  const Color& GetColor() const { return _color; }
  void SetColor(const Color& color) { _color = color; }
  /// Whether a press on this graphic stops here (by default graphics let presses through).
  bool BlocksPointer() const { return _blocksPointer; }
  void SetBlocksPointer(bool blocks) { _blocksPointer = blocks; }
  /// A multiplier over the colour, set by a button for its looks.
  const Color& Tint() const { return _tint; }
  void SetTint(const Color& tint) { _tint = tint; }
  /// The colour geometry is drawn with: colour times tint.
  Color DrawColor() const { return _color * _tint; }

  /// Appends this graphic's triangles for its element, whose rectangle (own space) is `rect`.
  virtual void Build(OverlayBuilder& out, const Rect2D& rect) = 0;

 private:
  Color _color{1};
  Color _tint{1};
  bool _blocksPointer = false;
};

}  // namespace shardshot
