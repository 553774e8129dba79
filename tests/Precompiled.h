// The standard and third-party headers most test sources include, gtest's among them, compiled
// once per test program instead of once per source (SHARDSHOT_TEST_PCH). Only headers from
// outside the tree belong here: the game's own would hide a missing include from a test.
#pragma once
// The game's vectors have x, y, z, w only, as engine/core/Math.h defines it; set before glm so
// every source sees the same glm types.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <any>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
