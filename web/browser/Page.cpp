/*
 * Forwards each call to a C function implemented in the page's script, handing strings over as
 * null-terminated pointers and flags as 0 or 1.
 */
#include "web/browser/Page.h"

// Defined in PageLibrary.js, linked into the page's script.
extern "C" {
// C linkage keeps these names unmangled, so they match the script's functions at link time.
void shardshot_page_started(int levelsDone, int money);
void shardshot_page_frame(int frames, const char* scene, int fighting);
void shardshot_page_done(const char* summary, const char* report, int status);
void shardshot_page_failed(const char* why);
void shardshot_page_sync_saves();
int shardshot_page_player_touched();
void shardshot_page_touch(const char* type, float x, float y);
}

namespace shardshot::Page {

void Started(int levelsDone, int money) { shardshot_page_started(levelsDone, money); }
void Frame(int frames, const std::string& scene, bool fighting) {
  shardshot_page_frame(frames, scene.c_str(), fighting ? 1 : 0);
}
void Done(const std::string& summary, const std::string& report, int status) {
  // PlayFrame passes the report as a temporary, so its text must be read before this call returns.
  shardshot_page_done(summary.c_str(), report.c_str(), status);
}
void Failed(const std::string& why) { shardshot_page_failed(why.c_str()); }
void SyncSaves() { shardshot_page_sync_saves(); }
bool PlayerTouched() { return shardshot_page_player_touched() != 0; }
void Touch(const char* type, float x, float y) { shardshot_page_touch(type, x, y); }

}  // namespace shardshot::Page
