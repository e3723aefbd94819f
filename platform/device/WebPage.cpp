#include "platform/device/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <utility>

namespace platform::web {

namespace {

EM_JS(void, pulsehop_show_tap, (const char* text, const char* blocked), {
    if (Module.pulsehopShowTap) Module.pulsehopShowTap(UTF8ToString(text), UTF8ToString(blocked));
});

EM_JS(void, pulsehop_sync, (), {
    if (Module.pulsehopSync) Module.pulsehopSync();
});

EM_JS(void, pulsehop_first_frame, (), {
    if (Module.pulsehopFirstFrame) Module.pulsehopFirstFrame();
});

}  // namespace

void RunFrames(const std::function<bool()>& frame) {
    static const std::function<bool()>* current = nullptr;
    current = &frame;
    // Driven by requestAnimationFrame (0 frames a second asks for it); simulating an endless
    // loop keeps this call's stack, and so the caller's state, in place for the frames.
    emscripten_set_main_loop(
        [] {
            static bool first = true;
            if (!(*current)()) emscripten_cancel_main_loop();
            // The frame is on the page once this callback returns; the page times its start by it.
            if (std::exchange(first, false)) pulsehop_first_frame();
        },
        0, 1);
}

void ShowTapToStart(const std::string& text, const std::string& storageBlockedText) {
    pulsehop_show_tap(text.c_str(), storageBlockedText.c_str());
}

void SyncSavedProgress(const std::string& folder) {
    // SQLite writes the database and its journal in place, and a best run's recording goes to a
    // folder inside: a change of size or time on any file under the folder is a write to keep.
    // Looking costs a few stat calls on the in-memory files.
    static std::map<std::string, std::pair<long long, long long>> seen;
    bool changed = false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        struct stat st {};
        if (stat(entry.path().c_str(), &st) != 0) continue;
        std::pair<long long, long long> now{
            static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
        auto [it, fresh] = seen.try_emplace(entry.path().string(), now);
        if (fresh || it->second != now) {
            it->second = now;
            changed = true;
        }
    }
    if (changed) pulsehop_sync();
}

std::string SavedProgressFolder() {
    return "/save";
}

}  // namespace platform::web

#else

namespace platform::web {
void RunFrames(const std::function<bool()>& frame) {
    while (frame()) {
    }
}
void ShowTapToStart(const std::string&, const std::string&) {}
void SyncSavedProgress(const std::string&) {}
std::string SavedProgressFolder() {
    return {};
}
}  // namespace platform::web

#endif
