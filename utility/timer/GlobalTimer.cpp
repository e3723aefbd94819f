/*
 * Keeps one static time stamp and runs countdown timers against it. Update moves the stamp first,
 * by frame time or from the clock, and then lets the timers compare themselves with it; LateUpdate
 * drops the finished ones. Registration and renewal edit the same list, so callbacks can change it
 * in the middle of a frame.
 */
#include "utility/timer/GlobalTimer.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "utility/core/UtilitySystem.h"
#include "utility/timer/Utility.h"

namespace QuokilGames {

namespace {
// A fresh engine (a new test, a restart) starts from the clock again.
const bool kResetHook = [] {
    UtilitySystem::OnReset([] { GlobalTimer::_currentTimeStamp = 0.0; });
    return true;
}();
}  // namespace

float GlobalTimer::deltaTime() {
    return Instance()->_deltaTime;
}
float GlobalTimer::fixedDeltaTime() {
    return Instance()->_fixedDeltaTime;
}

int GlobalTimer::CurrentTimeStamp() {
    UtilitySystem::Sync();
    // Zero means "not read yet", the state the reset hook restores, so a caller may ask for the
    // time before Awake has run.
    if (_currentTimeStamp == 0.0) _currentTimeStamp = Utility::GetTimeStamp();
    return static_cast<int>(_currentTimeStamp);
}

void GlobalTimer::Awake() {
    UtilitySystem::Sync();
    setting = GlobalTimerSetting::Load();
    UpdateTimeStampToSystemTime();
}

// Overwrites the stamp with a whole second. The fraction summed from frame times is dropped, and
// the stamp may move either way.
void GlobalTimer::UpdateTimeStampToSystemTime() {
    _currentTimeStamp = Utility::GetTimeStamp();
}

void GlobalTimer::Update() {
    _deltaTime = platform::Time::deltaTime;
    tempRegulateRate += _deltaTime;
    // The sum needs a double: near 1.7 billion a float moves in steps of 128, and a frame time
    // added to it would vanish.
    if (setting.refreshTimeMethod == RefreshTimeMethod::FrameDeltaTime)
        _currentTimeStamp += _deltaTime;
    else
        UpdateTimeStampToSystemTime();
    // Newest first. Callbacks may register or renew timers while this runs: the walk goes over
    // the timers present when it began, and a timer replaced meanwhile is finished and skipped.
    const std::vector<std::shared_ptr<Timer>> walk = allTimer;
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) (*it)->Update();
    // With the default of 60 and frames of 0.5 s, the sum is exactly 60 after 120 frames, which is
    // not enough; frame 121 reads the clock. The timers have already run by then and see the
    // corrected stamp in the next frame.
    if (tempRegulateRate > static_cast<float>(setting.RegulateRateIfDelta)) {
        UpdateTimeStampToSystemTime();
        tempRegulateRate = 0.0f;
    }
}

void GlobalTimer::LateUpdate() {
    // Until this runs, a finished timer still occupies its id for RegisteTimer.
    std::erase_if(allTimer, [](const std::shared_ptr<Timer>& t) { return t->Finished; });
}

void GlobalTimer::FixedUpdate() {
    _fixedDeltaTime = platform::Time::fixedDeltaTime;
}

void GlobalTimer::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) return;
    // Must precede OnResume, so that the handler already sees the time spent away.
    UpdateTimeStampToSystemTime();
    if (OnResume) OnResume();
}

std::shared_ptr<Timer> GlobalTimer::RegisteTimer(const std::string& id, int completeTimeStamp,
                                                 std::function<void(int)> OnUpdate,
                                                 std::function<void()> OnComplete, bool AutoRenew) {
    GlobalTimer* timer = Instance();
    const bool exists = std::any_of(timer->allTimer.begin(), timer->allTimer.end(),
                                    [&](const std::shared_ptr<Timer>& t) { return t->id == id; });
    if (exists) {
        if (AutoRenew)
            return RenewTimer(id, completeTimeStamp, std::move(OnUpdate), std::move(OnComplete));
        platform::Debug::LogError("Counter with given id is already exist!");
        return nullptr;
    }
    auto created =
        std::make_shared<Timer>(id, completeTimeStamp, std::move(OnUpdate), std::move(OnComplete));
    // Listed before its first update, so that a callback run by that update finds the id taken.
    timer->allTimer.push_back(created);
    created->Update();
    return created;
}

std::shared_ptr<Timer> GlobalTimer::RenewTimer(const std::string& id, int completeTimeStamp,
                                               std::function<void(int)> OnUpdate,
                                               std::function<void()> OnComplete) {
    GlobalTimer* timer = Instance();
    auto it = std::find_if(timer->allTimer.begin(), timer->allTimer.end(),
                           [&](const std::shared_ptr<Timer>& t) { return t->id == id; });
    if (it != timer->allTimer.end()) {
        // Holds a reference across the erase, which may drop the list's last one, so that Dispose
        // acts on a live timer.
        std::shared_ptr<Timer> old = *it;
        timer->allTimer.erase(it);
        old->Dispose();
    }
    return RegisteTimer(id, completeTimeStamp, std::move(OnUpdate), std::move(OnComplete), true);
}

std::shared_ptr<Timer> GlobalTimer::RenewTimer(const std::shared_ptr<Timer>& counter,
                                               int completeTimeStamp,
                                               std::function<void(int)> OnUpdate,
                                               std::function<void()> OnComplete) {
    // The conditional yields a copy of the id, which stays valid when the old timer is removed.
    return RenewTimer(counter ? counter->id : std::string(), completeTimeStamp, std::move(OnUpdate),
                      std::move(OnComplete));
}

}  // namespace QuokilGames
