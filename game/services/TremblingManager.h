#pragma once
// Camera trembles on impacts: one of three authored tremble animations on the controller of the
// player camera's parent. The camera is looked up before the first frame and again on every
// call until found, so a camera added to the scene later is picked up then. Each level scene's
// manager also applies the player's vibration switch to the phone's haptic pulses.
#include <array>
#include <string_view>

#include "engine/anim/AnimController.h"
#include "game/base/Singleton.h"

namespace shardshot {

class TremblingManager : public SingletonDestroy<TremblingManager> {
  SHARDSHOT_COMPONENT(TremblingManager)
 public:
  enum class TremblingType { Light = 0, Medium = 1, Hard = 2 };

  /// Tag of the player camera's object.
  static constexpr std::string_view PlayerCameraTag = "PlayerCamera";
  /// Trigger ids of the three trembles.
  static inline const int TremblingLightKey = AnimController::StringToHash("TremblingLight");
  static inline const int TremblingMediumKey = AnimController::StringToHash("TremblingMedium");
  static inline const int TremblingHardKey = AnimController::StringToHash("TremblingHard");

  /// Brings the phone's pulses in line with the player's vibration switch.
  void Awake() override;
  /// Looks up the camera's controller.
  void Start() override;

  /// Trembles the camera; logs an error when there is no camera controller. Throws
  /// std::out_of_range for a type that is none of the three.
  void Trembling(TremblingType tremblingType);

 private:
  void FindCamera();

  Ref<AnimController> _tremblingCamera;
};

template <>
struct EnumNames<TremblingManager::TremblingType> {
  static constexpr std::array names{"Light", "Medium", "Hard"};
};

}  // namespace shardshot
