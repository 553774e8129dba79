// A real window on an X display: under xvfb-run (a virtual X server) when it is installed, the
// engine opens a window with a GL context, reads pushed SDL events and draws 120 frames; the
// shardshot executable does the same. Skipped where xvfb-run is missing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceModule.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"
#include "engine/render/TextLabel3D.h"

namespace fs = std::filesystem;

namespace shardshot {
namespace {

bool HaveXvfbRun() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

// Runs `command` under a fresh virtual X server; returns the exit status and the output.
int RunUnderX(const std::string& command, std::string& output) {
  fs::path log = fs::temp_directory_path() / ("shardshot_window_" + std::to_string(::getpid()) + ".out");
  // The child must reach the X server, not the offscreen driver a caller may have chosen.
  std::string line = "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x1400x24' " + command + " > " +
                     log.string() + " 2>&1";
  int status = std::system(line.c_str());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  fs::remove(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WindowTest, TheEngineRunsAWindowUnderX) {
  if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
  std::string output;
  std::string self = fs::read_symlink("/proc/self/exe").string();
  int status = RunUnderX(self + " --gtest_also_run_disabled_tests --gtest_filter=WindowTest.DISABLED_InsideX", output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(WindowTest, TheGameRuns120FramesInAWindow) {
  if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
  fs::path game = fs::path(SHARDSHOT_BINARY_DIR) / "app" / "shardshot";
  if (!fs::exists(game)) GTEST_SKIP() << game << " is not built";
  fs::path prefs = fs::temp_directory_path() / ("shardshot_window_" + std::to_string(::getpid()) + ".db");
  std::string output;
  int status = RunUnderX(game.string() + " --frames 120 --prefs " + prefs.string(), output);
  // The game's whole log is beside its store; the console has the summary.
  fs::path gameLog = fs::path(prefs).replace_extension(".log");
  std::ifstream in(gameLog);
  std::stringstream log;
  log << in.rdbuf();
  for (const char* suffix : {".db", ".db-wal", ".db-shm", ".log"}) fs::remove(fs::path(prefs).replace_extension(suffix));
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("120 frames"), std::string::npos) << output;
  EXPECT_NE(log.str().find("video driver x11"), std::string::npos) << log.str();
}

// Runs only inside the virtual X server started above.
TEST(WindowTest, DISABLED_InsideX) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  auto window = Window::Open(WindowOptions{});
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->IsOffscreen());
  EXPECT_EQ(window->DrawableSize(), Vec2(720, 1280));

  Engine engine(std::make_unique<RealClock>());
  auto device = std::make_unique<DeviceModule>(window);
  Input& input = device->GetInput();
  engine.AddModule(std::move(device));
  auto module = std::make_unique<RenderModule>(window);
  RenderModule& render = *module;
  engine.AddModule(std::move(module));
  engine.SetRendering(true);
  ASSERT_TRUE(render.HasPicture());
  EXPECT_EQ(input.ScreenSize(), Vec2(720, 1280));

  SceneObject& cam = engine.CreateObject("Main Camera");
  cam.GetTransform().SetPosition(Vec3(0, 1, -6));
  cam.AddComponent<Camera>();
  for (int i = 0; i < 200; ++i) {
    SceneObject& cube = engine.CreateObject("Cube");
    cube.GetTransform().SetPosition(Vec3(i % 20 * 0.3f - 3, 0, i / 20 * 0.3f));
    cube.GetTransform().SetLocalScale(Vec3(0.25f));
    cube.AddComponent<MeshRenderer>(Primitives::Cube(), Material::Lit(Color(i % 3 == 0, i % 3 == 1, i % 3 == 2, 1)));
  }
  engine.CreateObject("Label").AddComponent<TextLabel3D>().text = "WINDOW";

  // One touch as SDL delivers it on a touch screen: the finger and its mouse copy.
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = 3;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.5f;
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  mouse.button.which = SDL_TOUCH_MOUSEID;
  mouse.button.button = SDL_BUTTON_LEFT;
  mouse.button.x = 180;
  mouse.button.y = 640;
  ASSERT_EQ(SDL_PushEvent(&finger), 1);
  ASSERT_EQ(SDL_PushEvent(&mouse), 1);
  engine.Step();
  EXPECT_TRUE(input.Pointer().pressed);
  EXPECT_EQ(input.Pointer().position, Vec2(180, 640));
  finger.type = SDL_FINGERUP;
  mouse.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&finger);
  SDL_PushEvent(&mouse);
  engine.Step();
  EXPECT_TRUE(input.Pointer().released);

  engine.RunFrames(118);
  EXPECT_EQ(engine.GetTime().frameCount, 120);
  EXPECT_GT(render.DrawCalls(), 0);
  EXPECT_FALSE(engine.QuitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  engine.Step();
  EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
}  // namespace shardshot
