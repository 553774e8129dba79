#pragma once
// The finale's templates and offsets. The finish marker is always placed; the rest only when
// the finale is switched on.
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
  }
};

}  // namespace shardshot
