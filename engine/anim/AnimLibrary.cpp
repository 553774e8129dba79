/*
 * Loads clips and controller definitions on first request and keeps them in two global maps, so
 * that users of a name share one read-only object. Loading a controller pulls its clips through
 * the same clip cache.
 */
#include "engine/anim/AnimLibrary.h"

#include <map>
#include <string>

#include "engine/core/Resources.h"

namespace shardshot {

namespace {
// Keyed by content folder and name, so tests with their own folders never share entries.
std::map<std::string, std::shared_ptr<const AnimClip>> g_clips;
std::map<std::string, std::shared_ptr<const AnimControllerData>> g_controllers;

std::string Key(const Resources& r, std::string_view name) {
  return r.ContentDir().string() + "|" + std::string(name);
}
}  // namespace

std::shared_ptr<const AnimClip> AnimLibrary::Clip(std::string_view name) {
  Resources& r = Resources::Current();
  std::string key = Key(r, name);
  // Tests for the entry, not its value: a stored null means an earlier load failed and is returned
  // without reading or reporting again.
  if (auto it = g_clips.find(key); it != g_clips.end()) return it->second;
  std::string file = "anim/clips/" + std::string(name);
  ContentErrors errors;
  std::shared_ptr<AnimClip> clip;
  if (auto json = r.ReadJson(file, errors)) {
    clip = AnimClip::FromJson(*json, r.FileName(file), errors);
    if (clip) clip->SetName(std::string(name));
  }
  r.Report(errors);
  g_clips[key] = clip;
  return clip;
}

std::shared_ptr<const AnimControllerData> AnimLibrary::Controller(std::string_view name) {
  Resources& r = Resources::Current();
  std::string key = Key(r, name);
  if (auto it = g_controllers.find(key); it != g_controllers.end()) return it->second;
  std::string file = "anim/controllers/" + std::string(name);
  ContentErrors errors;
  std::shared_ptr<const AnimControllerData> data;
  if (auto json = r.ReadJson(file, errors))
    data = AnimControllerData::FromJson(*json, r.FileName(file), errors,
                                        [](const std::string& clip) { return Clip(clip); });
  r.Report(errors);
  g_controllers[key] = data;
  return data;
}

// Objects still held elsewhere live on through their shared pointers; later requests read the
// files afresh and give new objects.
void AnimLibrary::ClearCache() {
  g_clips.clear();
  g_controllers.clear();
}

}  // namespace shardshot
