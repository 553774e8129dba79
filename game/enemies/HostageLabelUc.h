#pragma once
// Keeps a hostage's "HELP!" label readable from wherever the player sees it: the label grows
// with its distance from the main camera so that it never takes less than a set share of the
// screen's height, and it rises with its size so that it always floats clear of the head.
// Close up it keeps its authored size.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class TextLabel3D;

class HostageLabelUc : public Component {
  SHARDSHOT_COMPONENT(HostageLabelUc)
 public:
  Ref<TextLabel3D> label;     // empty: the label on this object
  float screenShare = 0.03f;  // least height of one line, as a share of the screen's height
  float bottomHeight = 1.9f;  // local height of the label's lower edge above the hostage's feet

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Start() override;
  void Update() override;

 private:
  float _authoredSize = 0;  // the label's own line height, the least it shows
};

}  // namespace shardshot
