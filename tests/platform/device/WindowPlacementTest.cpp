// Where the window opens from what the store remembers, against the displays there are now.
#include <gtest/gtest.h>

#include "platform/device/WindowPlacement.h"

using platform::DisplayArea;
using platform::PlaceWindow;
using platform::WindowPlacement;

// Each row gives a stored placement and the current displays, then the expected result. Empty x
// and y mean centred.
TEST(WindowPlacement, TheRememberedWindowReturnsWhereItStillFits) {
    const std::vector<DisplayArea> one{{0, 0, 1920, 1040}};
    // The second display covers x from 1920 up to 3200, so a window stored at x 2000 fits there
    // but lies outside the single display.
    const std::vector<DisplayArea> two{{0, 0, 1920, 1040}, {1920, 0, 1280, 1000}};
    struct Case {
        const char* what;
        WindowPlacement stored;
        std::vector<DisplayArea> displays;
        int width, height;
        std::optional<int> x, y;
        bool fullScreen;
    };
    // In the shrinking row the height sets the scale: 1040 / 2000 is 0.52, and 1000 * 0.52 gives
    // the width of 520. The damaged row loses its stored position along with its size, although
    // 10, 10 is on the display.
    const Case cases[] = {
        {"nothing stored: the default, centred", {}, one, 540, 960, {}, {}, false},
        {"as it was left", {600, 900, 100, 50, false}, one, 600, 900, 100, 50, false},
        {"full screen is remembered", {600, 900, 100, 50, true}, one, 600, 900, 100, 50, true},
        {"on the second display", {600, 900, 2000, 20, false}, two, 600, 900, 2000, 20, false},
        {"that display unplugged: centred",
         {600, 900, 2000, 20, false},
         one,
         600,
         900,
         {},
         {},
         false},
        {"its title bar off the top: centred",
         {600, 900, 100, -30, false},
         one,
         600,
         900,
         {},
         {},
         false},
        {"larger than any display: shrunk to fit, shape kept",
         {1000, 2000, 0, 0, false},
         one,
         520,
         1040,
         0,
         0,
         false},
        {"a damaged size: the default", {3, -8, 10, 10, false}, one, 540, 960, {}, {}, false},
        {"no displays to check: as stored",
         {600, 900, -5000, 7, false},
         {},
         600,
         900,
         -5000,
         7,
         false},
    };
    for (const Case& c : cases) {
        // 540 by 960 is the default size, expected back when nothing usable is stored.
        const WindowPlacement p = PlaceWindow(c.stored, 540, 960, c.displays);
        EXPECT_EQ(p.width, c.width) << c.what;
        EXPECT_EQ(p.height, c.height) << c.what;
        EXPECT_EQ(p.x, c.x) << c.what;
        EXPECT_EQ(p.y, c.y) << c.what;
        EXPECT_EQ(p.fullScreen, c.fullScreen) << c.what;
    }
}
