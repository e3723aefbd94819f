/*
 * Keeps one component as the host for eased progress sequences. Instance finds or creates it under
 * a lock, while ProgressionTask only uses a host that is already there, so Instance has to be
 * called first.
 */
#include "utility/core/CoroutineManager.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "utility/core/SceneSingleton.h"
#include "utility/core/UtilitySystem.h"
#include "utility/ease/EaseUtility.h"

namespace QuokilGames {

CoroutineManager* CoroutineManager::Instance() {
    // Has to come before the flag test: after an engine reset it clears applicationIsQuitting, and
    // without that the old shutdown would keep this returning null.
    UtilitySystem::Sync();
    if (applicationIsQuitting) {
        platform::Debug::LogWarning("[Singleton] Instance " + FullTypeName<CoroutineManager>() +
                                    " have destroyed (Maybe application quit)");
        return nullptr;
    }
    if (CoroutineManager* present = instance.get()) return present;
    std::lock_guard<std::recursive_mutex> guard(lockObj);
    // Another thread may have made the host while this one waited for the lock.
    if (CoroutineManager* present = instance.get()) return present;
    return detail::FindOrCreateSingleton<CoroutineManager>(instance);
}

platform::Coroutine CoroutineManager::ProgressionTask(float duration,
                                                      std::function<void(float)> progressAction,
                                                      EaseStyle easeType) {
    CoroutineManager* host = instance.get();
    if (!host) {
        platform::Debug::LogWarning(
            "[CoroutineManager] ProgressionTask without a host: reach Instance first");
        return {};
    }
    // The empty last argument is OnComplete, so nothing runs after the final progress value.
    return host->StartCoroutine(
        EaseUtility::To(0.0f, 1.0f, duration, easeType, std::move(progressAction), {}));
}

void CoroutineManager::OnDestroy() {
    // Only the live host marks the end; a duplicate placed in a scene may come and go.
    if (instance.get() == this || !instance.get()) applicationIsQuitting = true;
}

}  // namespace QuokilGames
