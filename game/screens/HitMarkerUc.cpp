#include "game/screens/HitMarkerUc.h"

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void HitMarkerUc::Describe(Fields& f) {
  f("image", image);
  f("color", color);
  f("strongColor", strongColor);
  f("showTime", showTime, Above(0, 10));
  f("strongShowTime", strongShowTime, Above(0, 10));
  f("strongScale", strongScale, Above(0, 10));
}

void HitMarkerUc::Start() {
  Instance();
  Apply();
}

void HitMarkerUc::Update() {
  if (_left <= 0) return;
  _left -= Time::Get().unscaledDeltaTime;
  Apply();
}

void HitMarkerUc::Flash(bool strong) {
  PlayStats& stats = PlayStats::Current();
  ++stats.hitMarkers;
  if (strong) ++stats.strongHitMarkers;
  // The body part's hit and its perfect shot come one after the other: the strong look wins.
  if (!strong && Strong()) return;
  _strong = strong;
  _time = _left = strong ? strongShowTime : showTime;
  Apply();
}

void HitMarkerUc::Apply() {
  Image* cross = image.Get();
  if (!cross) return;
  Color c = _strong ? strongColor : color;
  // Eased out: bright at once, gone smoothly.
  const float shown = Shown();
  c.w *= shown * (2 - shown);
  cross->SetColor(c);
  const float scale = _strong ? strongScale : 1.0f;
  cross->GetTransform().SetLocalScale(Vec3(scale, scale, 1));
}

}  // namespace shardshot
