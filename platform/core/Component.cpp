/*
 * Forwards a component's identity queries to its game object, its enabled changes to the engine
 * and its coroutines to the scheduler. gameObject_ is dereferenced without a check, so the
 * component must be attached before these are used. Coroutines start with the component as their
 * owner, and the stop calls pass or compare that owner.
 */
#include "platform/core/Component.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace platform {

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name();
}
const std::string& Component::tag() const {
    return gameObject_->tag;
}
bool Component::CompareTag(std::string_view t) const {
    return gameObject_->tag == t;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Set before the engine is told, so isActiveAndEnabled() already gives the new answer during
    // that call.
    enabled_ = enabled;
    Engine::Instance().ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy();
}

Coroutine Component::StartCoroutine(Routine routine) {
    return StartCoroutine(std::string(), std::move(routine));
}

Coroutine Component::StartCoroutine(std::string name, Routine routine) {
    if (!gameObject_->activeInHierarchy() || destroying_) {
        Debug::LogWarning("Coroutine couldn't be started because the game object '" +
                          gameObject_->name() + "' is inactive!");
        return {};
    }
    return Scheduler::Start(this, std::move(name), std::move(routine));
}

void Component::StopCoroutine(const Coroutine& handle) {
    // An empty handle, or one started by another component, is ignored.
    if (handle.state() && handle.state()->owner == this) Scheduler::Stop(handle.state());
}

void Component::StopCoroutine(std::string_view name) {
    Scheduler::StopNamed(this, name);
}
void Component::StopAllCoroutines() {
    Scheduler::StopAll(this);
}

}  // namespace platform
