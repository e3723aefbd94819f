#pragma once
// CoroutineManager: a shared host for timed sequences started by code that is not itself a
// running component (pools, traces, text animations). Found or created on first use like a
// SceneSingleton; once its component has been destroyed it stays gone, so nothing starts a
// sequence on an object that is being torn down at exit.
#include <functional>
#include <mutex>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "utility/ease/EaseStyle.h"

namespace QuokilGames {

class CoroutineManager : public platform::Component {
  public:
    // The host, or null (with a warning) once it has been destroyed.
    static CoroutineManager* Instance();

    // Runs EaseUtility::To(0, 1, duration, easeType, progressAction) on the host: the eased
    // progress once a frame, exactly 1 at the end. Uses the host Instance() already made and
    // does not make one; without a host it returns an empty handle.
    static platform::Coroutine ProgressionTask(float duration,
                                               std::function<void(float)> progressAction,
                                               EaseStyle easeType);

    void OnDestroy() override;

    static inline bool applicationIsQuitting = false;

  private:
    static inline platform::Ref<CoroutineManager> instance;
    static inline std::recursive_mutex lockObj;
};

}  // namespace QuokilGames
