/*
 * Gives each animation test an empty content folder of its own, opened through Resources with a
 * cleared animation cache, into which the test writes JSON files before loading them by name, and
 * deletes the folder afterwards.
 */
#pragma once
// A throwaway content folder for animation tests: write clips and controllers, then open it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/anim/AnimLibrary.h"
#include "engine/core/Resources.h"

namespace shardshot::test {

class AnimContent : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Parameterised tests have a slash in their names, so "Plays/0" becomes "Plays_0" and the
    // folder stays a single level.
    std::replace(name.begin(), name.end(), '/', '_');
    dir = std::filesystem::temp_directory_path() / ("shardshot-anim-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    resources = std::make_unique<Resources>(dir);
    AnimLibrary::ClearCache();
  }
  void TearDown() override {
    resources.reset();
    AnimLibrary::ClearCache();
    std::filesystem::remove_all(dir);
  }
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::path file = dir / (name + ".json");
    // A name may hold subfolders: "anim/clips/enemy/Walk" needs anim/clips/enemy made first, as
    // the stream creates only the file.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  void Clip(const std::string& name, const std::string& text) { Write("anim/clips/" + name, text); }
  void Controller(const std::string& name, const std::string& text) { Write("anim/controllers/" + name, text); }

  std::filesystem::path dir;
  std::unique_ptr<Resources> resources;
};

}  // namespace shardshot::test
