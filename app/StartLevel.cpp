/*
 * Prepares a run that begins at a chosen level by writing the saved level counters. StartAtLevel
 * takes the level count from the scene's template, checks the range, then refuses a store that
 * holds progress. The writes come last, so a refused request leaves the store unchanged.
 */
#include "app/StartLevel.h"

#include <fmt/format.h>

#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/level/LevelManager.h"

namespace shardshot {

namespace {
constexpr std::string_view kLevelSceneFile = "scenes/Level";

// The path of the first node below `node` holding a component of `type`.
bool FindComponentNode(const TemplateNode& node, std::string_view type, const std::string& path, std::string& found) {
  // The node itself is tested before its children, depth first. A match at the root leaves `found`
  // empty, so success is told by the return value, not by the path.
  for (const ComponentSpec& c : node.components)
    if (c.type == type) {
      found = path;
      return true;
    }
  for (const TemplateNode& child : node.children)
    if (FindComponentNode(child, type, path.empty() ? child.name : path + "/" + child.name, found)) return true;
  return false;
}
}  // namespace

std::optional<int> OrdinaryLevelCount(Resources& resources, std::string& error) {
  const std::string file = resources.FileName(kLevelSceneFile);
  auto scene = resources.LoadTemplate(kLevelSceneFile);
  if (!scene) {
    error = "the level scene " + file + " did not load";
    return std::nullopt;
  }
  std::string at;
  if (!FindComponentNode(scene->Root(), LevelManager::kTypeName, "", at)) {
    error = "the level scene " + file + " has no LevelManager";
    return std::nullopt;
  }
  return static_cast<int>(scene->ReadComponent<LevelManager>(at)->levelSettings.size());
}

std::optional<std::string> StartAtLevel(int level, Resources& resources, PrefsStore& prefs) {
  std::string error;
  const std::optional<int> count = OrdinaryLevelCount(resources, error);
  if (!count) return fmt::format("--level {}: {}", level, error);
  if (level < 1 || level > *count)
    return fmt::format("--level {}: {} lists {} ordinary levels (1 to {})", level, resources.FileName(kLevelSceneFile),
                       *count, *count);
  const int stored = prefs.GetInt(LevelManager::LevelKey);
  const int fake = prefs.GetInt(LevelManager::FakeLevelKey);
  // A stored 0 counts as no progress. Level 3 writes 2, so a second --level on that store is
  // refused; level 1 writes 0 and can be asked for again.
  if (stored > 0 || fake > 0)
    return fmt::format(
        "--level {}: the store already holds progress (\"{}\" {}, \"{}\" {}) and is not overwritten; "
        "give a fresh store with --prefs",
        level, LevelManager::LevelKey, stored, LevelManager::FakeLevelKey, fake);
  prefs.SetInt(LevelManager::LevelKey, level - 1);
  prefs.SetInt(LevelManager::FakeLevelKey, level - 1);
  prefs.SetInt(LevelManager::RewardedLevelKey, 0);
  Log::Info("--level {}: playing from level index {}", level, level - 1);
  return std::nullopt;
}

}  // namespace shardshot
