#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/ClipData.h"

namespace platform {

// Loads clips on helper threads ahead of their use, so that building a scene (or playing its
// first sound) never decodes audio in a frame. A game asks for its effects and voices while
// its loading screen is up; each one is then taken, decoded, when a scene needs it.
//
// What is taken is exactly what loading the file in place would give (the same samples, the
// same length, the same error), so a run repeats to the sample whether a clip was ready early
// or had to be waited for. A clip asked for while still queued is loaded by the caller at once
// rather than behind the rest of the queue; one being decoded is waited for.
class ClipLoader {
  public:
    // Queues loads of `paths` (as ClipData::Load loads them, with a clip that would decode when
    // first played decoded there too). Paths already
    // queued, loading or loaded and not yet taken are not queued again.
    static void Request(const std::vector<std::string>& paths, ClipLoadMode mode);
    // The clip for `path`: the loader's, waited for if it is being decoded, or loaded here
    // when it was never asked for (or is still queued). What ClipData::Load gives: null with
    // `error` set for a file that cannot be loaded. A result is handed out once; a second Take
    // loads again.
    static std::shared_ptr<const ClipData> Take(const std::string& path, ClipLoadMode mode,
                                                std::string& error);
    // Whether `path` has a result waiting (loaded, not yet taken).
    static bool Ready(const std::string& path, ClipLoadMode mode);
    // Drops what is queued and what was loaded but not taken, after the loads under way end.
    static void Forget();
    // Loads that are queued or under way.
    static size_t pending();

    // Threads used for the queue: enough to decode a game's sounds behind its loading screen,
    // few enough to leave the main thread and the sound a core each. With frames run back to
    // back (headless without drawing) a scene wants its clips within milliseconds of asking,
    // so up to twelve then; otherwise four, which keeps the decodes in flight, and the memory
    // they take at once, small.
    static int Workers();
    static void SetFramesBackToBack(bool on);
};

}  // namespace platform
