// xdrive: plays a small script of mouse and keyboard input into an X display through the XTest
// extension, as a person at that display would, and saves screenshots of the root window.
// Used to check the game's real window by hand under Xvfb (scripts/window-check).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/xdrive/Script.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace {

// The XTest development headers are not part of the build's dependencies; the library itself
// comes with every X server install, so it is loaded at run time and these are its calls.
using FakeMotionFn = int (*)(Display*, int screen, int x, int y, unsigned long delay);
using FakeButtonFn = int (*)(Display*, unsigned int button, Bool isPress, unsigned long delay);
using FakeKeyFn = int (*)(Display*, unsigned int keycode, Bool isPress, unsigned long delay);

// Filled by LoadXTest and then called through these pointers with no null check, so a value may be
// used only after that function has returned true. The library stays loaded until the process
// exits, which keeps the pointers valid for the whole run.
struct XTest {
    void* lib = nullptr;
    FakeMotionFn motion = nullptr;
    FakeButtonFn button = nullptr;
    FakeKeyFn key = nullptr;
};

// All or nothing: true means every pointer is set. On false, error says why and t may be partly
// filled, so the caller must not use it.
bool LoadXTest(XTest& t, std::string& error) {
    t.lib = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!t.lib) {
        // dlerror hands over its message once and then clears it, so the result is kept in a
        // variable; it can also be null, hence the fallback text.
        const char* why = dlerror();
        error = std::string(
                    "could not load libXtst.so.6 (the X test extension library, Debian package "
                    "libxtst6): ") +
                (why ? why : "not found");
        return false;
    }
    // dlsym returns an untyped address, so the compiler cannot check these casts. The Fn types
    // declared above must match the library's real signatures, or the calls would pass their
    // arguments wrongly.
    t.motion = reinterpret_cast<FakeMotionFn>(dlsym(t.lib, "XTestFakeMotionEvent"));
    t.button = reinterpret_cast<FakeButtonFn>(dlsym(t.lib, "XTestFakeButtonEvent"));
    t.key = reinterpret_cast<FakeKeyFn>(dlsym(t.lib, "XTestFakeKeyEvent"));
    if (!t.motion || !t.button || !t.key) {
        error =
            "libXtst.so.6 lacks XTestFakeMotionEvent, XTestFakeButtonEvent or XTestFakeKeyEvent";
        return false;
    }
    return true;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Counts the zero bits below the lowest set bit of mask: 0xff00 gives 8. The loop tests mask
// itself first, because a zero mask has no set bit to stop at; it gives 0.
int Shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Scales a masked channel to 0..255 whatever its width.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // A mask of zero would make max zero and the division below invalid.
    if (!mask) return 0;
    unsigned long v = (pixel & mask) >> Shift(mask);
    // The largest value the channel can hold. A 6-bit green mask 0x7e0 gives 63, so a full 63
    // becomes 63 * 255 / 63 = 255 and 31 becomes 125, rounded down.
    unsigned long max = mask >> Shift(mask);
    return static_cast<uint8_t>(v * 255 / max);
}

// Captures whatever is on the root window at that moment. A client may still be drawing its answer
// to earlier input, so a script should put a wait before the shot.
bool Screenshot(Display* d, const std::string& path, std::string& error) {
    Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, root, &a)) {
        error = "could not read the root window's size";
        return false;
    }
    XImage* img = XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img) {
        error = "XGetImage of the root window failed";
        return false;
    }
    // Packed RGB, three bytes a pixel with no row padding: 640 by 480 takes 921600 bytes. Widening
    // to size_t before multiplying keeps the product out of int.
    std::vector<uint8_t> rgb(static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 3);
    // True only for 32-bit pixels stored low byte first with eight bits a channel. Pixel 0x112233
    // then lies in memory as 33 22 11 00, so the loop can pick bytes 2, 1 and 0 for red, green and
    // blue and avoid an XGetPixel call for each pixel.
    const bool fast = img->bits_per_pixel == 32 && img->red_mask == 0xff0000 &&
                      img->green_mask == 0xff00 && img->blue_mask == 0xff &&
                      img->byte_order == LSBFirst;
    for (int y = 0; y < a.height; ++y) {
        uint8_t* out = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(a.width) * 3;
        if (fast) {
            // Rows are stepped by bytes_per_line, since X may pad a row beyond its visible pixels.
            const auto* row = reinterpret_cast<const uint8_t*>(img->data) +
                              static_cast<size_t>(y) * img->bytes_per_line;
            for (int x = 0; x < a.width; ++x) {
                out[x * 3 + 0] = row[x * 4 + 2];
                out[x * 3 + 1] = row[x * 4 + 1];
                out[x * 3 + 2] = row[x * 4 + 0];
            }
        } else {
            for (int x = 0; x < a.width; ++x) {
                // XGetPixel deals with the image's own depth and byte order, so this branch serves
                // the layouts that the byte copy cannot.
                unsigned long p = XGetPixel(img, x, y);
                out[x * 3 + 0] = Channel(p, img->red_mask);
                out[x * 3 + 1] = Channel(p, img->green_mask);
                out[x * 3 + 2] = Channel(p, img->blue_mask);
            }
        }
    }
    // Frees the pixel data along with the image; rgb is a separate copy, so the PNG can be written
    // afterwards.
    XDestroyImage(img);
    if (!stbi_write_png(path.c_str(), a.width, a.height, 3, rgb.data(), a.width * 3)) {
        error = "could not write " + path;
        return false;
    }
    return true;
}

// Returns the exit status for main: 0 when help was asked for, 2 when the command line was wrong.
int Usage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: xdrive [SCRIPT | -]\n"
                 "Sends mouse and keyboard input to the X display in $DISPLAY through the XTest\n"
                 "extension, as a person at the display would, following SCRIPT (standard input\n"
                 "when it is - or left out), and saves screenshots on the way.\n"
                 "\n%s"
                 "\nExample:\n"
                 "  move 270 700\n  tap\n  wait 500\n  press space 80\n  shot /tmp/after.png\n",
                 xdrive::ScriptHelp());
    return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath = "-";
    if (argc > 2) return Usage(stderr);
    if (argc == 2) {
        std::string a = argv[1];
        if (a == "--help" || a == "-h") return Usage(stdout);
        // The size test lets a lone "-" through as the name for standard input, while "-x" is
        // refused.
        if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "xdrive: unknown option '%s' (see --help)\n", a.c_str());
            return 2;
        }
        scriptPath = a;
    }

    // The script is parsed to its end before the display is opened, so a bad line sends no input.
    // Usage and script errors exit with 2, display and run-time errors with 1.
    std::string error;
    std::optional<std::vector<xdrive::Command>> script;
    if (scriptPath == "-") {
        script = xdrive::ParseScript(std::cin, error);
    } else {
        std::ifstream f(scriptPath);
        if (!f) {
            std::fprintf(stderr, "xdrive: cannot open %s: %s\n", scriptPath.c_str(),
                         std::strerror(errno));
            return 2;
        }
        script = xdrive::ParseScript(f, error);
    }
    if (!script) {
        std::fprintf(stderr, "xdrive: %s: %s\n", scriptPath == "-" ? "<stdin>" : scriptPath.c_str(),
                     error.c_str());
        return 2;
    }

    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::fprintf(stderr, "xdrive: DISPLAY is not set\n");
        return 1;
    }
    Display* d = XOpenDisplay(name);
    if (!d) {
        std::fprintf(stderr, "xdrive: cannot open display %s\n", name);
        return 1;
    }
    int opcode = 0, event = 0, err = 0;
    // This asks the server for its half of XTest; LoadXTest then finds the client library's half.
    // Input can be sent only with both.
    if (!XQueryExtension(d, "XTEST", &opcode, &event, &err)) {
        std::fprintf(stderr, "xdrive: display %s has no XTEST extension\n", name);
        XCloseDisplay(d);
        return 1;
    }
    XTest xt;
    if (!LoadXTest(xt, error)) {
        std::fprintf(stderr, "xdrive: %s\n", error.c_str());
        XCloseDisplay(d);
        return 1;
    }

    // status turns 1 at the first command that fails and ends the loop. buttonHeld and keysHeld
    // record what Down and Key commands have left pressed, for the release after the loop.
    int status = 0;
    bool buttonHeld = false;
    std::set<unsigned int> keysHeld;
    // Looked up at run time because key codes belong to the display's keyboard map, unlike
    // keysyms. Returns 0 when no key carries the symbol. No modifier is pressed for the script: a
    // capital letter needs its own Shift key command.
    auto keycode = [&](const xdrive::Command& c) -> unsigned int {
        KeyCode k = XKeysymToKeycode(d, static_cast<KeySym>(c.keysym));
        if (!k)
            std::fprintf(stderr, "xdrive: line %d: key '%s' is not on this display's keyboard\n",
                         c.line, c.name.c_str());
        return k;
    };
    for (const xdrive::Command& c : *script) {
        using K = xdrive::Command::Kind;
        switch (c.kind) {
            case K::Wait:
                // Waits until the server has handled the input so far, so the pause starts after
                // it.
                XSync(d, False);
                Sleep(c.ms);
                break;
            case K::Move:
                // Screen -1 stands for the screen the pointer is on. CurrentTime is zero, which as
                // the delay argument means at once.
                xt.motion(d, -1, c.x, c.y, CurrentTime);
                break;
            case K::Down:
                xt.button(d, Button1, True, CurrentTime);
                buttonHeld = true;
                break;
            case K::Up:
                xt.button(d, Button1, False, CurrentTime);
                buttonHeld = false;
                break;
            case K::Tap:
                xt.button(d, Button1, True, CurrentTime);
                // Without this the press could sit in Xlib's buffer during the sleep and reach the
                // server together with the release, leaving no visible hold.
                XSync(d, False);
                Sleep(60);
                xt.button(d, Button1, False, CurrentTime);
                break;
            case K::Key: {
                unsigned int k = keycode(c);
                if (!k) {
                    status = 1;
                    break;
                }
                xt.key(d, k, c.pressed ? True : False, CurrentTime);
                // The set is keyed by key code, so a key pressed twice is released once at the
                // end, and an up for a key that is not held changes nothing.
                if (c.pressed)
                    keysHeld.insert(k);
                else
                    keysHeld.erase(k);
                break;
            }
            case K::Press: {
                unsigned int k = keycode(c);
                if (!k) {
                    status = 1;
                    break;
                }
                // Down and up are sent by the same command, so no entry in keysHeld is needed. As
                // in Tap, the sync makes the hold time real.
                xt.key(d, k, True, CurrentTime);
                XSync(d, False);
                Sleep(c.ms);
                xt.key(d, k, False, CurrentTime);
                break;
            }
            case K::Focus: {
                // The top-level window under the point, as a window manager's click-to-focus
                // would pick it; the root window (no client focused) where there is none.
                Window root = DefaultRootWindow(d), child = None;
                int wx = 0, wy = 0;
                // Source and destination are both the root, so the coordinates come back
                // unchanged; the call is made for child, the root's direct child that contains the
                // point.
                XTranslateCoordinates(d, root, root, c.x, c.y, &wx, &wy, &child);
                XSetInputFocus(d, child != None ? child : root, RevertToPointerRoot, CurrentTime);
                break;
            }
            case K::Shot:
                XSync(d, False);
                if (!Screenshot(d, c.name, error)) {
                    std::fprintf(stderr, "xdrive: line %d: %s\n", c.line, error.c_str());
                    status = 1;
                }
                break;
        }
        // Leaves the loop but not the function, so the releases below still run after a failure.
        if (status) break;
        // Xlib buffers requests; flushing after each command sends it now, even when no wait
        // follows.
        XFlush(d);
    }
    // Leave no button or key held on the display (a script that stopped early, or one that
    // forgot an up): the server would keep them pressed for the next client.
    if (buttonHeld) xt.button(d, Button1, False, CurrentTime);
    for (unsigned int k : keysHeld) xt.key(d, k, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return status;
}
