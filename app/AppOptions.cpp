/*
 * Reads the arguments from left to right into an AppOptions that starts from its defaults, and
 * stops at the first fault with a message for the caller to print. Helpers inside the parser fetch
 * an option's value and move the loop's index past it, so the loop itself steps from option to
 * option. Rules that join several options wait until all arguments are read. Whether the content
 * folder can be used is a separate question, asked of the file system after parsing.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <system_error>

namespace shardshot {

namespace {
// The whole text must be the number: "12x" leaves `end` at the x and fails, as do an empty text, a
// leading space or plus sign, and a value too big for T. `out` may already hold 12 by then, so a
// caller must drop it on false.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

// The defaults quoted in this text are typed by hand, so a changed default in AppOptions must be
// changed here too.
const char* AppUsage() {
  return R"(usage: shardshot [options]
  (no options)          open a window and play from saved progress
  --headless            no window, no audio, simulated clock; the same game loop
  --autoplay            the built-in bot plays: aims at enemies, fires, answers every screen
  --bot-settings PATH   with --autoplay: a JSON file of bot settings laid over
                        content/settings/autoplay.json
  --levels N            stop after N completed levels
  --levels all          stop once every ordinary level from the saved one to the end of the
                        level list is won, with the bonus levels offered on the way played too
  --level K             play from ordinary level K of the level list (1 is the first, the
                        number the HUD shows) on a store without progress: the first load plays
                        it; a store that already holds progress is refused, never overwritten.
                        --level K --levels 1 plays exactly that level
  --frames N            stop after N frames
  --seed S              seed of the game's random generator (default 1)
  --date "Y-M-D h:m:s"  with --headless: the local date and time the run starts at, e.g.
                        "2026-12-24 23:50:00" (default 2026-06-15 12:00:00); it moves on
                        with the game's time, so a run crosses midnight at the same frame
  --prefs PATH          saved-progress database; the run's log is written beside it
                        (progress.db logs to progress.log)
  --verbose             every log line on the console too (by default the console shows
                        warnings, errors and the summary; the rest is in the log file)
  --content DIR         content folder
  --screenshot PATH     write the last frame as PNG
  --report PATH         JSON report at exit: levels won and lost, money, keys, bombs, shots,
                        ads, frames, simulation and render ms per frame, peak memory
  --check-content       validate all content and exit
  --gun-icons DIR       draw every gun's shop icon with the game's renderer, write each PNG
                        under DIR at the name the game reads (DIR/ui/guns/Gun0.png...), and exit
  --bake-colliders NAME...
                        run the collider tool on the enemy templates named (Blue, enemies/Blue,
                        or all): fill in every body part's layers and piece lists, write them
                        into the template files, and exit
  --width W --height H  window or offscreen size (default 720x1280)
)";
}

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Captures `i` by reference and moves it onto the value, so call it once per value. The next
    // argument is taken whatever it looks like: `--prefs --verbose` makes "--verbose" the path.
    // The pointer refers into `args` and is null, with `error` set, at the end of the list.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = a + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    // Accepts zero despite its name; options that cannot be zero check for it themselves. A
    // negative number is stored before it is refused, which does no harm as the callers then
    // return nullopt.
    auto positive = [&](int& out) {
      const std::string* v = value("a number");
      if (!v) return false;
      if (!ParseNumber(*v, out) || out < 0) {
        error = a + ": '" + *v + "' is not a whole number of zero or more";
        return false;
      }
      return true;
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--check-content") {
      o.checkContent = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--levels" && i + 1 < args.size() && args[i + 1] == "all") {
      o.allLevels = true;
      // Clears a count from an earlier --levels, as the numeric branch clears allLevels, so the
      // last one given wins: `--levels 3 --levels all` ends with -1 and true, the reverse order
      // with 3 and false. This case has to be tested before the numeric one, which would refuse
      // "all".
      o.levels = -1;
      ++i;
    } else if (a == "--levels") {
      if (!positive(o.levels)) return std::nullopt;
      o.allLevels = false;
    } else if (a == "--level") {
      if (!positive(o.level)) return std::nullopt;
      // Zero in `level` means "play from saved progress", so a typed 0 is refused rather than
      // taken as that.
      if (o.level == 0) {
        error = "--level: levels are numbered from 1, as the HUD shows them";
        return std::nullopt;
      }
    } else if (a == "--frames") {
      if (!positive(o.frames)) return std::nullopt;
    } else if (a == "--width") {
      if (!positive(o.width)) return std::nullopt;
    } else if (a == "--height") {
      if (!positive(o.height)) return std::nullopt;
    } else if (a == "--bake-colliders") {
      // The names run up to the next option.
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        if (args[i + 1].empty()) {
          error = "--bake-colliders: a template name is empty";
          return std::nullopt;
        }
        // With `--bake-colliders Blue enemies/Blue --verbose` this runs twice and leaves `i` on
        // enemies/Blue, so the outer loop goes on at --verbose.
        o.bakeColliders.push_back(args[++i]);
      }
      if (o.bakeColliders.empty()) {
        error = "--bake-colliders needs a template name or all";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      const std::string* v = value("a number");
      if (!v) return std::nullopt;
      // The seed is unsigned, so "-1" fails here too.
      if (!ParseNumber(*v, o.seed)) {
        error = "--seed: '" + *v + "' is not a whole number";
        return std::nullopt;
      }
      // Tells an explicit `--seed 1` from the default, which has the same value.
      o.seedGiven = true;
    } else if (a == "--date") {
      const std::string* v = value("a date and time");
      if (!v) return std::nullopt;
      o.date = WallDate::Parse(*v);
      if (!o.date) {
        error = "--date: '" + *v + "' is not a date and time like \"2026-12-24 23:50:00\"";
        return std::nullopt;
      }
    } else if (a == "--prefs" || a == "--content" || a == "--screenshot" || a == "--report" ||
               a == "--bot-settings" || a == "--gun-icons") {
      // `a` still names the option after `value` has moved `i`. A new path option needs its own
      // case in the chain below as well as in the condition, since whatever is left over there is
      // stored as the bot settings path.
      const std::string* v = value("a path");
      if (!v) return std::nullopt;
      if (v->empty()) {  // not "unset": an empty --prefs would quietly fall back to the player's own data
        error = a + ": the path is empty";
        return std::nullopt;
      }
      (a == "--prefs"        ? o.prefsPath
       : a == "--content"    ? o.contentDir
       : a == "--screenshot" ? o.screenshotPath
       : a == "--report"     ? o.reportPath
       : a == "--gun-icons"  ? o.gunIconsDir
                             : o.botSettingsPath) = *v;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // Checked after the loop so that --date may stand before or after --headless.
  if (o.date && !o.headless) {
    error = "--date needs --headless: a window plays at the local time";
    return std::nullopt;
  }
  // Negative sizes were refused while parsing, so only zero is left to catch.
  if (o.width == 0 || o.height == 0) {
    error = "--width and --height must be above zero";
    return std::nullopt;
  }
  return o;
}

// Uses the error_code overloads, so a file system error becomes a message instead of an exception.
// A path whose state cannot be queried makes `exists` return false and is reported as missing.
std::optional<std::string> ContentDirFault(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) return "the content folder '" + dir.string() + "' does not exist";
  if (!std::filesystem::is_directory(dir, ec)) return "the content '" + dir.string() + "' is not a folder";
  // Opening the listing is the actual test of read access; the entries are not looked at, so an
  // empty folder passes.
  std::filesystem::directory_iterator listing(dir, ec);
  if (ec) return "the content folder '" + dir.string() + "' cannot be read: " + ec.message();
  return std::nullopt;
}

}  // namespace shardshot
