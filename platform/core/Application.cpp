/*
 * Keeps process-wide quit, full-screen and last-address state in file-local globals and passes
 * device requests to an installed backend. With no backend, a full-screen change is just recorded,
 * and an accepted address is logged and counts as opened. The backend is held as a plain pointer
 * and not deleted here, so its owner must call SetBackend(nullptr) before destroying it.
 */
#include "platform/core/Application.h"

#include "platform/core/Debug.h"
#include "platform/core/WallClock.h"

namespace platform {

namespace {
ApplicationBackend* gBackend = nullptr;
bool gQuit = false;
bool gFullScreen = false;
std::string gLastURL;
}  // namespace

void Application::Quit() {
    gQuit = true;
}
bool Application::quitRequested() {
    return gQuit;
}
void Application::SetBackend(ApplicationBackend* b) {
    gBackend = b;
}
ApplicationBackend* Application::backend() {
    return gBackend;
}
const std::string& Application::lastOpenedURL() {
    return gLastURL;
}

void Application::ResetState() {
    gQuit = false;
    gLastURL.clear();
    targetFrameRate = -1;
    isFocused = true;
    QualitySettings::vSyncCount = 1;
    Screen::sleepTimeout = SleepTimeout::SystemSetting;
}

bool Application::OpenURL(std::string_view url) {
    auto starts = [&](std::string_view p) {
        if (url.size() < p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    // Addresses come from content and outside callers: only web pages may be opened, never a
    // local file, a custom scheme or something with control characters in it.
    bool ok = (starts("https://") || starts("http://")) && url.size() < 2048;
    // The cast keeps UTF-8 bytes from 0x80 up from turning negative, and so counting as control
    // characters, where char is signed.
    for (char ch : url)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ok = false;
    if (!ok) {
        Debug::LogWarning("Refusing to open \"" + std::string(url) +
                          "\": only http and https addresses are opened");
        gLastURL.clear();
        return false;
    }
    gLastURL = std::string(url);
    if (!gBackend) {
        Debug::Log("Open URL (no browser in this run): " + gLastURL);
        return true;
    }
    return gBackend->OpenURL(gLastURL);
}

NetworkReachability Application::internetReachability() {
    return WallClock::Reachability();
}

bool Screen::fullScreen() {
    return gFullScreen;
}
void Screen::SetFullScreen(bool v) {
    gFullScreen = v;
    if (gBackend) gBackend->SetFullScreen(v);
}
void Screen::SetResolution(int w, int h, bool fs) {
    width = w;
    height = h;
    SetFullScreen(fs);
}

}  // namespace platform
