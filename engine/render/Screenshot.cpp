/*
 * Writes and reads frame pictures as PNG through the stb libraries, whose code is compiled into
 * this file with static linkage.
 */
#include "engine/render/Screenshot.h"

#include "engine/core/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace shardshot {

bool Screenshot::SavePng(const std::string& path) const {
  // The buffer must match the size exactly, because stb reads width * height * 4 bytes from a bare
  // pointer: 3,686,400 for 720 x 1280.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 4) {
    Log::Error("{}: no picture to write", path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4)) {
    Log::Error("{}: cannot write the PNG", path);
    return false;
  }
  return true;
}

std::optional<Screenshot> Screenshot::LoadPng(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA output whatever the file holds; `channels` receives the file's own
  // count.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    Log::Error("{}: cannot read the PNG: {}", path, stbi_failure_reason());
    return std::nullopt;
  }
  Screenshot shot;
  shot.width = w;
  shot.height = h;
  // The pixels are copied because stb's buffer has to be released with its own call.
  shot.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return shot;
}

}  // namespace shardshot
