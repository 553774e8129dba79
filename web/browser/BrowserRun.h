#pragma once
// The game in a browser page. A page must hand control back to the browser between frames, so
// the browser calls one frame per animation frame instead of the desktop's loop. After every
// frame that changed the saved progress on disk the saves are copied to the page's lasting
// storage; the sound device opens once the player has touched the page; and the page hears how
// the run goes (Page.h).
#include <filesystem>
#include <string>

namespace shardshot {

struct AppOptions;

/// Starts the run the options describe and hands its frames to the browser; returns at once,
/// the run going on in the page. False (the page told why) when it cannot start.
bool PlayInBrowser(const AppOptions& options, const std::filesystem::path& contentDir, const std::string& prefsPath);

}  // namespace shardshot
