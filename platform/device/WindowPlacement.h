#pragma once
// Where the game's window opens: the size, place and mode it had when the player last left it,
// kept in the store, as long as that still makes sense on the displays there are now (a
// monitor unplugged since, a smaller screen), else the default size in the middle.
#include <optional>
#include <vector>

namespace platform {

struct WindowPlacement {
    int width = 0, height = 0;
    std::optional<int> x, y;  // none: centred
    bool fullScreen = false;
};

// A display's usable area, in the window system's coordinates.
struct DisplayArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window to open from what was stored. Without displays to check against the stored
// place is taken as it is.
WindowPlacement PlaceWindow(const WindowPlacement& stored, int defaultWidth, int defaultHeight,
                            const std::vector<DisplayArea>& displays);

// The store's keys.
inline constexpr const char* kWindowX = "WindowX";
inline constexpr const char* kWindowY = "WindowY";
inline constexpr const char* kWindowWidth = "WindowWidth";
inline constexpr const char* kWindowHeight = "WindowHeight";
inline constexpr const char* kWindowFullScreen = "WindowFullScreen";

}  // namespace platform
