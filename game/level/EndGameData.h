#pragma once
// The finales' templates and offsets. The finish marker is always placed; the kick's platforms,
// giant and leg, or the sword's stage, only when that finale is switched on.
#include "engine/core/Fields.h"

namespace shardshot {

struct EndGameData {
  TemplateRef legTemplate;
  Vec3 legShiftPosition{0};
  TemplateRef blueGolem;     // level indices 0-9
  TemplateRef purpleGolem;   // 10-24
  TemplateRef desertGolem;   // 25-39
  TemplateRef samuraiGolem;  // 40 and above
  Vec3 golemShiftPosition{0};
  TemplateRef finishTemplate;
  float barTime = 0;
  TemplateRef endGamePlatforms;
  TemplateRef swordFinaleTemplate;  // the sword's stage: launcher, sword and corridor of targets
  Vec3 swordFinaleShiftPosition{0};  // where the stage stands from the path's end

  void Describe(Fields& f) {
    f("legTemplate", legTemplate);
    f("legShiftPosition", legShiftPosition, Between(-10000, 10000));
    f("blueGolem", blueGolem);
    f("purpleGolem", purpleGolem);
    f("desertGolem", desertGolem);
    f("samuraiGolem", samuraiGolem);
    f("golemShiftPosition", golemShiftPosition, Between(-10000, 10000));
    f("finishTemplate", finishTemplate);
    f("barTime", barTime, Between(0, 600));
    f("endGamePlatforms", endGamePlatforms);
    f("swordFinaleTemplate", swordFinaleTemplate);
    f("swordFinaleShiftPosition", swordFinaleShiftPosition, Between(-10000, 10000));
  }
};

}  // namespace shardshot
