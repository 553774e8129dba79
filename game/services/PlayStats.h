#pragma once
// What happened in this run, counted where it happens: shots, hits, the banners, the screens that
// end a level and the advertisements. Nothing in the game reads these; the run report does.
#include <string>
#include <vector>

namespace shardshot {

struct PlayStats {
  int shots = 0;             // shots fired in play (the starting shot is not one)
  int hits = 0;              // shots that reached an enemy's body part
  int queueHits = 0;         // of those, shots of a queue gun (they break single pieces)
  int piecesReleased = 0;    // pieces broken off queue-fire parts, by shots, blasts and deaths
  int headshots = 0;         // "HEADSHOT!" banners
  int perfectShots = 0;      // "PERFECT SHOT!" banners
  int levelsWon = 0;         // win screens opened
  int levelsLost = 0;        // lose screens opened (a continue may follow)
  int hostageScreens = 0;    // hostage screens opened
  int interstitialsShown = 0;
  int rewardedShown = 0;
  int rewardsEarned = 0;     // rewarded advertisements watched to the end
  std::vector<std::string> levelGuns;  // the gun in hand at each win screen, in order

  /// The counters of this process.
  static PlayStats& Current();
};

}  // namespace shardshot
