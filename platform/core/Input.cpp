/*
 * Turns queued pointer and key events into the input state of one frame. Push just stores an
 * event; BeginFrame clears the previous frame's edges, applies events in order, keeps the rest
 * queued and passes the applied ones to the observer. The getters read that shared state, so their
 * answers hold until the next BeginFrame or Reset. The state has no lock, so feeding and reading
 * must not overlap on different threads.
 */
#include "platform/core/Input.h"

#include <array>

namespace platform {

namespace {
struct State {
    std::vector<InputEvent> queue;
    bool down = false, pressed = false, released = false, canceled = false, moved = false;
    Vector2 position, delta;
    std::array<bool, static_cast<size_t>(KeyCode::Count)> key{}, keyDown{}, keyUp{};
    std::function<void(const std::vector<InputEvent>&)> observer;
};
State& S() {
    static State s;
    return s;
}
size_t K(KeyCode k) {
    return static_cast<size_t>(k);
}
}  // namespace

void Input::Push(const InputEvent& e) {
    S().queue.push_back(e);
}

void Input::SetFrameObserver(std::function<void(const std::vector<InputEvent>&)> fn) {
    S().observer = std::move(fn);
}

void Input::BeginFrame() {
    State& s = S();
    // Edges and movement last one frame, while down, position and key carry over.
    s.pressed = s.released = s.canceled = s.moved = false;
    s.delta = {};
    s.keyDown.fill(false);
    s.keyUp.fill(false);

    std::vector<InputEvent> applied, deferred;
    bool pointerChanged = false;
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyChanged{};
    for (const InputEvent& e : s.queue) {
        using T = InputEvent::Type;
        // Moves are not edges, so any number of them can be applied in one frame. A queued down,
        // up, down takes three frames: pressed, released, pressed.
        bool isPointerEdge =
            e.type == T::PointerDown || e.type == T::PointerUp || e.type == T::PointerCancel;
        bool isKey = e.type == T::KeyDown || e.type == T::KeyUp;
        // One edge per frame for the pointer and for each key; later edges (and everything
        // queued behind them, to keep order) wait for the next frame.
        if (!deferred.empty() || (isPointerEdge && pointerChanged) ||
            (isKey && keyChanged[K(e.key)])) {
            deferred.push_back(e);
            continue;
        }
        applied.push_back(e);
        switch (e.type) {
            case T::PointerDown:
                // A second down without an up between them makes no new edge; it just moves the
                // pointer.
                if (!s.down) {
                    s.down = true;
                    s.pressed = true;
                    pointerChanged = true;
                }
                // The jump to the press position is left out of delta, so a tap far from the last
                // one doesn't read as a drag.
                s.position = e.position;
                break;
            case T::PointerMove:
                // Moves within a frame add up: from x 0 to 3 and then to 5 gives a delta of 5.
                s.delta += e.position - s.position;
                if (s.down && (e.position - s.position).sqrMagnitude() > 0) s.moved = true;
                s.position = e.position;
                break;
            case T::PointerUp:
            case T::PointerCancel:
                s.delta += e.position - s.position;
                s.position = e.position;
                if (s.down) {
                    s.down = false;
                    s.released = true;
                    s.canceled = e.type == T::PointerCancel;
                    pointerChanged = true;
                }
                break;
            case T::KeyDown:
                if (!s.key[K(e.key)]) {
                    s.key[K(e.key)] = true;
                    s.keyDown[K(e.key)] = true;
                    keyChanged[K(e.key)] = true;
                }
                break;
            case T::KeyUp:
                if (s.key[K(e.key)]) {
                    s.key[K(e.key)] = false;
                    s.keyUp[K(e.key)] = true;
                    keyChanged[K(e.key)] = true;
                }
                break;
        }
    }
    // Deferred events go back in before the observer runs, so anything it pushes queues up behind
    // them.
    s.queue.swap(deferred);
    if (s.observer) s.observer(applied);
}

void Input::Reset() {
    // Drops the queue and the frame observer too, so a recorder must register again.
    S() = State{};
}

bool Input::GetMouseButtonDown(int b) {
    return b == 0 && S().pressed;
}
bool Input::GetMouseButton(int b) {
    return b == 0 && S().down;
}
bool Input::GetMouseButtonUp(int b) {
    return b == 0 && S().released;
}
Vector3 Input::mousePosition() {
    return {S().position.x, S().position.y, 0.0f};
}

int Input::touchCount() {
    // The release frame still counts as a touch; otherwise a caller looping over touches would
    // miss Ended or Canceled.
    return (S().down || S().released) ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    const State& s = S();
    Touch t;
    t.position = s.position;
    t.deltaPosition = s.delta;
    // Pressed and released can't both be set, since a frame takes one pointer edge. Began wins
    // over a move in the same frame.
    if (s.pressed)
        t.phase = TouchPhase::Began;
    else if (s.released)
        t.phase = s.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    else if (s.moved)
        t.phase = TouchPhase::Moved;
    else
        t.phase = TouchPhase::Stationary;
    (void)index;
    return t;
}

bool Input::GetKeyDown(KeyCode k) {
    return S().keyDown[K(k)];
}
bool Input::GetKey(KeyCode k) {
    return S().key[K(k)];
}
bool Input::GetKeyUp(KeyCode k) {
    return S().keyUp[K(k)];
}
bool Input::anyKeyDown() {
    for (bool b : S().keyDown)
        if (b) return true;
    // A pointer press counts as a key here.
    return S().pressed;
}

}  // namespace platform
