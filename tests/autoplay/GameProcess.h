#pragma once
// One run of the game's executable, headless, in its own folder of the build tree with its own
// store and report: started, waited for or killed, with its output and log read back; and the
// level list the runs play. Shared by the tests that play the executable as a user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace shardshot::rig {

namespace fs = std::filesystem;
using nlohmann::json;

// One run of the executable in its own folder of the build tree, with its own store.
class GameProcess {
 public:
  static fs::path DirOf(const std::string& name) { return fs::path(SHARDSHOT_BINARY_DIR) / "autoplay-runs" / name; }

  GameProcess(const std::string& name, std::vector<std::string> args) : _dir(DirOf(name)) {
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    _args = {SHARDSHOT_EXE, "--headless", "--prefs", Store().string(), "--report", ReportPath().string()};
    _args.insert(_args.end(), args.begin(), args.end());
  }
  ~GameProcess() {
    if (_pid > 0) {
      kill(_pid, SIGKILL);
      waitpid(_pid, nullptr, 0);
    }
  }

  fs::path Store() const { return _dir / "progress.db"; }
  fs::path ReportPath() const { return _dir / "report.json"; }
  fs::path Dir() const { return _dir; }

  /// Starts the executable; its output goes to files in the run's folder.
  void Start() {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (_dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, (_dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (std::string& a : _args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&_pid, argv[0], &files, nullptr, argv.data(), environ), 0) << "cannot start " << argv[0];
    posix_spawn_file_actions_destroy(&files);
  }
  /// Waits for the exit; the exit status, or -signal when it was killed.
  int Wait() {
    int status = 0;
    waitpid(_pid, &status, 0);
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  int RunToEnd() {
    Start();
    return Wait();
  }
  void Kill() {
    kill(_pid, SIGKILL);
    EXPECT_EQ(Wait(), -SIGKILL);
  }
  /// Waits (up to `seconds` of wall time) for a line of the log containing `text`.
  bool WaitForLog(const std::string& text, int count, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      std::string log = Log();
      int seen = 0;
      for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++seen;
      if (seen >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  json Report() const {
    json report = json::parse(Read(ReportPath()), nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << "the report is JSON: " << ReportPath();
    return report;
  }
  std::string Stdout() const { return Read(_dir / "stdout.txt"); }
  std::string Stderr() const { return Read(_dir / "stderr.txt"); }
  /// The run's whole log, which the game writes beside its store.
  std::string Log() const { return Read(_dir / "progress.log"); }
  /// The log's warning and error lines.
  std::vector<std::string> Problems() const {
    std::vector<std::string> problems;
    std::istringstream lines(Log());
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("[warning] ") || line.starts_with("[error] ")) problems.push_back(line);
    return problems;
  }
  /// The error lines of the log.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const std::string& line : Problems())
      if (line.starts_with("[error] ")) errors.push_back(line);
    return errors;
  }

 private:
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path _dir;
  std::vector<std::string> _args;
  pid_t _pid = -1;
};

/// An ordinary level of the level scene's list (content/scenes/Level.json), in playing order.
struct ListedLevel {
  std::string name;      // "Meadow Road"
  std::string location;  // "locations/Location01"
};
inline std::vector<ListedLevel> LevelList() {
  std::ifstream file(fs::path(SHARDSHOT_SOURCE_DIR) / "content" / "scenes" / "Level.json");
  const json scene = json::parse(file, nullptr, false);
  std::vector<ListedLevel> list;
  if (scene.is_discarded()) return list;
  for (const json& child : scene.value("children", json::array()))
    for (const json& component : child.value("components", json::array()))
      if (component.value("type", "") == "LevelManager")
        for (const json& level : component.value("levelSettings", json::array()))
          list.push_back({level.value("levelName", ""), level.value("locationTemplate", "")});
  return list;
}

}  // namespace shardshot::rig
