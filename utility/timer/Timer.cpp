/*
 * Measures a countdown against GlobalTimer's stamp and reports it through callbacks; the Finished
 * flag stops further updates and marks the timer for removal from GlobalTimer's list.
 */
#include "utility/timer/Timer.h"

#include "utility/timer/GlobalTimer.h"

namespace QuokilGames {

Timer::Timer(std::string id_, int completeTimeStamp_, std::function<void(int)> onUpdate,
             std::function<void()> onComplete)
    : id(std::move(id_)),
      completeTimeStamp(completeTimeStamp_),
      OnUpdate(std::move(onUpdate)),
      OnComplete(std::move(onComplete)) {}

Timer::~Timer() {
    disposed_ = true;
}

int Timer::LeftTime() const {
    const int now = GlobalTimer::CurrentTimeStamp();
    // For a target of 130, a stamp of 100 gives 30, and 130 or later gives 0.
    return now >= completeTimeStamp ? 0 : completeTimeStamp - now;
}

void Timer::Update() {
    if (Finished) return;
    if (OnUpdate) OnUpdate(LeftTime());
    if (LeftTime() > 0) return;
    if (OnComplete) OnComplete();
    Finished = true;
}

void Timer::Dispose() {
    if (disposed_) return;
    completeTimeStamp = 0;
    Finished = true;
    disposed_ = true;
}

}  // namespace QuokilGames
