#pragma once
// The guns' shop icons, drawn by the game's own renderer: each gun of data/Shoot is built from
// its template, seen from its right side with the muzzle to the right under a fixed sun and the
// default ambient light, outlined, and written as a PNG with a transparent background at the
// sprite name the shop and the HUD read. Beside each icon go the three layers of the gun's
// unlock picture on the win screen: a white and a black silhouette and the coloured gun.
#include <filesystem>
#include <string>

namespace shardshot {

class Resources;

inline constexpr int kGunIconWidth = 256;
inline constexpr int kGunIconHeight = 128;

/// The layers of the unlock picture, in the order the win screen stacks them.
inline constexpr const char* kGunLayers[] = {"White", "Black", "Color"};

/// Where a layer of the gun whose icon is `sprite` goes: "ui/guns/Gun1.png" with "White" is
/// "ui/guns/Gun1_White.png".
std::string GunLayerSprite(const std::string& sprite, const std::string& layer);

/// Draws every gun's icon and writes it under `outDir` at the gun's sprite name, and its three
/// layers beside it. Returns 0, or 1
/// with a log line naming the gun and its file for each fault. Nothing is written unless every
/// gun drew, and each file is replaced whole, never left half written.
int WriteGunIcons(Resources& resources, const std::filesystem::path& outDir);

}  // namespace shardshot
