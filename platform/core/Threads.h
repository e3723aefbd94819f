#pragma once
// Whether this build may start threads. The browser build without them (WebAssembly with no
// shared memory) runs all work on the page's one thread: work handed to a helper runs when its
// result is first asked for instead.
#include <future>

namespace platform {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHaveThreads = false;
inline constexpr std::launch kBackground = std::launch::deferred;
#else
inline constexpr bool kHaveThreads = true;
inline constexpr std::launch kBackground = std::launch::async;
#endif

}  // namespace platform
