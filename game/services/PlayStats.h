#pragma once
// What happened in this run, counted where it happens: shots, hits, the banners, the screens that
// end a level, the advertisements, and the daemons', shields' and hostages' doings. Nothing in
// the game reads these; the run report does.
#include <map>
#include <string>
#include <vector>

namespace shardshot {

struct PlayStats {
  int shots = 0;             // shots fired in play (the starting shot is not one)
  int hits = 0;              // shots that reached an enemy's body part
  int queueHits = 0;         // of those, shots of a queue gun (they break single pieces)
  int piecesReleased = 0;    // pieces broken off queue-fire parts, by shots, blasts and deaths
  int propHits = 0;          // shots that reached a barrel, box, chain, stone pile or key
  int headshots = 0;         // "HEADSHOT!" banners
  int perfectShots = 0;      // "PERFECT SHOT!" banners
  int levelsWon = 0;         // win screens opened
  int levelsLost = 0;        // lose screens opened (a continue may follow)
  int hostageScreens = 0;    // hostage screens opened
  int interstitialsShown = 0;
  int rewardedShown = 0;
  int rewardsEarned = 0;     // rewarded advertisements watched to the end
  int adFrames = 0;          // frames an advertisement covered the screen (its countdown ran)
  int fireBallsThrown = 0;   // balls a daemon threw
  int fireBallsShot = 0;     // of those, burst (by a shot or a blast) before they reached the player
  int shieldTilesReleased = 0;  // shield tiles knocked loose
  int shieldsFallen = 0;     // shields that fell away from their enemy
  int hostageCheers = 0;     // hostages that cheered their rescue
  // The kegs, spectres and flyers.
  int kegBlasts = 0;         // powder kegs that went off at their death
  int ghostFades = 0;        // times a spectre turned faint (shots passing through)
  int reviewPrompts = 0;     // review dialogues shown
  int reviewsSubmitted = 0;  // of those, answered with a rating and "Submit"
  int settingsOpened = 0;    // settings panels opened, from the gear or the pause button
  int gunsUnlocked = 0;      // win screens that announced a new weapon
  int gunsSelected = 0;      // owned guns picked in the pre-game carousel
  int gunsTried = 0;         // guns borrowed there for a watched advertisement
  int keysCollected = 0;     // keys shot in levels
  int keysSpent = 0;         // keys a chest took (a chest of an advertisement series may be free)
  int chestsScreens = 0;     // chests screens that offered chests (3 keys or more held)
  int chestsOpened = 0;      // chests opened on them
  int chestSeries = 0;       // further series of three chests bought with an advertisement
  int gunOffersTaken = 0;    // guns lent by the win screen's gun offer (advertisement watched)
  int bonusOffersTaken = 0;  // bonus levels opened by the win screen's bonus-level offer
  int bonusLevelsPlayed = 0; // bonus levels won
  int welcomeGifts = 0;      // welcome-back gifts paid, plain or for an advertisement
  // The level's tasks.
  int tasksStarted = 0;         // tasks put on the label (a replaced task counts again)
  int tasksCompleted = 0;       // of those, finished ("completed" shown)
  int taskRewardsPaid = 0;      // reward panels paid at the multiplier after a watched advertisement
  int taskRewardsDeclined = 0;  // reward panels paid the plain 30: declined, "CONTINUE", or a failed advertisement
  // Barrels and bombs.
  int barrelsExploded = 0;   // barrels set off by shots
  int bombsDropped = 0;      // bombs enemies dropped
  int bombsGranted = 0;      // bombs the bomb panels added to the stock
  int bombsThrown = 0;       // bombs thrown from the HUD bomb button
  int bombPanels = 0;        // bomb panels opened
  // Props.
  int boxesBroken = 0;       // boxes broken, by shots, blasts and enemies walking into them
  int colouredBoxesShot = 0; // of those, boxes of a colour a task can ask for
  int chainsCut = 0;         // chains cut, dropping what they held
  int stonesBroken = 0;      // stone clusters shot apart
  // The finales.
  int kickFinales = 0;        // kick finales played to their end
  int swordFinales = 0;       // sword finales played to their end
  int powerBarTaps = 0;       // taps that pumped the kick's power bar
  int swordPieces = 0;        // pieces assembled into swords
  int swordCoins = 0;         // coins the flying swords collected
  int finaleTargetsHit = 0;   // finales that ended in a bonus target (its multiplier stored)
  std::vector<int> finaleMultipliers;  // the multiplier each finale stored (1: no target), in order
  // Each level reward paid by a level-complete sequence, in order.
  struct LevelReward {
    int shownLevel = 0;   // the level number the HUD showed (ordinary levels completed + 1)
    bool bonus = false;   // a rewarded (bonus) level
    std::string finale;   // the finale the level was scheduled to end in: "kick", "sword" or ""
    float earned = 0;     // the reward before the multiplier (earnings factor × base reward)
    int multiplier = 1;   // the finale multiplier it was paid with
    int paid = 0;         // the money added: trunc(earned × multiplier)
  };
  std::vector<LevelReward> levelRewards;
  std::vector<std::string> levelGuns;  // the gun in hand at each win screen, in order
  // The levels one by one (the report's level entries).
  int enemiesKilled = 0;     // enemies killed, bonus enemies too
  // The player's feedback: the danger glow, hit markers, miss puffs, the lands' loops, UI clicks.
  int dangerGlows = 0;  // times the edge glow came on (an enemy closing in)
  int hitMarkers = 0;   // hit markers flashed on the reticle
  int strongHitMarkers = 0;  // of those, the strong one of a headshot or perfect shot
  int missPuffs = 0;    // dust puffs raised by shots that ended on scenery or ground
  int musicStarts = 0;  // times a land's music loop started (each level, and after sound comes back on)
  struct LandLoops {
    std::string music;
    std::string ambience;
    int starts = 0;
  };
  std::map<std::string, LandLoops> musicByLand;  // by land name
  int uiTaps = 0;       // UI button presses (each clicks)

  /// The counters of this process.
  static PlayStats& Current();
};

}  // namespace shardshot
