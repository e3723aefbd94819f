#pragma once
// Timed sequences as C++20 coroutines.
//
//   Routine Fade() {
//       co_await WaitForSeconds(0.3f);        // scaled time
//       co_await WaitForSecondsRealtime(0.5f); // unscaled
//       co_await NextFrame();
//       co_await WaitUntil([&] { return done; });
//       co_await Other();                      // nested: runs inline, resumes us when it ends
//       co_await otherHandle;                  // waits until another sequence has ended
//   }
//   Coroutine h = StartCoroutine(Fade());     // runs synchronously to the first suspension
//
// g++ 12 destroys a lambda temporary that sits inside a co_await expression twice, so a
// predicate whose captures own something (a shared_ptr, a string) must be named first:
//   auto ready = WaitUntil([clip] { return clip->loaded(); });
//   co_await ready;
// Captures of plain pointers and values without destructors are safe inline.
//
// A sequence belongs to the component that started it, is resumed once per frame after the
// Updates, and dies with its component's object deactivation or destruction. A sequence is
// never resumed in the frame in which it suspended.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Component;
struct CoroutineState;

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        CoroutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }  // game code does not throw
    };

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    NestedAwaiter operator co_await() && noexcept { return {handle_}; }
    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

enum class WaitKind {
    None,
    NextFrame,
    Seconds,
    SecondsRealtime,
    Until,
    While,
    Sequence,
    FixedUpdate
};

struct CoroutineState {
    Routine::Handle root;
    std::coroutine_handle<> current;
    Component* owner = nullptr;
    std::string name;
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    std::function<bool()> predicate;
    std::shared_ptr<CoroutineState> awaited;
    int64_t suspendedFrame = -1;
    bool running = false;
    bool finished = false;  // ran to its end or was stopped

    void DestroyFrames();
};

// Handle of a started sequence: tests true while it runs; can be awaited and stopped.
class Coroutine {
  public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<CoroutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const { return state_ && !state_->finished; }
    explicit operator bool() const { return IsRunning(); }
    const std::shared_ptr<CoroutineState>& state() const { return state_; }
    bool operator==(const Coroutine& o) const { return state_ == o.state_; }

    struct Awaiter {
        std::shared_ptr<CoroutineState> target;
        bool await_ready() const noexcept { return !target || target->finished; }
        void await_suspend(Routine::Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return {state_}; }

  private:
    std::shared_ptr<CoroutineState> state_;
};

// --- waits ---
struct WaitAwaiter {
    WaitKind kind;
    double amount = 0.0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0.0, {}};
}
inline WaitAwaiter WaitForFixedUpdate() {
    return {WaitKind::FixedUpdate, 0.0, {}};
}
inline WaitAwaiter WaitForSeconds(float seconds) {
    return {WaitKind::Seconds, seconds, {}};
}
inline WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {WaitKind::SecondsRealtime, seconds, {}};
}
inline WaitAwaiter WaitUntil(std::function<bool()> p) {
    return {WaitKind::Until, 0.0, std::move(p)};
}
inline WaitAwaiter WaitWhile(std::function<bool()> p) {
    return {WaitKind::While, 0.0, std::move(p)};
}

// The engine's list of running sequences.
class Scheduler {
  public:
    static Coroutine Start(Component* owner, std::string name, Routine routine);
    static void Stop(const std::shared_ptr<CoroutineState>& s);
    static void StopAll(Component* owner);
    static void StopNamed(Component* owner, std::string_view name);
    // Resumes every sequence whose wait is over (once per frame, after the Updates).
    static void ResumeAll(int64_t frame);
    // Resumes sequences waiting for the next physics step.
    static void ResumeFixed(int64_t frame);
    static void SetFrame(int64_t frame);
    static size_t Count();
    static void Clear();
};

}  // namespace platform
