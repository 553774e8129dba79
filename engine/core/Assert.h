#pragma once
// SHARDSHOT_ASSERT(condition, "message"): a check of an internal invariant, one that no input,
// content or save can break, only a fault in the engine's own code (an entity freed twice, a
// body handed to Bullet twice). A failed check logs the condition, file, line and message and
// aborts, so the fault shows where it happens instead of as quietly corrupted state later.
//
// The checks run in builds without NDEBUG (Debug, and the sanitizer build) and compile out in
// Release and RelWithDebInfo, where the condition is not even evaluated: they sit on the hottest
// paths (component pools, the contact walk) and the shipped game must not pay for them. Define
// SHARDSHOT_ASSERTS to 1 (or 0) to force them on (or off) whatever the build type.
//
// Bad input is never checked this way: it gets a message and the game goes on.
#include <cstdlib>

#include "engine/core/Log.h"

#ifndef SHARDSHOT_ASSERTS
#ifdef NDEBUG
#define SHARDSHOT_ASSERTS 0
#else
#define SHARDSHOT_ASSERTS 1
#endif
#endif

namespace shardshot::detail {

[[noreturn]] [[gnu::cold]] [[gnu::noinline]] inline void AssertFailed(const char* condition, const char* message,
                                                                       const char* file, int line) {
  // The program ends here: the reason reaches the console even when it is kept quiet.
  Log::SetQuiet(false);
  Log::Error("{}:{}: internal check '{}' failed: {}", file, line, condition, message);
  std::abort();
}

}  // namespace shardshot::detail

#if SHARDSHOT_ASSERTS
#define SHARDSHOT_ASSERT(condition, message) \
  ((condition) ? void(0) : ::shardshot::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
// Still compiled (so a check cannot rot), never evaluated.
#define SHARDSHOT_ASSERT(condition, message) void(sizeof(!(condition)))
#endif
