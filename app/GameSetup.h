#pragma once
// What every run of the game sets up, shared by the executable and the end-to-end tests: the
// component types and builders content may name, and the engine's modules and scenes.
namespace shardshot {

class AppDisplay;
class Engine;
class Resources;
struct AppOptions;

/// Makes every engine and game component and every builder known to content (once per process).
void RegisterGameTypes();
/// Adds the screen, physics and audio modules the options ask for, makes scenes load from the
/// content folder and loads the first scene. False when a window was needed and none opened.
bool StartGame(Engine& engine, const AppOptions& options, AppDisplay& display, Resources& resources);

}  // namespace shardshot
