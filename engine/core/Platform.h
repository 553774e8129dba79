#pragma once
// What the platform the game is built for allows. The browser build runs on the page's one
// thread, so the work the desktop hands to a thread (making sounds, splitting big batches) runs
// on the main thread there, when it is first wanted; and a page may sound only after the
// player has touched it.
#include <future>

namespace shardshot {

#ifdef __EMSCRIPTEN__
inline constexpr bool kInBrowser = true;
#else
inline constexpr bool kInBrowser = false;
#endif

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

/// How to start work meant for the background: on a thread of its own where threads exist,
/// else deferred, done by the first wait for its result.
inline constexpr std::launch kBackgroundLaunch = kThreadsAvailable ? std::launch::async : std::launch::deferred;

}  // namespace shardshot
