/*
 * Runs tweens from one pool of slots and offers handles and shortcuts on top. The DO functions and
 * Tweens::To take a slot through Create or CreateFloat; each frame OnAfterLateUpdate counts down
 * delays, has Begin record the start value and Apply write the eased one, and lets Finish end
 * those that are done. A handle carries a slot index and a generation, and Get compares both, so a
 * handle to a removed tween finds nothing. order_ lists the live slots in creation order; since
 * callbacks may change it, loops that can run them work on copied slot and generation pairs.
 */
#include "platform/tween/Tween.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenSystem.h"

namespace platform {

// ---------------------------------------------------------------- system

TweenSystem& TweenSystem::Instance() {
    // Never destroyed: tweens may be killed while the engine tears down at exit.
    static TweenSystem* system = [] {
        auto* s = new TweenSystem();
        // The entry is a null pointer, so Get and OnShutdown both skip index 0, which default
        // handles carry.
        s->slots_.emplace_back();  // slot 0 stands for "no tween"
        Engine::Instance().AddSystem(s);
        Stats::SetProvider("tweens", [s] { return nlohmann::json{{"active", s->ActiveCount()}}; });
        return s;
    }();
    return *system;
}

// Reuses the slot freed last, else grows the pool. The generation survives the reset; starting it
// over could let an old handle match the new tween.
uint32_t TweenSystem::Allocate() {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
        const uint32_t generation = slots_[index]->generation;
        *slots_[index] = Data{};
        slots_[index]->generation = generation;
    } else {
        index = static_cast<uint32_t>(slots_.size());
        // Each Data is its own heap object, so a reference held across a callback stays valid when
        // the callback grows slots_.
        slots_.push_back(std::make_unique<Data>());
    }
    slots_[index]->alive = true;
    order_.push_back(index);
    return index;
}

// Bit 0 of axes is x, bit 1 is y and bit 2 is z, so 0b010 drives y only. The start value is left
// for Begin to read.
Tween TweenSystem::Create(Kind kind, Transform* target, uint8_t axes, Vector3 to, float duration) {
    const uint32_t i = Allocate();
    Data& d = *slots_[i];
    d.kind = kind;
    d.axes = axes;
    d.to = to;
    d.duration = std::max(0.0f, duration);
    d.linked = true;
    d.owner = target ? target->gameObject() : nullptr;  // a null target: dead at once
    return Tween(i, d.generation);
}

Tween TweenSystem::CreateFloat(std::function<void(float)> setter, float from, float to,
                               float duration) {
    const uint32_t i = Allocate();
    Data& d = *slots_[i];
    d.kind = Kind::Float;
    d.setter = std::move(setter);
    d.from = {from, 0.0f, 0.0f};
    d.to = {to, 0.0f, 0.0f};
    d.duration = std::max(0.0f, duration);
    return Tween(i, d.generation);
}

// Remove raises the generation, so once a slot goes from 3 to 4 a handle still holding 3 gets
// null, even after the slot is alive again.
TweenSystem::Data* TweenSystem::Get(const Tween& t) {
    if (t.index_ == 0 || t.index_ >= slots_.size()) return nullptr;
    Data* d = slots_[t.index_].get();
    return d->alive && d->generation == t.generation_ ? d : nullptr;
}

// Takes effect once per tween, from the pass or from Finish, whichever comes first. Reading the
// start this late lets a delayed tween continue from where the transform is by then.
void TweenSystem::Begin(Data& d) {
    if (d.started) return;
    d.started = true;
    if (d.kind == Kind::Float || OwnerGone(d)) return;
    Transform* t = d.owner->transform();
    const Vector3 now = d.kind == Kind::Scale       ? t->localScale()
                        : d.kind == Kind::LocalMove ? t->localPosition()
                                                    : t->position();
    d.from = now;
    // Axes the tween leaves alone keep their value.
    for (int a = 0; a < 3; ++a)
        if (!(d.axes & (1u << a))) d.to[a] = now[a];
}

void TweenSystem::Apply(Data& d, float progress) {
    float e;
    if (d.curve) {
        e = d.curve->Evaluate(progress);
    } else {
        e = EaseEvaluate(d.ease, progress, d.overshoot, d.period);
    }
    // Taking the target directly avoids rounding at the end. A custom curve may end elsewhere:
    // going from 0 to 10 with a last key of value 0.5 at time 1, it finishes at 5.
    const bool atEnd = progress >= 1.0f && !d.curve;  // named curves end exactly on the target
    if (d.kind == Kind::Float) {
        if (d.setter) d.setter(atEnd ? d.to.x : d.from.x + (d.to.x - d.from.x) * e);
        return;
    }
    if (OwnerGone(d)) return;
    Transform* t = d.owner->transform();
    // Read afresh each time, so axes outside the mask keep what others wrote, such as a
    // DOLocalMoveY running beside a DOLocalMoveX.
    Vector3 cur = d.kind == Kind::Scale       ? t->localScale()
                  : d.kind == Kind::LocalMove ? t->localPosition()
                                              : t->position();
    for (int a = 0; a < 3; ++a)
        if (d.axes & (1u << a)) cur[a] = atEnd ? d.to[a] : d.from[a] + (d.to[a] - d.from[a]) * e;
    switch (d.kind) {
        case Kind::Scale:
            t->SetLocalScale(cur);
            break;
        case Kind::LocalMove:
            t->SetLocalPosition(cur);
            break;
        case Kind::Move:
            t->SetPosition(cur);
            break;
        case Kind::Float:
            break;
    }
}

// Frees the slot without calling back. Clearing the functions releases what they captured, and the
// alive test keeps a slot from entering free_ twice.
void TweenSystem::Remove(uint32_t index) {
    Data& d = *slots_[index];
    if (!d.alive) return;
    d.alive = false;
    ++d.generation;
    d.setter = nullptr;
    d.onComplete = d.onUpdate = nullptr;
    d.curve.reset();
    std::erase(order_, index);
    free_.push_back(index);
}

// A tween still in its delay is begun here and jumps straight to its end. OnUpdate is not called
// on this path.
void TweenSystem::Finish(uint32_t index, bool callbacks) {
    Data& d = *slots_[index];
    if (!d.alive) return;
    if (!OwnerGone(d)) {
        Begin(d);
        Apply(d, 1.0f);
    }
    // Taken out before the callback runs, so the callback may start a new tween on the
    // same target (or complete it again) without meeting this one.
    auto done = std::move(d.onComplete);
    // Tested again because a setter run by Apply may have destroyed the owner; OnComplete is then
    // dropped.
    const bool ownerGone = OwnerGone(d);
    Remove(index);
    if (callbacks && done && !ownerGone) done();
}

// Calls fn for the transform tweens whose owner is t's object, in creation order. Float tweens are
// left out even when linked to it. The result counts the matches found before the first call,
// including those a callback ends meanwhile.
int TweenSystem::ForTarget(const Transform* t, const std::function<void(uint32_t)>& fn) {
    if (!t) return 0;
    const GameObject* go = t->gameObject();
    std::vector<std::pair<uint32_t, uint32_t>> hits;  // slot and generation
    for (uint32_t i : order_) {
        const Data& d = *slots_[i];
        if (d.alive && d.kind != Kind::Float && d.owner.get() == go)
            hits.emplace_back(i, d.generation);
    }
    // A callback run by `fn` may end other tweens, and a new tween may take a freed slot.
    for (auto [i, generation] : hits)
        if (slots_[i]->alive && slots_[i]->generation == generation) fn(i);
    return static_cast<int>(hits.size());
}

// Works on the tweens present at the call; ones started by OnComplete callbacks survive and are
// not counted.
int TweenSystem::KillAll(bool complete) {
    std::vector<std::pair<uint32_t, uint32_t>> all;
    for (uint32_t i : order_) all.emplace_back(i, slots_[i]->generation);
    for (auto [i, generation] : all) {
        if (!slots_[i]->alive || slots_[i]->generation != generation) continue;
        if (complete)
            Finish(i, true);
        else
            Remove(i);
    }
    return static_cast<int>(all.size());
}

int TweenSystem::ActiveCount() const {
    return static_cast<int>(order_.size());
}

void TweenSystem::OnAfterLateUpdate() {
    // Tweens created by callbacks during this pass start next frame.
    std::vector<std::pair<uint32_t, uint32_t>> pass;
    pass.reserve(order_.size());
    for (uint32_t i : order_) pass.emplace_back(i, slots_[i]->generation);
    for (auto [i, generation] : pass) {
        Data& d = *slots_[i];
        if (!d.alive || d.generation != generation) continue;
        if (OwnerGone(d)) {
            Remove(i);
            continue;
        }
        float dt = d.independent ? Time::unscaledDeltaTime : Time::deltaTime;
        if (d.delayLeft > 0.0f) {
            d.delayLeft -= dt;
            if (d.delayLeft > 0.0f) continue;
            // Time left over from the delay goes to the tween: 0.01 s of delay and a 0.016 s frame
            // give dt = 0.006.
            dt = -d.delayLeft;
            d.delayLeft = 0.0f;
        }
        Begin(d);
        // Capped so that progress cannot exceed 1; a zero duration goes straight to 1.
        d.elapsed = std::min(d.elapsed + dt, d.duration);
        const float progress = d.duration > 0.0f ? d.elapsed / d.duration : 1.0f;
        Apply(d, progress);
        if (d.onUpdate) {
            // A copy is called because Remove clears d.onUpdate, which would destroy the function
            // while it runs.
            auto fn = d.onUpdate;  // the callback may kill this tween
            fn();
            // A slot freed by the callback may already hold a new tween, which the generation
            // reveals.
            if (!d.alive || d.generation != generation) continue;
        }
        if (progress >= 1.0f && d.alive) Finish(i, true);
    }
}

// Walks slots_ rather than order_, since Remove erases from order_. No callbacks run.
void TweenSystem::OnShutdown() {
    for (size_t i = 1; i < slots_.size(); ++i)
        if (slots_[i]->alive) Remove(static_cast<uint32_t>(i));
}

// ---------------------------------------------------------------- handle

namespace {
TweenSystem::Data* Live(const Tween& t) {
    return TweenSystem::Instance().Get(t);
}
}  // namespace

Tween& Tween::SetEase(Ease curve) {
    return SetEase(curve, kDefaultOvershoot, 0.0f);
}
Tween& Tween::SetEase(Ease curve, float overshoot) {
    return SetEase(curve, overshoot, 0.0f);
}
Tween& Tween::SetEase(Ease curve, float amplitude, float period) {
    if (auto* d = Live(*this)) {
        d->ease = curve;
        d->overshoot = amplitude;
        d->period = period;
        // Dropping the curve makes the latest SetEase win, as Apply would otherwise prefer the
        // curve.
        d->curve.reset();
    }
    return *this;
}
Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (auto* d = Live(*this)) d->curve = curve;
    return *this;
}
Tween& Tween::SetUpdate(bool independentOfTimeScale) {
    if (auto* d = Live(*this)) d->independent = independentOfTimeScale;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Ignored once the tween has started; the countdown uses the same clock as the tween itself.
    if (auto* d = Live(*this); d && !d->started) d->delayLeft = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetLink(GameObject* owner) {
    if (auto* d = Live(*this)) {
        d->linked = true;
        d->owner = owner;
    }
    return *this;
}
// Replaces an earlier callback rather than adding to it.
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto* d = Live(*this)) d->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (auto* d = Live(*this)) d->onUpdate = std::move(fn);
    return *this;
}
void Tween::Kill(bool complete) {
    if (!Live(*this)) return;
    if (complete)
        TweenSystem::Instance().Finish(index_, true);
    else
        TweenSystem::Instance().Remove(index_);
}
void Tween::Complete(bool withCallbacks) {
    if (Live(*this)) TweenSystem::Instance().Finish(index_, withCallbacks);
}
bool Tween::IsActive() const {
    return Live(*this) != nullptr;
}
// Begin sets started, so this stays false until the tween's first pass, even without a delay.
bool Tween::IsPlaying() const {
    auto* d = Live(*this);
    return d && d->started;
}
float Tween::Elapsed() const {
    auto* d = Live(*this);
    return d ? d->elapsed : 0.0f;
}
float Tween::Duration() const {
    auto* d = Live(*this);
    return d ? d->duration : 0.0f;
}

// ---------------------------------------------------------------- shortcuts

namespace {
using K = TweenSystem::Kind;
Tween Make(K kind, Transform* t, uint8_t axes, Vector3 to, float duration) {
    return TweenSystem::Instance().Create(kind, t, axes, to, duration);
}
}  // namespace

Tween DOScale(Transform* t, Vector3 to, float duration) {
    return Make(K::Scale, t, 0b111, to, duration);
}
Tween DOScale(Transform* t, float to, float duration) {
    return Make(K::Scale, t, 0b111, {to, to, to}, duration);
}
// The zeros are fillers: only axes in the mask are written.
Tween DOScaleX(Transform* t, float to, float duration) {
    return Make(K::Scale, t, 0b001, {to, 0, 0}, duration);
}
Tween DOScaleY(Transform* t, float to, float duration) {
    return Make(K::Scale, t, 0b010, {0, to, 0}, duration);
}
Tween DOLocalMove(Transform* t, Vector3 to, float duration) {
    return Make(K::LocalMove, t, 0b111, to, duration);
}
Tween DOLocalMoveX(Transform* t, float to, float duration) {
    return Make(K::LocalMove, t, 0b001, {to, 0, 0}, duration);
}
Tween DOLocalMoveY(Transform* t, float to, float duration) {
    return Make(K::LocalMove, t, 0b010, {0, to, 0}, duration);
}
Tween DOMove(Transform* t, Vector3 to, float duration) {
    return Make(K::Move, t, 0b111, to, duration);
}
Tween DOMoveX(Transform* t, float to, float duration) {
    return Make(K::Move, t, 0b001, {to, 0, 0}, duration);
}
Tween DOMoveY(Transform* t, float to, float duration) {
    return Make(K::Move, t, 0b010, {0, to, 0}, duration);
}

int DOComplete(Transform* t, bool withCallbacks) {
    auto& s = TweenSystem::Instance();
    return s.ForTarget(t, [&](uint32_t i) { s.Finish(i, withCallbacks); });
}

int DOKill(Transform* t, bool complete) {
    auto& s = TweenSystem::Instance();
    return s.ForTarget(t, [&](uint32_t i) {
        if (complete)
            s.Finish(i, true);
        else
            s.Remove(i);
    });
}

Tween Tweens::To(std::function<void(float)> setter, float from, float to, float duration) {
    return TweenSystem::Instance().CreateFloat(std::move(setter), from, to, duration);
}
int Tweens::KillAll(bool complete) {
    return TweenSystem::Instance().KillAll(complete);
}
// The empty callback turns ForTarget into a plain count; tweens still in their delay are included,
// Float ones are not.
bool Tweens::IsTweening(const Transform* t) {
    return TweenSystem::Instance().ForTarget(t, [](uint32_t) {}) > 0;
}
int Tweens::ActiveCount() {
    return TweenSystem::Instance().ActiveCount();
}

}  // namespace platform
