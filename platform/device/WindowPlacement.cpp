#include "platform/device/WindowPlacement.h"

#include <algorithm>

namespace platform {

namespace {
// The smallest window kept: below it a stored size is taken as damaged.
constexpr int kMinSide = 160;
// How much of the window's top-left corner (its title bar) must be on a display for the player
// to be able to grab it there.
constexpr int kGrab = 48;
}  // namespace

WindowPlacement PlaceWindow(const WindowPlacement& stored, int defaultWidth, int defaultHeight,
                            const std::vector<DisplayArea>& displays) {
    WindowPlacement out;
    out.fullScreen = stored.fullScreen;
    const bool sized = stored.width >= kMinSide && stored.height >= kMinSide;
    out.width = sized ? stored.width : defaultWidth;
    out.height = sized ? stored.height : defaultHeight;
    if (displays.empty()) {
        if (sized) out.x = stored.x, out.y = stored.y;
        return out;
    }
    // Never larger than the largest display holds.
    int maxW = 0, maxH = 0;
    for (const DisplayArea& d : displays)
        maxW = std::max(maxW, d.width), maxH = std::max(maxH, d.height);
    if (maxW > 0 && maxH > 0 && (out.width > maxW || out.height > maxH)) {
        // Keep the shape: the game is laid out for it.
        const double k =
            std::min(static_cast<double>(maxW) / out.width, static_cast<double>(maxH) / out.height);
        out.width = std::max(1, static_cast<int>(out.width * k));
        out.height = std::max(1, static_cast<int>(out.height * k));
    }
    if (!sized || !stored.x || !stored.y) return out;
    for (const DisplayArea& d : displays) {
        const int gx = *stored.x, gy = *stored.y;
        if (gx >= d.x && gy >= d.y && gx + kGrab <= d.x + d.width && gy + kGrab <= d.y + d.height) {
            out.x = stored.x, out.y = stored.y;
            break;
        }
    }
    return out;
}

}  // namespace platform
