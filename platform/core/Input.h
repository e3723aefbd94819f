#pragma once
// The first touch or primary mouse button and a few keys, as the game reads them each frame.
// Device backends (and tests, bots and replays) feed events in; the engine turns the events
// queued since the last frame into this frame's state at the start of the frame. A press and
// its release that arrive within one frame are spread over two frames, so no tap is lost.
// Positions are in pixels with the origin at the bottom left of the screen.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// Gamepads arrive as these keys too (see platform/device/SdlDevice.h): A is Return, the right
// trigger Space, B Escape, Start Pause and the d-pad the arrows. New keys go last: recordings
// store keys by number.
enum class KeyCode {
    None,
    Escape,
    Space,
    Z,
    Return,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    Pause,
    Count
};
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
    enum class Type : uint8_t {
        PointerDown,
        PointerMove,
        PointerUp,
        PointerCancel,
        KeyDown,
        KeyUp
    };
    Type type;
    Vector2 position;  // pointer events
    KeyCode key = KeyCode::None;
};

class Input {
  public:
    // --- game side ---
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static int touchCount();
    static Touch GetTouch(int index);
    static bool GetKeyDown(KeyCode k);
    static bool GetKey(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool anyKeyDown();

    // --- device side ---
    static void Push(const InputEvent& e);
    static void PointerDown(Vector2 pos) { Push({InputEvent::Type::PointerDown, pos}); }
    static void PointerMove(Vector2 pos) { Push({InputEvent::Type::PointerMove, pos}); }
    static void PointerUp(Vector2 pos) { Push({InputEvent::Type::PointerUp, pos}); }
    static void KeyDown(KeyCode k) { Push({InputEvent::Type::KeyDown, {}, k}); }
    static void KeyUp(KeyCode k) { Push({InputEvent::Type::KeyUp, {}, k}); }
    // Sees every event applied to a frame (recorders).
    static void SetFrameObserver(std::function<void(const std::vector<InputEvent>&)> fn);

    static void BeginFrame();
    static void Reset();
};

}  // namespace platform
