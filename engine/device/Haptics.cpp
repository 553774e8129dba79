#include "engine/device/Haptics.h"

#include "engine/core/Engine.h"
#include "engine/device/DeviceModule.h"

#include <SDL.h>

#include <vector>

#include "engine/core/Log.h"

namespace shardshot {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC;

// How each strength feels: controller motor speeds (low, high frequency), the haptic device's
// strength, and the length. Rumble motors need a few tens of milliseconds to be felt at all.
struct Feel {
  Uint16 lowMotor;
  Uint16 highMotor;
  float strength;
  Uint32 milliseconds;
};

constexpr Feel kFeel[] = {
    {0x4000, 0x6000, 0.3f, 40},  // Light
    {0x8000, 0x9800, 0.6f, 60},  // Medium
    {0xE800, 0xFFFF, 1.0f, 90},  // Heavy
};

// A haptic device that can play simple rumbles, or null (closing the one that cannot).
SDL_Haptic* ReadyForRumble(SDL_Haptic* haptic) {
  if (!haptic) return nullptr;
  if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) return haptic;
  SDL_HapticClose(haptic);
  return nullptr;
}

}  // namespace

struct Haptics::Devices {
  std::vector<SDL_GameController*> rumblers;  // controllers with rumble motors
  std::vector<SDL_Haptic*> haptics;           // other haptic devices
  // Joysticks and controllers kept open because a haptic device was opened from them.
  std::vector<SDL_GameController*> heldControllers;
  std::vector<SDL_Joystick*> heldJoysticks;
  int joysticksSeen = -1;

  void Close() {
    for (SDL_Haptic* h : haptics) SDL_HapticClose(h);
    for (SDL_GameController* c : rumblers) SDL_GameControllerClose(c);
    for (SDL_GameController* c : heldControllers) SDL_GameControllerClose(c);
    for (SDL_Joystick* j : heldJoysticks) SDL_JoystickClose(j);
    haptics.clear(), rumblers.clear(), heldControllers.clear(), heldJoysticks.clear();
  }
};

const char* HapticStrengthName(HapticStrength strength) {
  switch (strength) {
    case HapticStrength::Light: return "Light";
    case HapticStrength::Medium: return "Medium";
    case HapticStrength::Heavy: return "Heavy";
  }
  return "?";
}

Haptics::Haptics(bool useDevices) {
  if (!useDevices) return;
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    Log::Warning("Haptics: SDL controllers and haptic devices did not start ({}); pulses are only logged",
                 SDL_GetError());
    return;
  }
  _devices = std::make_unique<Devices>();
  RefreshDevices();
}

Haptics::~Haptics() {
  if (!_devices) return;
  _devices->Close();
  SDL_QuitSubSystem(kSubsystems);
}

int Haptics::DeviceCount() const {
  return _devices ? static_cast<int>(_devices->rumblers.size() + _devices->haptics.size()) : 0;
}

void Haptics::RefreshDevices() {
  Devices& d = *_devices;
  d.Close();
  d.joysticksSeen = SDL_NumJoysticks();
  for (int i = 0; i < d.joysticksSeen; ++i) {
    if (SDL_IsGameController(i)) {
      SDL_GameController* controller = SDL_GameControllerOpen(i);
      if (!controller) continue;
      if (SDL_GameControllerHasRumble(controller)) {
        d.rumblers.push_back(controller);
      } else if (SDL_Haptic* h =
                     ReadyForRumble(SDL_HapticOpenFromJoystick(SDL_GameControllerGetJoystick(controller)))) {
        d.haptics.push_back(h);
        d.heldControllers.push_back(controller);
      } else {
        SDL_GameControllerClose(controller);
      }
    } else if (SDL_Joystick* joystick = SDL_JoystickOpen(i)) {
      if (SDL_Haptic* h = ReadyForRumble(SDL_HapticOpenFromJoystick(joystick))) {
        d.haptics.push_back(h);
        d.heldJoysticks.push_back(joystick);
      } else {
        SDL_JoystickClose(joystick);
      }
    }
  }
  if (SDL_MouseIsHaptic() == SDL_TRUE)
    if (SDL_Haptic* h = ReadyForRumble(SDL_HapticOpenFromMouse())) d.haptics.push_back(h);
  Log::Info("Haptics: {} rumbling controllers, {} other haptic devices", d.rumblers.size(), d.haptics.size());
}

void Haptics::Pulse(HapticStrength strength) {
  if (!_enabled) return;  // the player turned vibration off: nothing rumbles, nothing is felt
  ++_counts[static_cast<size_t>(strength)];
  Log::Debug("Haptic pulse: {}", HapticStrengthName(strength));
  if (!_devices) return;
  // The window's event loop notices controllers coming and going; pick the change up here.
  if (SDL_NumJoysticks() != _devices->joysticksSeen) RefreshDevices();
  const Feel& feel = kFeel[static_cast<size_t>(strength)];
  for (SDL_GameController* c : _devices->rumblers)
    SDL_GameControllerRumble(c, feel.lowMotor, feel.highMotor, feel.milliseconds);
  for (SDL_Haptic* h : _devices->haptics) SDL_HapticRumblePlay(h, feel.strength, feel.milliseconds);
}

Haptics& Haptics::Of(Engine& engine) {
  if (auto* device = engine.GetModule<DeviceModule>()) return device->GetHaptics();
  static Haptics unattached(false);
  return unattached;
}

}  // namespace shardshot
