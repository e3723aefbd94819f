/*
 * Keeps the started sequences in one list and resumes each one when its wait is over. Start takes
 * over a routine's frame, runs it to its first suspension and leaves its state in the list; the
 * awaiters write into that state what it waits for, and ResumeAll and ResumeFixed test this on
 * later passes. Stopping a sequence leaves its entry in the list until ResumeAll sweeps, so passes
 * by index stay valid.
 */
#include "platform/core/Coroutine.h"

#include "platform/core/Component.h"
#include "platform/core/Time.h"

namespace platform {

namespace {
std::vector<std::shared_ptr<CoroutineState>>& Tasks() {
    static std::vector<std::shared_ptr<CoroutineState>> tasks;
    return tasks;
}
int64_t gFrame = 0;
bool gDirty = false;

// Lowers the owner's count exactly once, so the owner must still exist. A sequence that stops
// itself is inside its own frame, so Run frees that after resume returns.
void Finish(CoroutineState& s) {
    if (s.finished) return;
    s.finished = true;
    gDirty = true;
    if (s.owner) --s.owner->runningRoutineCount();
    if (!s.running) s.DestroyFrames();
}

void Run(const std::shared_ptr<CoroutineState>& s) {
    s->wait = WaitKind::None;
    s->predicate = nullptr;
    s->awaited.reset();
    s->running = true;
    s->current.resume();
    s->running = false;
    // With this stamp, ResumeAll passes over a sequence suspended in frame 7 until frame 8.
    s->suspendedFrame = gFrame;
    if (s->root.done()) {
        Finish(*s);
        // Needed when the sequence stopped itself and then ran to its end, as Finish returns early
        // there. Otherwise the frames are gone already and this does nothing.
        s->DestroyFrames();
    } else if (s->finished) {
        // Stopped while it ran: its frames could not be freed then.
        s->DestroyFrames();
    }
}

bool Ready(const CoroutineState& s) {
    switch (s.wait) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return Time::timeAsDouble >= s.until;
        case WaitKind::SecondsRealtime:
            return Time::unscaledTimeAsDouble >= s.until;
        case WaitKind::Until:
            return s.predicate();
        case WaitKind::While:
            return !s.predicate();
        case WaitKind::Sequence:
            return !s.awaited || s.awaited->finished;
        case WaitKind::FixedUpdate:
            return false;
        case WaitKind::None:
            return false;
    }
    return false;
}
}  // namespace

void CoroutineState::DestroyFrames() {
    // Destroying the root frame destroys the nested sequences it is awaiting: they are held
    // by temporaries of the suspended co_await expression.
    if (root) {
        root.destroy();
        root = {};
    }
    current = {};
    predicate = nullptr;
    awaited.reset();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        // A nested routine has ended: its parent becomes the innermost frame again and continues
        // at once, within the same resume.
        p.state->current = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    CoroutineState* s = parent.promise().state;
    // Parent and child share one state, so a wait inside the child suspends the whole sequence,
    // and Run resumes the child through current.
    child.promise().state = s;
    child.promise().continuation = parent;
    s->current = child;
    return child;
}

void Coroutine::Awaiter::await_suspend(Routine::Handle h) noexcept {
    CoroutineState* s = h.promise().state;
    s->current = h;
    s->wait = WaitKind::Sequence;
    // Keeps the target's state alive, so its finished flag can be read after ResumeAll has dropped
    // it from the list.
    s->awaited = target;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    CoroutineState* s = h.promise().state;
    s->current = h;
    s->wait = kind;
    switch (kind) {
        case WaitKind::Seconds:
            // A wait of 0.5 begun at scaled time 2.0 ends in the first pass at 2.5 or later.
            s->until = Time::timeAsDouble + amount;
            break;
        case WaitKind::SecondsRealtime:
            s->until = Time::unscaledTimeAsDouble + amount;
            break;
        case WaitKind::Until:
        case WaitKind::While:
            s->predicate = std::move(predicate);
            break;
        default:
            break;
    }
}

Coroutine Scheduler::Start(Component* owner, std::string name, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto s = std::make_shared<CoroutineState>();
    s->root = h;
    s->current = h;
    s->owner = owner;
    s->name = std::move(name);
    h.promise().state = s.get();
    // Counted and listed before Run: the sequence may end during its first run, and Finish then
    // takes the count back.
    if (owner) ++owner->runningRoutineCount();
    Tasks().push_back(s);
    Run(s);
    return Coroutine(s);
}

void Scheduler::Stop(const std::shared_ptr<CoroutineState>& s) {
    if (s) Finish(*s);
}

void Scheduler::StopAll(Component* owner) {
    if (!owner || owner->runningRoutineCount() == 0) return;
    for (auto& s : Tasks())
        if (s->owner == owner && !s->finished) Finish(*s);
}

void Scheduler::StopNamed(Component* owner, std::string_view name) {
    if (!owner || owner->runningRoutineCount() == 0) return;
    for (auto& s : Tasks())
        if (s->owner == owner && !s->finished && s->name == name) Finish(*s);
}

void Scheduler::ResumeAll(int64_t frame) {
    gFrame = frame;
    auto& tasks = Tasks();
    // Sequences started during this pass join the list but wait for the next frame.
    const size_t n = tasks.size();
    for (size_t i = 0; i < n; ++i) {
        CoroutineState* s = tasks[i].get();
        if (s->finished || s->running || s->suspendedFrame >= frame) continue;
        if (!Ready(*s)) continue;
        std::shared_ptr<CoroutineState> keep = tasks[i];  // the vector may grow while it runs
        Run(keep);
    }
    if (gDirty) {
        // Swept only after the loop, which goes by index. If a sequence awaits one further down
        // the list, it was tested before that one ended and resumes next frame.
        std::erase_if(tasks, [](const auto& s) { return s->finished; });
        gDirty = false;
    }
}

void Scheduler::ResumeFixed(int64_t frame) {
    gFrame = frame;
    auto& tasks = Tasks();
    const size_t n = tasks.size();
    for (size_t i = 0; i < n; ++i) {
        CoroutineState* s = tasks[i].get();
        if (s->finished || s->running || s->wait != WaitKind::FixedUpdate) continue;
        std::shared_ptr<CoroutineState> keep = tasks[i];
        Run(keep);
        // A fixed-step wait may resume again in the same frame's next step.
        keep->suspendedFrame = -1;
    }
}

// Must precede component code in a frame: a sequence stamped with the previous number could be
// resumed in the frame it started.
void Scheduler::SetFrame(int64_t frame) {
    gFrame = frame;
}

size_t Scheduler::Count() {
    size_t n = 0;
    for (auto& s : Tasks()) n += s->finished ? 0 : 1;
    return n;
}

void Scheduler::Clear() {
    for (auto& s : Tasks()) Finish(*s);
    Tasks().clear();
    gDirty = false;
    gFrame = 0;
}

}  // namespace platform
