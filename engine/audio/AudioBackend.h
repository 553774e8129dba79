#pragma once
// Where the mixer's output goes: the sound device, or nowhere (headless runs and tests).
namespace shardshot {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// A short name for log lines ("sdl", "null").
  virtual const char* Name() const = 0;
  /// Called once a frame with the frame's real time; a device that pulls sound on its own
  /// thread ignores it.
  virtual void Advance(double realSeconds) {}
};

}  // namespace shardshot
