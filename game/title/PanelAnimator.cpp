/*
 * Eases a panel between two local poses, one named state at a time. Play looks the state up and
 * starts Run as the single running coroutine, and Run writes position and scale once a frame until
 * its progress reaches 1.
 */
#include "game/title/PanelAnimator.h"

#include "game/visual/ColorMath.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace game {

using namespace platform;

const PanelAnimationState* PanelAnimator::Find(const std::string& stateName) const {
    for (const PanelAnimationState& s : states)
        if (s.name == stateName) return &s;
    return nullptr;
}

bool PanelAnimator::Play(const std::string& stateName) {
    const PanelAnimationState* state = Find(stateName);
    if (!state) {
        Debug::LogWarning("PanelAnimator on '" + gameObject()->name() + "' has no state '" +
                          stateName + "'");
        return false;
    }
    // Recorded even while the object is inactive, when no animation starts.
    currentState = stateName;
    if (!gameObject()->activeInHierarchy()) return true;
    // Two runs at once would both write the pose.
    if (running_.IsRunning()) StopCoroutine(running_);
    running_ = StartCoroutine(Run(*state));
    return true;
}

// Takes the state by value, so later changes to states cannot reach a running animation.
Routine PanelAnimator::Run(PanelAnimationState state) {
    Transform* t = transform();
    float p = 0.0f;
    while (p < 1.0f) {
        const float e = state.duration > 0.0f ? EaseEvaluate(state.ease, p) : 1.0f;
        t->SetLocalPosition(
            Vector3::LerpUnclamped(state.fromLocalPosition, state.toLocalPosition, e));
        t->SetLocalScale(Vector3::LerpUnclamped(state.fromLocalScale, state.toLocalScale, e));
        if (state.duration <= 0.0f) break;
        co_await NextFrame();
        p += visual::RealDeltaTime() / state.duration;
    }
    // Progress can overshoot 1, so the end pose is set exactly.
    t->SetLocalPosition(state.toLocalPosition);
    t->SetLocalScale(state.toLocalScale);
    if (state.deactivateAtEnd) gameObject()->SetActive(false);
}

}  // namespace game
