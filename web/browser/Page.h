#pragma once
// The page around the game (web/index.html and PageLibrary.js): what the game tells it and
// asks of it. The page shows the state to the player and keeps it in `window.shardshot` for
// the tests that drive the page.
#include <string>

namespace shardshot::Page {

/// The run started; the progress found in the store.
void Started(int levelsDone, int money);
/// After each frame: frames so far, the active scene, whether a fight is under way.
void Frame(int frames, const std::string& scene, bool fighting);
/// The run ended with its summary line, its report (JSON text) and its exit status.
void Done(const std::string& summary, const std::string& report, int status);
/// The run could not start or go on.
void Failed(const std::string& why);
/// Copies the saves to the page's lasting storage (IndexedDB); one copy runs at a time, and a
/// request made during one starts another after it.
void SyncSaves();
/// Whether the player has touched, clicked or typed on the page (browsers allow sound only then).
bool PlayerTouched();
/// Raises a touch event of `type` on the canvas at (x, y), fractions of its width and height.
void Touch(const char* type, float x, float y);

}  // namespace shardshot::Page
