#pragma once
// GlobalTimer: one process-wide wall-clock time stamp in whole seconds, advanced every frame
// and re-synchronised with the system clock now and then and whenever the app regains focus,
// plus named countdown timers that end at a time stamp.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "utility/core/SceneSingleton.h"
#include "utility/timer/GlobalTimerSetting.h"
#include "utility/timer/Timer.h"

namespace QuokilGames {

class GlobalTimer : public SceneSingleton<GlobalTimer> {
  public:
    // The engine's scaled frame time and physics step, as last copied by the timer.
    static float deltaTime();
    static float fixedDeltaTime();
    // The time stamp in whole seconds; set from the clock on first use.
    static int CurrentTimeStamp();

    // A new timer, updated once at once (a time stamp already passed completes it here).
    // With an id already registered: the timer is renewed when AutoRenew, else an error is
    // logged and null returned.
    static std::shared_ptr<Timer> RegisteTimer(const std::string& id, int completeTimeStamp,
                                               std::function<void(int)> OnUpdate,
                                               std::function<void()> OnComplete, bool AutoRenew);
    // Replaces the timer of that id (if any) by a new one.
    static std::shared_ptr<Timer> RenewTimer(const std::string& id, int completeTimeStamp,
                                             std::function<void(int)> OnUpdate,
                                             std::function<void()> OnComplete);
    static std::shared_ptr<Timer> RenewTimer(const std::shared_ptr<Timer>& counter,
                                             int completeTimeStamp,
                                             std::function<void(int)> OnUpdate,
                                             std::function<void()> OnComplete);

    void UpdateTimeStampToSystemTime();

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;

    std::function<void()> OnResume;
    GlobalTimerSetting setting;
    float tempRegulateRate = 0.0f;
    std::vector<std::shared_ptr<Timer>> allTimer;

    static inline double _currentTimeStamp = 0.0;

  private:
    float _deltaTime = 0.0f;
    float _fixedDeltaTime = 0.0f;
};

}  // namespace QuokilGames
