#pragma once
// The guns' shop icons, drawn by the game's own renderer: each gun of data/Shoot is built from
// its template, seen from its right side with the muzzle to the right under a fixed sun and the
// default ambient light, outlined, and written as a PNG with a transparent background at the
// sprite name the shop and the HUD read.
#include <filesystem>

namespace shardshot {

class Resources;

inline constexpr int kGunIconWidth = 256;
inline constexpr int kGunIconHeight = 128;

/// Draws every gun's icon and writes it under `outDir` at the gun's sprite name. Returns 0, or 1
/// with a log line naming the gun and its file for each fault. Nothing is written unless every
/// gun drew, and each file is replaced whole, never left half written.
int WriteGunIcons(Resources& resources, const std::filesystem::path& outDir);

}  // namespace shardshot
