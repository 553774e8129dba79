#pragma once
// A picture of a drawn frame: RGBA8 pixels, rows from the top of the screen down.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shardshot {

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4

  /// The RGBA bytes of pixel (x, y), (0, 0) being the top left.
  const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  /// Writes a PNG; false (with a log line naming the file) on failure.
  bool SavePng(const std::string& path) const;
  /// Reads a PNG (any format, converted to RGBA8); nullopt with a log line on failure.
  static std::optional<Screenshot> LoadPng(const std::string& path);
};

}  // namespace shardshot
