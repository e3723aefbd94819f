#pragma once
// Application-level services: frame rate and vsync requests, screen size and sleep, quitting,
// opening web addresses, internet reachability, focus. The device layer implements the
// backend; without one (headless), requests are recorded and answered locally.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};
enum class RuntimePlatform { LinuxPlayer, Android, WindowsPlayer, OSXPlayer };

class ApplicationBackend {
  public:
    virtual ~ApplicationBackend() = default;
    // Opens an address already checked to be http or https. Returns false on failure.
    virtual bool OpenURL(const std::string& url) = 0;
    virtual void SetFullScreen(bool fullScreen) {}
    virtual void ApplyFrameSettings(int targetFrameRate, int vSyncCount) {}
};

class Application {
  public:
    static inline int targetFrameRate = -1;  // -1: the platform's default
    static inline bool isFocused = true;
    static inline std::string version = "0.1.0";
    static inline std::string persistentDataPath;
    static inline RuntimePlatform platform = RuntimePlatform::LinuxPlayer;

    static void Quit();
    static bool quitRequested();
    // Only http and https addresses are opened; anything else is refused with a warning.
    static bool OpenURL(std::string_view url);
    static NetworkReachability internetReachability();
    static void SetBackend(ApplicationBackend* backend);
    static ApplicationBackend* backend();
    // Tests: the last address handed to the backend (or refused: empty).
    static const std::string& lastOpenedURL();
    static void ResetState();
};

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

struct Resolution {
    int width = 0, height = 0, refreshRate = 60;
};

class Screen {
  public:
    static inline int width = 540;
    static inline int height = 960;
    static inline float dpi = 160.0f;
    static inline int sleepTimeout = SleepTimeout::SystemSetting;
    static bool fullScreen();
    static void SetFullScreen(bool v);
    static Resolution currentResolution() { return {width, height, 60}; }
    static void SetResolution(int w, int h, bool fullScreen);
};

class QualitySettings {
  public:
    static inline int vSyncCount = 1;
};

}  // namespace platform
